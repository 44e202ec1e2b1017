// modWindowsInfo on machines with the version records and registry values of real systems.
#include "platform/windows_info.h"

#include <gtest/gtest.h>

#include "platform/machine_registry_setup.h"
#include "platform/machine_setup.h"
#include "platform/registry_machine_reader.h"
#include "support/fakes.h"

namespace z5 {
namespace {

// Registry key where the program-folder test puts ProgramFilesDir and CommonFilesDir. Until those
// values are put there, the module is expected to build these folders from the Windows drive
// instead.
constexpr char kCurrentVersion[] =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion";

// A machine whose machine.ini [Windows] holds exactly `windows`.
class WindowsInfo : public ::testing::Test {
 protected:
  // Each call rewrites machine.ini and reopens the machine, and the reset unique_ptr destroys the
  // Machine behind any earlier result. Every test therefore finishes with one module before it
  // asks for the next.
  const Machine& With(const std::string& windows) {
    test::WriteText(dir / "m/machine.ini", "[Windows]\n" + windows);
    machine = Machine::OpenFolder(dir / "m");
    return *machine;
  }
  // The module is built over the fixture's shared `registry`. The program-folder test expects
  // values put there after construction to be seen by the same module.
  modWindowsInfo Info(const std::string& windows) {
    return modWindowsInfo(With(windows), registry);
  }
  // `dir` holds m/machine.ini, and `machine` keeps the last opened Machine alive for as long as
  // the module built on it is used.
  test::TempDir dir;
  std::unique_ptr<Machine> machine;
  test::MapRegistryReader registry;
};

// Family 2 is mapped by major.minor, and 5.3 as well as 6.0 and upward give 9. Family 1 is only
// known at major 4 with minors 0, 10 and 90, and other minors or major 5 give 0. Family 0 gives 0,
// an unknown family 3 gives 9, and a non-numeric major or a missing PlatformId gives 0.
TEST_F(WindowsInfo, VersionCodesByPlatformFamilyAndVersion) {
  const struct {
    const char* record;
    int32_t code;
  } cases[] = {
      {"PlatformId=2\nMajorVersion=5\nMinorVersion=1", 7},   // XP
      {"PlatformId=2\nMajorVersion=5\nMinorVersion=2", 8},   // Server 2003
      {"PlatformId=2\nMajorVersion=6\nMinorVersion=0", 9},   // Vista and later
      {"PlatformId=2\nMajorVersion=10\nMinorVersion=0", 9},  //
      {"PlatformId=2\nMajorVersion=5\nMinorVersion=0", 6},   // 2000
      {"PlatformId=2\nMajorVersion=5\nMinorVersion=3", 9},
      {"PlatformId=2\nMajorVersion=4\nMinorVersion=0", 5},   // NT 4.0
      {"PlatformId=2\nMajorVersion=3\nMinorVersion=51", 2},  // NT 3.51
      {"PlatformId=1\nMajorVersion=4\nMinorVersion=10", 3},  // 98
      {"PlatformId=1\nMajorVersion=4\nMinorVersion=0", 1},   // 95
      {"PlatformId=1\nMajorVersion=4\nMinorVersion=90", 4},  // ME
      {"PlatformId=1\nMajorVersion=4\nMinorVersion=50", 0},
      {"PlatformId=1\nMajorVersion=5\nMinorVersion=0", 0},
      {"PlatformId=0\nMajorVersion=3\nMinorVersion=1", 0},  // Win32s
      {"PlatformId=3\nMajorVersion=1\nMinorVersion=0", 9},  // another family
      {"PlatformId=2\nMajorVersion=six\nMinorVersion=0", 0},
      {"MajorVersion=6\nMinorVersion=0", 0},  // no record
  };
  for (const auto& c : cases) EXPECT_EQ(Info(c.record).GetWindowsVersion(), c.code) << c.record;
}

// Only the bare text "Service Pack " followed by one digit counts, in any letter case. The digits
// 1, 2 and 6 come back as their number, while a letter suffix, a 7, a trailing build note or an
// empty value give 0.
TEST_F(WindowsInfo, ServicePackFromItsExactText) {
  const struct {
    const char* text;
    int32_t code;
  } cases[] = {{"Service Pack 2", 2},  {"SERVICE PACK 6", 6}, {"service pack 1", 1},        {"", 0},
               {"Service Pack 2a", 0}, {"Service Pack 7", 0}, {"Service Pack 3, v.1830", 0}};
  for (const auto& c : cases) {
    std::string record = "PlatformId=2\nMajorVersion=5\nMinorVersion=1\nCSDVersion=";
    EXPECT_EQ(Info(record + c.text).GetServicePack(), c.code) << c.text;
  }
  // The same valid CSDVersion gives 0 when PlatformId and the version numbers are missing, so the
  // service pack depends on the version record.
  EXPECT_EQ(Info("CSDVersion=Service Pack 2").GetServicePack(), 0);  // no version record
}

// The ProductOptions value is compared without regard to letter case, so WinNT, ServerNT and
// LanmanNT give 1, 2 and 3. Any other text, such as Server, or no value at all, gives 0.
TEST_F(WindowsInfo, ProductTypeFromTheRegistryInAnyCase) {
  const struct {
    const char* stored;
    int32_t code;
  } cases[] = {{"WinNT", 1}, {"serverNT", 2}, {"LANMANNT", 3}, {"Server", 0}, {nullptr, 0}};
  for (const auto& c : cases) {
    // Each row gets its own reader, so the row with no stored value really finds the key absent.
    test::MapRegistryReader reader;
    if (c.stored)
      reader.Put("HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Control\\ProductOptions",
                 "ProductType", c.stored);
    // With("") leaves the [Windows] section empty, so only the registry can decide the type.
    EXPECT_EQ(modWindowsInfo(With(""), reader).GetWindowsType(), c.code);
  }
}

// Folders are taken as written in [Windows]. Only the temp folder gains a trailing backslash, and
// a CSIDL number the module does not know gives an empty string.
TEST_F(WindowsInfo, FoldersFromTheMachine) {
  modWindowsInfo info = Info(
      "WindowsDir=C:\\Windows\nSystemDir=C:\\Windows\\system32\nTempDir=C:\\Windows\\Temp\n"
      "ProgramFilesDir=C:\\Program Files\nCommonFilesDir=C:\\Program Files\\Common Files\n");
  EXPECT_EQ(info.GetWindowsFolder(), "C:\\Windows");
  EXPECT_EQ(info.GetSystemFolder(), "C:\\Windows\\system32");
  EXPECT_EQ(info.GetTempFolder(), "C:\\Windows\\Temp\\");  // with its backslash, as the platform
  EXPECT_EQ(info.GetSpecialFolder(csidl::kProgramFiles), "C:\\Program Files");
  EXPECT_EQ(info.GetSpecialFolder(csidl::kProgramFilesCommon), "C:\\Program Files\\Common Files");
  EXPECT_EQ(info.GetSpecialFolder(99), "");
  // On a 64-bit system the Windows folder is the folder of its 32-bit system files.
  EXPECT_EQ(Info("WindowsDir=C:\\Windows\nSystemWow64Dir=C:\\Windows\\SysWOW64").GetWindowsFolder(),
            "C:\\Windows\\SysWOW64");
}

// With only WindowsDir=D:\Windows given, both program folders are built on drive D. The module was
// built before the registry values were put, yet GetSpecialFolder then returns them, so the
// registry is expected to be read on each call and to take precedence over the drive.
TEST_F(WindowsInfo, ProgramFoldersFallBackToTheRegistryThenTheWindowsDrive) {
  modWindowsInfo info = Info("WindowsDir=D:\\Windows\n");
  EXPECT_EQ(info.GetProgramFilesFolder(), "D:\\Program Files");
  EXPECT_EQ(info.GetCommonFilesFolder(), "D:\\Program Files\\Common Files");
  EXPECT_EQ(info.GetSpecialFolder(csidl::kProgramFiles), "D:\\Program Files");
  EXPECT_EQ(info.GetSpecialFolder(csidl::kProgramFilesCommon), "D:\\Program Files\\Common Files");
  registry.Put(kCurrentVersion, "ProgramFilesDir", "E:\\Apps");
  registry.Put(kCurrentVersion, "CommonFilesDir", "E:\\Apps\\Shared");
  EXPECT_EQ(info.GetSpecialFolder(csidl::kProgramFiles), "E:\\Apps");
  EXPECT_EQ(info.GetSpecialFolder(csidl::kProgramFilesCommon), "E:\\Apps\\Shared");
}

// This machine has a registry from InitMachineRegistry, read through MachineRegistryReader. It is
// expected to report type 2, version code 9, no service pack and program folders on drive C.
TEST(WindowsInfoOfAFreshMachine, IsAServerWithVersionCode9AndRegistryFolders) {
  test::TestMachine machine;
  ASSERT_TRUE(InitMachineRegistry(machine.Get(), false));
  MachineRegistryReader reader(machine.Get());
  modWindowsInfo info(machine.Get(), reader);
  EXPECT_EQ(info.GetWindowsType(), 2);
  EXPECT_EQ(info.GetWindowsVersion(), 9);
  EXPECT_EQ(info.GetServicePack(), 0);
  EXPECT_EQ(info.GetProgramFilesFolder(), "C:\\Program Files");
  EXPECT_EQ(info.GetCommonFilesFolder(), "C:\\Program Files\\Common Files");
}

}  // namespace
}  // namespace z5
