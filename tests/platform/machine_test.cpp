#include "platform/machine.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/machine_setup.h"
#include "platform/text.h"
#include "support/fakes.h"

namespace z5 {
namespace {

using test::TestMachine;

TEST(Machine, InitMakesTheFoldersThatMachineIniNames) {
  TestMachine m;
  const Machine& machine = m.Get();
  EXPECT_EQ(machine.Ansi().Number(), 936);
  EXPECT_EQ(machine.DriveFolder('c'), m.Root() + "/drive_c");
  EXPECT_EQ(machine.DriveFolder('Z'), "/");
  for (const char* folder : {"C:\\Windows", "C:\\Windows\\system32", "C:\\Windows\\Temp",
                             "C:\\Program Files", "C:\\Program Files\\Common Files"}) {
    struct stat st {};
    EXPECT_EQ(stat(machine.HostOf(folder).c_str(), &st), 0) << folder;
    EXPECT_TRUE(S_ISDIR(st.st_mode)) << folder;
  }
  EXPECT_TRUE(test::HostExists(m.Root() + "/registry"));
}

TEST(Machine, ResolvesWindowsPathsWithoutRegardToCase) {
  TestMachine m;
  const Machine& machine = m.Get();
  std::string system = m.Root() + "/drive_c/Windows/system32";
  EXPECT_EQ(machine.HostOf("c:\\windows\\system32"), system);
  EXPECT_EQ(machine.HostOf("C:\\WINDOWS\\SYSTEM32\\"), system);
  // Missing components keep the case given, after the last one found.
  EXPECT_EQ(machine.HostOf("C:\\WINDOWS\\New\\File.TXT"),
            m.Root() + "/drive_c/Windows/New/File.TXT");
  EXPECT_EQ(machine.HostOf("C:\\Windows\\..\\..\\..\\x"), m.Root() + "/drive_c/x");
  EXPECT_EQ(machine.HostOf("\\tmp"), "/tmp");
  EXPECT_EQ(machine.HostOf("Z:\\usr\\BIN"), "/usr/bin");
  EXPECT_EQ(machine.HostOf(m.Root() + "/drive_c"),
            m.Root() + "/drive_c");  // host paths as they are
}

// Host paths are upper-cased by the entry reading like every path of a list, so they are found
// without regard to case too, component by component.
TEST(Machine, ResolvesHostPathsWithoutRegardToCase) {
  TestMachine m;
  const Machine& machine = m.Get();
  const std::string root = m.Root() + "/srv";
  test::WriteText(root + "/data/x", "x");
  test::WriteText(root + "/data/Mixed.Txt", "m");
  test::WriteText(root + "/both/case", "lower");
  test::WriteText(root + "/both/CASE", "upper");
  const std::string up = UCase(root);
  struct Row {
    std::string path, host;
  } rows[] = {
      {up + "/DATA/X", root + "/data/x"},
      {root + "/Data/x", root + "/data/x"},
      {up + "/DATA/MIXED.TXT", root + "/data/Mixed.Txt"},
      {up + "/DATA/", root + "/data"},
      // The rest of a path that is not there keeps the case given.
      {up + "/DATA/NEW/FILE.TXT", root + "/data/NEW/FILE.TXT"},
      // An exact name wins over one that differs in case only.
      {up + "/BOTH/CASE", root + "/both/CASE"},
      {root + "/both/case", root + "/both/case"},
      {"/", "/"},
  };
  for (const Row& row : rows) EXPECT_EQ(machine.HostOf(row.path), row.host) << row.path;
  // The folder's names are kept between searches, yet a name that another process adds later is
  // found, and so is one that this run adds (told through NoteCreated).
  test::WriteText(root + "/data/later", "l");
  EXPECT_EQ(machine.HostOf(up + "/DATA/LATER"), root + "/data/later");
  test::WriteText(root + "/data/own", "o");
  machine.NoteCreated(root + "/data/own");
  EXPECT_EQ(machine.HostOf(up + "/DATA/OWN"), root + "/data/own");
  std::filesystem::remove(root + "/data/own");
  machine.NoteRemoved(root + "/data/own");
  EXPECT_EQ(machine.HostOf(up + "/DATA/OWN"), root + "/data/OWN");
}

// A run fills one folder with many files: each stays findable in any case as the folder's table of
// names grows, and a name that is not there is still not found.
TEST(Machine, FindsEveryNameARunAddsToALargeFolder) {
  TestMachine m;
  const Machine& machine = m.Get();
  const std::string folder = m.Root() + "/many";
  test::WriteText(folder + "/FIRST", "f");
  EXPECT_EQ(machine.HostOf(folder + "/first"), folder + "/FIRST");  // the folder is read here
  for (int i = 0; i < 1000; ++i) {
    const std::string name = folder + "/F" + std::to_string(i) + ".DAT";
    test::WriteText(name, "x");
    machine.NoteCreated(name);
  }
  for (int i = 0; i < 1000; ++i) {
    const std::string number = std::to_string(i);
    ASSERT_EQ(machine.HostOf(folder + "/f" + number + ".dat"), folder + "/F" + number + ".DAT");
  }
  EXPECT_EQ(machine.HostOf(folder + "/f1000.dat"), folder + "/f1000.dat");
}

// A remembered resolution is given again only for a path that names the same file at every call:
// one below the current folder follows the folder.
TEST(Machine, RemembersNoPathBelowTheCurrentFolder) {
  TestMachine m;
  const Machine& machine = m.Get();
  test::WriteText(m.Root() + "/one/List.ini", "1");
  test::WriteText(m.Root() + "/two/list.INI", "2");
  const std::filesystem::path before = std::filesystem::current_path();
  std::string host;
  bool fromMemory = true;
  for (const char* folder : {"/one", "/two"}) {
    std::filesystem::current_path(m.Root() + folder);
    for (int call = 0; call < 2; ++call) {
      ASSERT_TRUE(machine.ToHostRemembered("LIST.INI", host, fromMemory));
      EXPECT_FALSE(fromMemory);
      EXPECT_EQ(host, m.Root() + folder + (folder[1] == 'o' ? "/List.ini" : "/list.INI"));
    }
  }
  std::filesystem::current_path(before);
  // An absolute path is remembered after its first resolution.
  ASSERT_TRUE(machine.ToHostRemembered(m.Root() + "/ONE/LIST.INI", host, fromMemory));
  EXPECT_FALSE(fromMemory);
  ASSERT_TRUE(machine.ToHostRemembered(m.Root() + "/ONE/LIST.INI", host, fromMemory));
  EXPECT_TRUE(fromMemory);
  EXPECT_EQ(host, m.Root() + "/one/List.ini");
}

TEST(Machine, RefusesUnmappedDrivesNetworkPathsAndBadNames) {
  TestMachine m;
  std::string host;
  Status s = m.Get().ToHost("Q:\\data", host);
  EXPECT_EQ(s.Win32, 3);
  EXPECT_NE(s.Text.find("Q:"), std::string::npos);
  EXPECT_EQ(m.Get().ToHost("\\\\srv\\share\\a", host).Win32, 53);
  EXPECT_EQ(m.Get().ToHost("C:\\a/../../../etc\\passwd", host).Win32, 123);
}

TEST(Machine, ToWindowsGoesThroughZ) {
  EXPECT_EQ(Machine::ToWindows("/opt/pkg"), "Z:\\opt\\pkg");
  EXPECT_EQ(Machine::ToWindows("/"), "Z:\\");
}

TEST(Machine, OpenFailsClearlyWithoutMachineIni) {
  test::TempDir dir;
  try {
    Machine::Open(dir.Path());
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("z5machine init"), std::string::npos);
  }
}

TEST(Machine, InitRefusesAFolderThatIsNotEmpty) {
  test::TempDir dir;
  test::WriteText(dir / "full/keep.txt", "x");
  Status s = InitMachine(dir / "full");
  EXPECT_FALSE(s);
  EXPECT_NE(s.Text.find("not empty"), std::string::npos);
  EXPECT_EQ(test::ReadText(dir / "full/keep.txt"), "x");
  EXPECT_TRUE(InitMachine(dir / "new/deeper"));
  EXPECT_FALSE(InitMachine(dir / "other", {123456}));
}

TEST(Machine, DriveMapFromMachineIni) {
  test::TempDir dir;
  ASSERT_TRUE(InitMachine(dir / "m"));
  test::WriteText(dir / "m/machine.ini",
                  "[Drives]\nD = " + dir.Path() + "/d\n[Windows]\nCodePage=65001\n");
  test::WriteText(dir / "d/Data/a.txt", "x");
  auto machine = Machine::Open(dir / "m");
  EXPECT_EQ(machine->HostOf("d:\\DATA\\A.TXT"), dir / "d/Data/a.txt");
  EXPECT_EQ(machine->DriveFolder('C'), dir / "m/drive_c");  // default C: kept
  EXPECT_TRUE(machine->Ansi().IsUtf8());
}

}  // namespace
}  // namespace z5
