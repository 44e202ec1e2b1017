/*
 * Checks the file layer that maps Windows paths onto a test machine's host folders, finding names
 * without regard to case and reporting failures as Status values that carry a Win32 number. Each
 * test gets a fresh TestMachine, prepares files on the host through Host, and then acts through
 * fs.
 */
#include "platform/file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>

#include "support/fakes.h"

namespace z5 {
namespace {

// m is declared before fs because fs is built from m.Get() and members are initialised in
// declaration order.
class FileSystemTest : public ::testing::Test {
 protected:
  test::TestMachine m;
  FileSystem fs{m.Get()};
  std::string Host(const std::string& p) { return m.Host(p); }
};

TEST_F(FileSystemTest, GetFileStateCodes) {
  test::WriteText(Host("C:\\Pkg\\a.dll"), "x");
  // State 0 is a file found in any case, and 1 covers a missing file, a missing folder and an
  // unmapped drive alike.
  EXPECT_EQ(fs.GetFileState("C:\\PKG\\A.DLL"), 0);
  EXPECT_EQ(fs.GetFileState("C:\\Pkg\\missing.dll"), 1);
  EXPECT_EQ(fs.GetFileState("C:\\NoFolder\\a.dll"), 1);
  EXPECT_EQ(fs.GetFileState("Q:\\a.dll"), 1);
  // A file that another process holds without sharing (an exclusive lock) is refused: 2.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  // The child opens the file, takes an exclusive flock and only then writes a byte to the pipe, so
  // the parent's blocking read returns only once the lock is held.
  pid_t child = fork();
  if (child == 0) {
    int fd = open(Host("C:\\Pkg\\a.dll").c_str(), O_RDONLY);
    flock(fd, LOCK_EX);
    (void)!write(ready[1], "x", 1);
    pause();
    _exit(0);
  }
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  EXPECT_EQ(fs.GetFileState("C:\\Pkg\\a.dll"), 2);
  // A copy onto the locked file fails while the lock is held; its source reaches the same file
  // through "..".
  Status copy = fs.CopyFile("C:\\Windows\\..\\Pkg\\a.dll", "C:\\Pkg\\a.dll", true);
  EXPECT_FALSE(copy);
  // The child waits in pause() until SIGKILL ends it, and waitpid reaps it; once its lock is gone
  // the state is 0 again.
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
  EXPECT_EQ(fs.GetFileState("C:\\Pkg\\a.dll"), 0);
}

TEST_F(FileSystemTest, GetFileStateOfAFileTheUserMayNotReadIsTwo) {
  test::WriteText(Host("C:\\Pkg\\secret"), "x");
  test::WriteText(Host("C:\\Pkg\\open"), "x");
  chmod(Host("C:\\Pkg\\secret").c_str(), 0600);
  test::OpenToAll(Host("C:\\Pkg\\open"));
  // Both states come back as one number, the secret file's state times ten plus the open one's, so
  // 20 means 2 for the 0600 file and 0 for the file opened to all.
  int code = test::RunUnprivileged(
      [&] { return fs.GetFileState("C:\\Pkg\\secret") * 10 + fs.GetFileState("C:\\Pkg\\open"); });
  EXPECT_EQ(code, 20);
}

TEST_F(FileSystemTest, CopyReplacesCrashSafelyAndKeepsTheSourceTime) {
  test::WriteText(Host("C:\\Src\\a.txt"), "new content");
  test::WriteText(Host("C:\\Dst\\A.TXT"), "old");
  struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
  // Both times are set to 1000000000 seconds so that FileTime on the copy can show that the
  // source's time was kept.
  utimensat(AT_FDCWD, Host("C:\\Src\\a.txt").c_str(), times, 0);

  EXPECT_EQ(fs.CopyFile("C:\\Src\\a.txt", "C:\\Dst\\a.txt", false).Win32, 80);
  ASSERT_TRUE(fs.CopyFile("C:\\Src\\a.txt", "C:\\Dst\\a.txt", true));
  // The existing file was found without regard to case and replaced, not duplicated.
  EXPECT_EQ(test::ReadText(m.Root() + "/drive_c/Dst/A.TXT"), "new content");
  std::time_t t = 0;
  ASSERT_TRUE(fs.FileTime("C:\\Dst\\a.txt", t));
  EXPECT_EQ(t, 1000000000);
  uint64_t size = 0;
  ASSERT_TRUE(fs.FileSize("C:\\Dst\\a.txt", size));
  EXPECT_EQ(size, 11u);
  // No temporary file is left behind.
  int entries = 0;
  for (auto& e : std::filesystem::directory_iterator(m.Root() + "/drive_c/Dst")) (void)e, ++entries;
  EXPECT_EQ(entries, 1);
}

TEST_F(FileSystemTest, CopyRefusesReadOnlyTargetsAndNeverCreatesFolders) {
  test::WriteText(Host("C:\\Src\\a.txt"), "x");
  test::WriteText(Host("C:\\Dst\\a.txt"), "old");
  ASSERT_TRUE(fs.SetReadOnly("C:\\Dst\\a.txt"));
  EXPECT_TRUE(fs.IsReadOnly("C:\\Dst\\a.txt"));
  Status s = fs.CopyFile("C:\\Src\\a.txt", "C:\\Dst\\a.txt", true);
  EXPECT_EQ(s.Win32, 5);
  EXPECT_NE(s.Text.find("C:\\Dst\\a.txt"), std::string::npos);
  ASSERT_TRUE(fs.SetAttributesNormal("C:\\Dst\\a.txt"));
  EXPECT_TRUE(fs.CopyFile("C:\\Src\\a.txt", "C:\\Dst\\a.txt", true));

  Status missing = fs.CopyFile("C:\\Src\\a.txt", "C:\\NoSuch\\a.txt", true);
  EXPECT_FALSE(missing);
  EXPECT_FALSE(fs.FolderExists("C:\\NoSuch"));
  EXPECT_EQ(fs.CopyFile("C:\\Src\\none.txt", "C:\\Dst\\b.txt", true).Win32, 2);
  EXPECT_EQ(fs.CopyFile("C:\\Src\\a.txt", "C:\\Src\\A.TXT", true).Win32, 32);  // same file
}

TEST_F(FileSystemTest, FoldersAreCreatedOneLevelAtATime) {
  // A folder whose parent is missing fails with 3, and creating one that already exists, under any
  // case, gives 183.
  EXPECT_EQ(fs.CreateFolder("C:\\A\\B").Win32, 3);
  ASSERT_TRUE(fs.CreateFolder("C:\\A"));
  EXPECT_EQ(fs.CreateFolder("c:\\a").Win32, 183);
  ASSERT_TRUE(fs.CreateFolder("C:\\a\\测试"));
  EXPECT_TRUE(fs.FolderExists("C:\\A\\测试"));
  EXPECT_FALSE(fs.FileExists("C:\\A"));
}

TEST_F(FileSystemTest, DeleteRefusesReadOnlyFiles) {
  test::WriteText(Host("C:\\a.txt"), "x");
  fs.SetReadOnly("C:\\a.txt");
  EXPECT_EQ(fs.DeleteFile("C:\\a.txt").Win32, 5);
  fs.SetAttributesNormal("C:\\a.txt");
  EXPECT_TRUE(fs.DeleteFile("C:\\A.TXT"));
  EXPECT_FALSE(fs.FileExists("C:\\a.txt"));
  EXPECT_EQ(fs.DeleteFile("C:\\a.txt").Win32, 2);
}

TEST_F(FileSystemTest, WriteReadAndFindFileName) {
  ASSERT_TRUE(fs.WriteFile("C:\\Data.TXT", "中文"));
  std::string content;
  ASSERT_TRUE(fs.ReadFile("c:\\data.txt", content));
  EXPECT_EQ(content, "中文");
  EXPECT_EQ(fs.FindFileName("C:\\DATA.txt"), "Data.TXT");
  EXPECT_EQ(fs.FindFileName("C:\\Windows"), "");  // folders are not files
  EXPECT_EQ(fs.FindFileName("C:\\none.txt"), "");
  DateTime dt;
  EXPECT_TRUE(fs.FileDateTime("C:\\Data.txt", dt));
  EXPECT_GE(dt.Year, 2024);
}

}  // namespace
}  // namespace z5
