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
