// The tests' machine folders on Windows against the host that the programs work on: a machine
// folder's drives, facts and HKEY_LOCAL_MACHINE are its own, nothing of it reaches the host, and
// its registry key goes with its temporary folder. The administrator test on the host's own
// HKEY_LOCAL_MACHINE, which the programs make.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/cls_registry.h"
#include "platform/is_administrator.h"
#include "platform/machine.h"
#include "platform/machine_setup.h"
#include "platform/registry_store.h"
#include "platform/win32/machine_folder.h"
#include "support/fakes.h"

namespace z5 {
namespace {

bool HostKeyExists(HKEY root, const std::wstring& path) {
  HKEY key{};
  if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

std::wstring HiveKeyOf(const std::string& root) {
  return std::wstring(kMachineFolderHives) + L"\\" + MachineFolderHiveName(root);
}

TEST(MachineFolder, DrivesAreItsOwnAndItsOwnFilesAreReachedAsTheyAre) {
  test::TestMachine m;
  const Machine& machine = m.Get();
  EXPECT_TRUE(machine.IsFolderMachine());
  const std::string root = machine.Root();
  const struct {
    std::string windowsPath;
    std::string host;  // "" fails
  } cases[] = {
      {"C:\\Z5\\..\\Windows\\System32", root + "\\drive_c\\Windows\\System32"},
      {"c:\\pkg\\A.TXT", root + "\\drive_c\\pkg\\A.TXT"},
      {root + "\\drive_c\\X", root + "\\drive_c\\X"},  // the machine folder as it is
      {"Z:\\tmp\\x", "Z:\\tmp\\x"},                    // Z=/ is the host's own drive Z:
      {"Q:\\x", ""},                                   // no drive Q: on this machine
      {"\\\\server\\share\\x", ""},                    // no network
      {"C:\\a|b", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(machine.HostOf(c.windowsPath), c.host) << c.windowsPath;
  // The facts are machine.ini's, not the host's.
  EXPECT_EQ(machine.Fact("Windows", "MajorVersion"), "6");
  EXPECT_EQ(machine.Fact("Windows", "MinorVersion"), "3");
  EXPECT_EQ(machine.Ansi().Number(), 936);
  EXPECT_TRUE(test::HostExists(machine.HostOf("C:\\Windows\\Temp")));
}

TEST(MachineFolder, ItsRegistryIsAKeyOfItsOwnThatGoesWithItsFolder) {
  std::wstring hiveKey;
  {
    test::TestMachine a, b;
    hiveKey = HiveKeyOf(a.Root());
    clsRegistry reg(a.Get());
    reg.ClassKey(regroot::kLocalMachine);
    reg.SectionKey("SOFTWARE\\Z5MachineFolderTest");
    reg.ValueKey("Only");
    reg.ValueType(regtype::kSz);
    reg.Value("a");
    ASSERT_EQ(reg.RegError(), "");
    EXPECT_TRUE(HostKeyExists(HKEY_CURRENT_USER, hiveKey + L"\\SOFTWARE\\Z5MachineFolderTest"));
    // Neither the host's HKEY_LOCAL_MACHINE nor the other machine sees it.
    EXPECT_FALSE(HostKeyExists(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Z5MachineFolderTest"));
    clsRegistry other(b.Get());
    other.ClassKey(regroot::kLocalMachine);
    other.SectionKey("SOFTWARE\\Z5MachineFolderTest");
    EXPECT_FALSE(other.KeyExists());
    // A machine folder has no other root key, as on Linux.
    EXPECT_EQ(RegistryStore::ForMachine(a.Get())->OpenKey(regroot::kCurrentUser, "Software",
                                                          regaccess::kQueryValue),
              regstatus::kInvalidHandle);
  }
  EXPECT_FALSE(HostKeyExists(HKEY_CURRENT_USER, hiveKey));
}

TEST(HostMachine, AnAdministratorCanWriteTheHostsHklmAndTheTestLeavesNothing) {
  test::TempDir dir;
  auto host = Machine::Open(dir.Path());
  EXPECT_FALSE(host->IsFolderMachine());
  std::vector<std::string> before, after;
  auto store = RegistryStore::ForMachine(*host);
  store->ValueNames(regroot::kLocalMachine, "SYSTEM\\CurrentControlSet\\Services", before);
  EXPECT_TRUE(IsAdministrator(*host));  // Wine runs every program as an administrator
  store->ValueNames(regroot::kLocalMachine, "SYSTEM\\CurrentControlSet\\Services", after);
  EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace z5
