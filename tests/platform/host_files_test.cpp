#include "platform/host_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>

#include "support/temp_dir.h"

namespace z5 {
namespace {

TEST(HostFiles, AtomicWriteKeepsPermissionsAndLeavesNoTemporaryFile) {
  test::TempDir dir;
  std::string file = dir / "a.ini";
  ASSERT_TRUE(WriteHostFileAtomic(file, "one"));
  chmod(file.c_str(), 0640);
  ASSERT_TRUE(WriteHostFileAtomic(file, "two"));
  EXPECT_EQ(test::ReadText(file), "two");
  struct stat st {};
  stat(file.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  int entries = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.Path())) (void)e, ++entries;
  EXPECT_EQ(entries, 1);
  EXPECT_FALSE(WriteHostFileAtomic(dir / "missing/a.ini", "x"));
}

TEST(HostFiles, AppendAndRead) {
  test::TempDir dir;
  ASSERT_TRUE(AppendHostFile(dir / "log", "a\n"));
  ASSERT_TRUE(AppendHostFile(dir / "log", "b\n"));
  std::string content;
  ASSERT_TRUE(ReadHostFile(dir / "log", content));
  EXPECT_EQ(content, "a\nb\n");
  Status s = ReadHostFile(dir / "none", content);
  EXPECT_EQ(s.Win32, 2);
  EXPECT_NE(s.Text.find("No such file"), std::string::npos);
}

// A FIFO or a device where a file was expected (even one put there after a check of its kind) is
// refused at once: opening a FIFO would wait for a writer, reading /dev/zero would never end.
TEST(HostFiles, ReadAndCopyRefuseWhatIsNoOrdinaryFileWithoutWaiting) {
  test::TempDir dir;
  std::string fifo = dir / "list.lst";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  for (const std::string& path : {fifo, std::string("/dev/zero")}) {
    SCOPED_TRACE(path);
    std::string content;
    Status read = ReadHostFile(path, content);
    EXPECT_FALSE(read);
    EXPECT_EQ(read.Win32, 5);
    EXPECT_NE(read.Text.find("not an ordinary file"), std::string::npos) << read.Text;
    HostTempFiles temps;
    Status copy = CopyHostFileAtomic(path, dir / "copy", temps);
    EXPECT_FALSE(copy);
    EXPECT_NE(copy.Text.find("not an ordinary file"), std::string::npos) << copy.Text;
    EXPECT_FALSE(std::filesystem::exists(dir / "copy"));
  }
}

// Temporary files are ".z5tmp-PID-N.tmp". A run killed while it wrote leaves its temporary file;
// a later process that gets the same id must not trip over it, and the next writer of the
// folder removes the leftovers of processes that are gone, once per folder.
TEST(HostFiles, TemporaryNamesNeverCollideAndLeftoversOfGoneProcessesGo) {
  test::TempDir dir;
  auto temp = [&](pid_t pid, int n) {
    return dir / (".z5tmp-" + std::to_string(pid) + "-" + std::to_string(n) + ".tmp");
  };
  pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
  // This process's id with the very number its writer takes first, a process that is gone, and
  // one that is alive (the test's parent).
  const std::string own = temp(getpid(), 7), dead = temp(gone, 0), live = temp(getppid(), 0);
  for (const std::string& f : {own, dead, live}) test::WriteText(f, "left");
  test::WriteText(dir / "other.tmp", "not ours");

  HostTempFiles temps(7);
  ASSERT_TRUE(WriteHostFileAtomic(dir / "a.ini", "one", temps));
  EXPECT_EQ(test::ReadText(dir / "a.ini"), "one");
  ASSERT_TRUE(CopyHostFileAtomic(dir / "a.ini", dir / "b.ini", temps));
  EXPECT_EQ(test::ReadText(dir / "b.ini"), "one");
  EXPECT_FALSE(test::HostExists(dead));
  EXPECT_EQ(test::ReadText(own), "left");  // this id's file may be one being written now
  EXPECT_TRUE(test::HostExists(live));
  EXPECT_TRUE(test::HostExists(dir / "other.tmp"));

  // The folder is looked at once per writer object, not at every write.
  test::WriteText(dead, "left");
  ASSERT_TRUE(WriteHostFileAtomic(dir / "a.ini", "two", temps));
  EXPECT_TRUE(test::HostExists(dead));
  HostTempFiles next;
  ASSERT_TRUE(WriteHostFileAtomic(dir / "a.ini", "three", next));
  EXPECT_FALSE(test::HostExists(dead));
  EXPECT_EQ(test::ReadText(dir / "a.ini"), "three");
}

TEST(HostFiles, LockExcludesOtherProcesses) {
  test::TempDir dir;
  std::string file = dir / "shared.ini";
  ASSERT_TRUE(WriteHostFileAtomic(file, "0"));
  // Several processes increment a counter under the lock; none loses another's increment.
  const int kChildren = 4, kRounds = 50;
  for (int c = 0; c < kChildren; ++c) {
    if (fork() == 0) {
      for (int i = 0; i < kRounds; ++i) {
        HostFileLock lock(file);
        std::string text;
        ReadHostFile(file, text);
        WriteHostFileAtomic(file, std::to_string(std::stoi(text) + 1));
      }
      _exit(0);
    }
  }
  for (int c = 0; c < kChildren; ++c) wait(nullptr);
  EXPECT_EQ(test::ReadText(file), std::to_string(kChildren * kRounds));
}

}  // namespace
}  // namespace z5
