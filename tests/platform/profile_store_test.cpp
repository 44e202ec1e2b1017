// The profile services on real files: buffer cuts and defaults, errors, the cache against changes
// on disk, append versus crash-safe rewrite, the lock between processes, and bad input.
#include "platform/profile_store.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace z5 {
namespace {

class ProfileStoreTest : public ::testing::Test {
 protected:
  std::string Get(const std::string& section, const std::string& key,
                  const std::string& def = "NOFILE") {
    return store.GetString(file, gbk, section, key, def, 255).text;
  }
  Status Set(const std::string& section, const std::string& key, const std::string& value) {
    return store.WriteString(file, gbk, section, key, value);
  }
  ino_t Inode() const {
    struct stat st {};
    stat(file.c_str(), &st);
    return st.st_ino;
  }
  // Sets the file's modification time to `seconds` ago, as a file that nobody is writing.
  void Age(int seconds, long nanoseconds = 500) {
    timespec t[2];
    clock_gettime(CLOCK_REALTIME, &t[0]);
    t[0].tv_sec -= seconds;
    t[0].tv_nsec = nanoseconds;
    t[1] = t[0];
    utimensat(AT_FDCWD, file.c_str(), t, 0);
  }

  test::TempDir dir;
  std::string file = dir / "list.ini";
  CodePage gbk{936};
  ProfileStore store;
};

TEST_F(ProfileStoreTest, CutsAValueToTheBufferAtAWholeCharacter) {
  std::string chinese;
  for (int i = 0; i < 200; ++i) chinese += "\xD6\xD0";  // 中 in GBK
  test::WriteText(file, "[S]\nlong=" + std::string(300, 'x') + "\nzh=a" + chinese + "\nempty=\n");
  ProfileStore::Text t = store.GetString(file, gbk, "S", "long", "", 255);
  EXPECT_EQ(t.text, std::string(254, 'x'));
  EXPECT_EQ(t.count, 254u);
  t = store.GetString(file, gbk, "S", "zh", "", 255);
  EXPECT_EQ(t.count, 253u);  // "a" and 126 whole characters; the 127th would need byte 255
  std::string expected = "a";
  for (int i = 0; i < 126; ++i) expected += "中";
  EXPECT_EQ(t.text, expected);
  t = store.GetString(file, gbk, "S", "empty", "NOFILE", 255);
  EXPECT_EQ(t.count, 0u);
  EXPECT_EQ(t.lastError.Win32, 0);
}

TEST_F(ProfileStoreTest, DefaultsAndTheErrorsTheyLeave) {
  test::WriteText(file, "[S]\nk=v\n");
  ProfileStore::Text t = store.GetString(file, gbk, "S", "missing", "dflt  ", 255);
  EXPECT_EQ(t.text, "dflt");  // trailing spaces cut
  EXPECT_EQ(t.count, 4u);
  EXPECT_EQ(t.lastError.Win32, 0);
  EXPECT_EQ(store.GetString(file, gbk, "S", "x", std::string(300, 'd'), 255).count, 254u);

  struct Case {
    std::string path;
    int32_t error;
  } cases[] = {
      {dir / "none.ini", 2},
      {dir / "no-folder/none.ini", 3},
      {dir.Path(), 5},
  };
  for (const Case& c : cases) {
    t = store.GetString(c.path, gbk, "S", "k", "", 255);
    EXPECT_EQ(t.count, 0u) << c.path;
    EXPECT_EQ(t.lastError.Win32, c.error) << c.path;
    EXPECT_NE(t.lastError.Text.find(c.path), std::string::npos) << t.lastError.Text;
  }
  EXPECT_EQ(store.WriteString(dir / "no-folder/new.ini", gbk, "S", "k", "v").Win32, 3);
  EXPECT_FALSE(test::HostExists(dir / "no-folder"));
}

TEST_F(ProfileStoreTest, SeesEveryChangeOnDisk) {
  test::WriteText(file, "[S]\nk=one\n");
  Age(10);
  EXPECT_EQ(Get("S", "k"), "one");
  // Same size, same inode, written in place: the modification time tells.
  test::WriteText(file, "[S]\nk=two\n");
  Age(10, 501);
  EXPECT_EQ(Get("S", "k"), "two");
  // Same size and time, another file renamed over it: the inode tells.
  std::string other = dir / "other.ini";
  test::WriteText(other, "[S]\nk=six\n");
  std::filesystem::rename(other, file);
  Age(10, 501);
  EXPECT_EQ(Get("S", "k"), "six");
  // A change within the clock tick of the read, same size: read again because it is so recent.
  test::WriteText(file, "[S]\nk=ten\n");
  EXPECT_EQ(Get("S", "k"), "ten");
  test::WriteText(file, "[S]\nk=elf\n");
  EXPECT_EQ(Get("S", "k"), "elf");
  std::filesystem::remove(file);
  EXPECT_EQ(Get("S", "k"), "NOFILE");
}

TEST_F(ProfileStoreTest, AppendsNewKeysOfTheLastSectionAndRewritesTheRest) {
  test::WriteText(file, "; list\r\n[A]\r\na=1\r\n\r\n[B]\r\nb=1\r\n");
  ino_t inode = Inode();
  ASSERT_TRUE(Set("B", "c", "2"));
  EXPECT_EQ(Inode(), inode);  // appended in place
  ASSERT_TRUE(Set("A", "n", "3"));
  EXPECT_NE(Inode(), inode);  // renamed over: crash-safe rewrite
  EXPECT_EQ(test::ReadText(file), "; list\r\n[A]\r\na=1\r\nn=3\r\n\r\n[B]\r\nb=1\r\nc=2\r\n");
  // The store's view and a fresh one agree.
  ProfileStore fresh;
  for (ProfileStore* s : {&store, &fresh}) {
    EXPECT_EQ(s->GetString(file, gbk, "b", "C", "", 255).text, "2");
    EXPECT_EQ(s->GetString(file, gbk, "a", "N", "", 255).text, "3");
  }
  // Nothing is left beside the file but its lock.
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
    names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"list.ini", "list.ini.lock"}));
}

// The install log's way of writing: new keys at the end of the run's own section, through the
// file kept open. Another process that writes the file in between (a key of its own section at
// the end, a rewrite that renames a new file over it) is noticed, and no key lands in the wrong
// section or is lost.
TEST_F(ProfileStoreTest, AppendKeyKeepsTheFileOpenUntilAnotherWriterChangesIt) {
  test::WriteText(file, "[A]\r\na=1\r\n[Run]\r\nStart=1\r\n");
  ASSERT_TRUE(store.AppendKey(file, gbk, "Run", "Step 1", "one\r\nline"));
  ASSERT_TRUE(store.AppendKey(file, gbk, "Run", "Step 2", "中文"));
  ProfileStore other;
  ASSERT_TRUE(other.WriteString(file, gbk, "Later", "k", "v"));  // a section after ours
  ASSERT_TRUE(store.AppendKey(file, gbk, "Run", "Step 3", "three"));
  ASSERT_TRUE(other.WriteString(file, gbk, "A", "b", "2"));  // renamed over
  ASSERT_TRUE(store.AppendKey(file, gbk, "Run", "Step 4", "four"));
  ASSERT_TRUE(store.Flush(file, true));
  EXPECT_EQ(test::ReadText(file),
            "[A]\r\na=1\r\nb=2\r\n[Run]\r\nStart=1\r\nStep 1=one line\r\nStep "
            "2=\xD6\xD0\xCE\xC4\r\nStep 3=three\r\nStep 4=four\r\n[Later]\r\nk=v\r\n");
  // Back at the end of the file: the open file takes the next keys, and reads see them.
  ASSERT_TRUE(store.AppendKey(file, gbk, "Later", "k2", "v2"));
  ASSERT_TRUE(store.AppendKey(file, gbk, "Later", "k3", "v3"));
  EXPECT_EQ(Get("Run", "Step 2"), "中文");
  EXPECT_EQ(Get("Later", "k3"), "v3");
  EXPECT_EQ(other.GetString(file, gbk, "Later", "k3", "", 255).text, "v3");
  ASSERT_TRUE(store.Flush(file, false));
  EXPECT_TRUE(test::ReadText(file).ends_with("k=v\r\nk2=v2\r\nk3=v3\r\n"));
}

TEST_F(ProfileStoreTest, WritesAValueWithLineBreaksOnOneLineAndInTheFilesEncoding) {
  ASSERT_TRUE(Set("Run", "Step 1", "Access is denied.\r\n"));
  ASSERT_TRUE(Set("Run", "Step 2", "line one\r\nline two"));
  ASSERT_TRUE(Set("Run", "Step 3", "中文"));
  EXPECT_EQ(test::ReadText(file),
            "[Run]\r\nStep 1=Access is denied.\r\nStep 2=line one line two\r\nStep "
            "3=\xD6\xD0\xCE\xC4\r\n");
  // A file that starts with a UTF-8 byte-order mark stays UTF-8.
  std::string utf8 = dir / "utf8.ini";
  test::WriteText(utf8, "\xEF\xBB\xBF[Run]\n");
  ASSERT_TRUE(store.WriteString(utf8, gbk, "Run", "k", "中文"));
  EXPECT_EQ(test::ReadText(utf8), "\xEF\xBB\xBF[Run]\nk=中文\n");
  EXPECT_EQ(store.GetString(utf8, gbk, "Run", "k", "", 255).text, "中文");
}

TEST_F(ProfileStoreTest, AReadOnlyFileIsNotWritten) {
  test::WriteText(file, "[A]\nk=1\n[B]\n");
  chmod(file.c_str(), 0444);
  EXPECT_EQ(Set("B", "n", "2").Win32, 5);  // would be appended
  EXPECT_EQ(Set("A", "k", "3").Win32, 5);  // would be rewritten
  EXPECT_EQ(store.WriteSection(file, gbk, "A", std::nullopt).Win32, 5);
  EXPECT_TRUE(store.WriteString(file, gbk, "A", "missing", std::nullopt));  // nothing to write
  EXPECT_EQ(test::ReadText(file), "[A]\nk=1\n[B]\n");
  EXPECT_EQ(Get("A", "k"), "1");
}

TEST_F(ProfileStoreTest, RefusesNamesThatWouldNotReadBack) {
  for (const char* key : {"a=b", "two\nlines", "[S]"})
    EXPECT_EQ(Set("S", key, "v").Win32, profile_error::kInvalidParameter) << key;
  EXPECT_EQ(store.WriteSection(file, gbk, "a\nb", std::nullopt).Win32,
            profile_error::kInvalidParameter);
  EXPECT_FALSE(test::HostExists(file));
}

TEST_F(ProfileStoreTest, SectionsAndListsFitTheBuffer) {
  test::WriteText(file, "[AAAA]\n[BBBB]\nk=v\nj=w\n[CCCC]\n");
  ProfileStore::List l = store.GetSectionNames(file, gbk, 32767);
  EXPECT_EQ(l.entries, (std::vector<std::string>{"AAAA", "BBBB", "CCCC"}));
  EXPECT_EQ(l.count, 15u);
  l = store.GetSectionNames(file, gbk, 12);  // room for two names and the closing NUL
  EXPECT_EQ(l.entries, (std::vector<std::string>{"AAAA", "BBBB"}));
  EXPECT_EQ(l.count, 10u);
  l = store.GetSection(file, gbk, "bbbb", 32767);
  EXPECT_EQ(l.entries, (std::vector<std::string>{"k=v", "j=w"}));
  l = store.GetSection(file, gbk, "cccc", 32767);
  EXPECT_EQ(l.count, 0u);
  EXPECT_TRUE(l.lastError);
  ASSERT_TRUE(store.WriteSection(file, gbk, "BBBB", std::nullopt));
  EXPECT_EQ(test::ReadText(file), "[AAAA]\n[CCCC]\n");
}

TEST_F(ProfileStoreTest, ProcessesThatWriteTheSameFileKeepEachOthersKeys) {
  test::WriteText(file, "[First]\n[Last]\n");
  const int kChildren = 4, kKeys = 30;
  std::vector<pid_t> children;
  for (int c = 0; c < kChildren; ++c) {
    pid_t pid = fork();
    if (pid == 0) {
      ProfileStore own;
      CodePage cp(936);
      bool ok = true;
      for (int i = 0; i < kKeys; ++i) {
        std::string key = "c" + std::to_string(c) + "k" + std::to_string(i);
        // Keys of the last section are appended; keys of the first one rewrite the file.
        ok &= own.WriteString(file, cp, i % 2 ? "Last" : "First", key, key).Ok();
      }
      _exit(ok ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  ProfileStore fresh;
  for (int c = 0; c < kChildren; ++c)
    for (int i = 0; i < kKeys; ++i) {
      std::string key = "c" + std::to_string(c) + "k" + std::to_string(i);
      EXPECT_EQ(fresh.GetString(file, gbk, i % 2 ? "Last" : "First", key, "", 255).text, key);
    }
  EXPECT_EQ(fresh.GetSectionNames(file, gbk, 32767).entries,
            (std::vector<std::string>{"First", "Last"}));
}

TEST_F(ProfileStoreTest, BinaryFilesAreNeitherReadNorWritten) {
  std::string binary("[S]\nk=v\n\0\x01\x02", 11);
  test::WriteText(file, binary);
  ProfileStore::Text t = store.GetString(file, gbk, "S", "k", "", 255);
  EXPECT_EQ(t.count, 0u);
  EXPECT_EQ(t.lastError.Win32, profile_error::kInvalidData);
  EXPECT_EQ(store.GetSectionNames(file, gbk, 32767).lastError.Win32, profile_error::kInvalidData);
  EXPECT_EQ(Set("S", "k", "w").Win32, profile_error::kInvalidData);
  EXPECT_EQ(test::ReadText(file), binary);
}

TEST_F(ProfileStoreTest, HugeFilesGiveAClearErrorQuickly) {
  // Sparse files: 100 MB of NUL bytes (not profile text), and one beyond the size limit.
  int fd = open(file.c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_EQ(ftruncate(fd, 100 << 20), 0);
  close(fd);
  EXPECT_EQ(store.GetString(file, gbk, "S", "k", "", 255).lastError.Win32,
            profile_error::kInvalidData);
  ASSERT_EQ(truncate(file.c_str(), static_cast<off_t>(ProfileFile::kMaxSize) + 1), 0);
  EXPECT_EQ(store.GetString(file, gbk, "S", "k", "", 255).lastError.Win32,
            profile_error::kFileTooLarge);
  EXPECT_EQ(Set("S", "k", "v").Win32, profile_error::kFileTooLarge);
}

TEST_F(ProfileStoreTest, AMegabyteLineIsCutAndKept) {
  std::string big(1 << 20, 'v');
  test::WriteText(file, "[S]\nbig=" + big + "\n[" + big + "]\nk=1\n[T]\n");
  EXPECT_EQ(Get("S", "big"), std::string(254, 'v'));
  EXPECT_EQ(Get(big, "k"), "1");
  // The long name does not fit the list buffer and is left out; the names after it too.
  EXPECT_EQ(store.GetSectionNames(file, gbk, 32767).entries, std::vector<std::string>{"S"});
  ASSERT_TRUE(Set("S", "new", "2"));
  EXPECT_EQ(test::ReadText(file), "[S]\nbig=" + big + "\nnew=2\n[" + big + "]\nk=1\n[T]\n");
}

TEST_F(ProfileStoreTest, WithoutTheCacheEveryCallReadsTheFile) {
  ProfileStore uncached(ProfileStore::Options{.cache = false, .append = false});
  test::WriteText(file, "[S]\nk=1\n");
  EXPECT_EQ(uncached.GetString(file, gbk, "S", "k", "", 255).text, "1");
  ino_t inode = Inode();
  ASSERT_TRUE(uncached.WriteString(file, gbk, "S", "j", "2"));
  EXPECT_NE(Inode(), inode);  // rewritten, not appended
  EXPECT_EQ(test::ReadText(file), "[S]\nk=1\nj=2\n");
}

}  // namespace
}  // namespace z5
