// The file services on the system's own files: names outside ASCII, crash-safe rewrites and
// copies that keep the source's time, a file that another handle holds without sharing (32), and
// the lock between processes, the temporary files' leftovers, and the file kept open for appending.
#include "platform/file_system.h"

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "platform/host_files.h"
#include "platform/profile_store.h"

// The class's member names, not the system's A/W macros of the same names.
#undef CopyFile
#undef DeleteFile

namespace z5 {
namespace {

namespace fs = std::filesystem;

class FileServices : public ::testing::Test {
 protected:
  FileServices() {
    dir_ = fs::temp_directory_path() /
           fs::u8path("z5-文件-" + std::to_string(GetCurrentProcessId()) + "-" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    machine_ = Machine::Open(Path(""));
  }
  ~FileServices() override {
    machine_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // The UTF-8 Windows path of a file in the test's folder.
  std::string Path(const std::string& name) const {
    std::u8string folder = dir_.u8string();
    std::string text(folder.begin(), folder.end());
    return name.empty() ? text : text + "\\" + name;
  }

  fs::path dir_;
  std::unique_ptr<Machine> machine_;
};

TEST_F(FileServices, RewritesAndCopiesKeepNamesOutsideAscii) {
  FileSystem files(*machine_);
  std::string original = Path("安装.ini");
  ASSERT_TRUE(files.WriteFile(original, "[S]\r\nk=1\r\n"));
  ASSERT_TRUE(files.WriteFile(original, "[S]\r\nk=2\r\n"));
  std::string text;
  ASSERT_TRUE(files.ReadFile(original, text));
  EXPECT_EQ(text, "[S]\r\nk=2\r\n");
  EXPECT_EQ(files.FindFileName(Path("安装.INI")), "安装.ini");  // the name as stored

  std::string copy = Path("副本.ini");
  ASSERT_TRUE(files.CopyFile(original, copy, false));
  std::time_t a = 0, b = 0;
  ASSERT_TRUE(files.FileTime(original, a));
  ASSERT_TRUE(files.FileTime(copy, b));
  EXPECT_EQ(a, b);
  EXPECT_EQ(files.CopyFile(original, copy, false).Win32, 80);
  ASSERT_TRUE(files.SetReadOnly(copy));
  EXPECT_TRUE(files.IsReadOnly(copy));
  EXPECT_EQ(files.CopyFile(original, copy, true).Win32, 5);
  EXPECT_EQ(files.DeleteFile(copy).Win32, 5);
  ASSERT_TRUE(files.SetAttributesNormal(copy));
  EXPECT_TRUE(files.DeleteFile(copy));
  // No temporary file is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(FileServices, AFileHeldWithoutSharingIsRefused) {
  FileSystem files(*machine_);
  std::string held = Path("held.dll");
  ASSERT_TRUE(files.WriteFile(held, "MZ"));
  ASSERT_TRUE(files.WriteFile(Path("new.dll"), "MZ2"));
  EXPECT_EQ(files.GetFileState(held), 0);
  HANDLE h = CreateFileW((dir_ / L"held.dll").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(files.GetFileState(held), 2);
  Status copy = files.CopyFile(Path("new.dll"), held, true);
  EXPECT_EQ(copy.Win32, 32) << copy.Text;
  CloseHandle(h);
  EXPECT_TRUE(files.CopyFile(Path("new.dll"), held, true));
  EXPECT_EQ(files.GetFileState(Path("missing.dll")), 1);
  EXPECT_EQ(files.CreateFolder(Path("a\\b")).Win32, 3);
  EXPECT_TRUE(files.CreateFolder(Path("a")));
  EXPECT_EQ(files.CreateFolder(Path("a")).Win32, 183);
}

TEST_F(FileServices, LockIsExclusiveBetweenHolders) {
  std::string path = Path("store.db");
  HostFileLock first(path);
  ASSERT_TRUE(first.Result()) << first.Result().Text;
  // A second holder (another handle, as another process would have) cannot take it meanwhile.
  HANDLE other = CreateFileW((dir_ / L"store.db.lock").c_str(), GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  OVERLAPPED whole{};
  EXPECT_FALSE(
      LockFileEx(other, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_LOCK_VIOLATION));
  CloseHandle(other);
}

TEST_F(FileServices, TemporaryFilesOfGoneProcessesAreSweptOthersKept) {
  // An odd process id names no process; this process's own temporary file is in use.
  const std::string gone = ".z5tmp-2147483643-5.tmp";
  const std::string own = ".z5tmp-" + std::to_string(GetCurrentProcessId()) + "-5.tmp";
  const std::string other = "keep.tmp";
  for (const std::string& name : {gone, own, other}) std::ofstream(dir_ / name) << "x";
  HostTempFiles temps(1);
  ASSERT_TRUE(WriteHostFileAtomic(Path("a.ini"), "[S]\r\n", temps));
  EXPECT_FALSE(fs::exists(dir_ / gone));
  EXPECT_TRUE(fs::exists(dir_ / own));
  EXPECT_TRUE(fs::exists(dir_ / other));
  // Only the target and the two kept files remain: the write's own temporary file is gone.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator{}), 3);
  std::string text;
  ASSERT_TRUE(ReadHostFile(Path("a.ini"), text));
  EXPECT_EQ(text, "[S]\r\n");
}

TEST_F(FileServices, AppendFileSeesOtherWritersAndCutsBack) {
  std::string path = Path("log.ini");
  ASSERT_TRUE(WriteHostFileAtomic(path, "[S]\r\n"));
  { HostFileLock lock(path); }  // the lock file exists
  HostAppendFile file;
  ASSERT_TRUE(file.Open(path));
  ASSERT_TRUE(file.Lock());
  EXPECT_TRUE(file.Unchanged());
  ASSERT_TRUE(file.Write("a=1\r\n"));
  EXPECT_TRUE(file.Unchanged());
  EXPECT_TRUE(file.Flush());
  file.Unlock();
  // Another writer appends: the size is no longer the one this object left.
  ASSERT_TRUE(AppendHostFile(path, "b=2\r\n"));
  EXPECT_FALSE(file.Unchanged());
  // Cutting back restores the size this object left.
  EXPECT_TRUE(file.CutBack());
  EXPECT_TRUE(file.Unchanged());
  std::string text;
  ASSERT_TRUE(ReadHostFile(path, text));
  EXPECT_EQ(text, "[S]\r\na=1\r\n");
}

// Two writers of one install log: the one that keeps it open for appending its steps does not
// keep the other from rewriting it (a new file renamed over it), and its next step goes into the
// new file, after what the other wrote.
TEST_F(FileServices, AnInstallLogOpenForAppendingCanBeRewritten) {
  std::string path = Path("install.log");
  ASSERT_TRUE(WriteHostFileAtomic(path, "[Old]\r\nA=1\r\n[Run]\r\nStep 1=x\r\n"));
  CodePage cp(936);
  ProfileStore appender, rewriter;
  ASSERT_TRUE(appender.AppendKey(path, cp, "Run", "Step 2", "y"));
  ASSERT_TRUE(appender.AppendKey(path, cp, "Run", "Step 3", "z"));  // through the open file
  Status rewrite = rewriter.WriteString(path, cp, "Old", "A", "2");
  EXPECT_TRUE(rewrite) << rewrite.Text;
  ASSERT_TRUE(appender.AppendKey(path, cp, "Run", "Step 4", "w"));
  ASSERT_TRUE(appender.AppendKey(path, cp, "Run", "Step 5", "v"));
  EXPECT_TRUE(appender.Flush(path, true));
  std::string text;
  ASSERT_TRUE(ReadHostFile(path, text));
  EXPECT_EQ(text, std::string("[Old]\r\nA=") + (rewrite ? "2" : "1") +
                      "\r\n[Run]\r\nStep 1=x\r\nStep 2=y\r\nStep 3=z\r\nStep 4=w\r\nStep 5=v\r\n");
}

// A handle that another process holds on a file (a run reading it, with every share mode) keeps
// the system from replacing it: a crash-safe rewrite at that moment waits for the reader instead of
// failing, and fails only against a holder that does not let go within about a second.
TEST_F(FileServices, ARewriteWaitsForAReaderOfAMoment) {
  const std::string path = Path("held.ini");
  ASSERT_TRUE(WriteHostFileAtomic(path, "old"));
  auto open = [&] {
    return CreateFileW(fs::u8path(path).c_str(), GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  };
  HANDLE reader = open();
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  std::thread done([reader] {
    Sleep(100);
    CloseHandle(reader);
  });
  Status s = WriteHostFileAtomic(path, "new");
  done.join();
  EXPECT_TRUE(s) << s.Text;
  std::string text;
  ASSERT_TRUE(ReadHostFile(path, text));
  EXPECT_EQ(text, "new");

  HANDLE holder = open();
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  Status refused = WriteHostFileAtomic(path, "newer");
  CloseHandle(holder);
  EXPECT_FALSE(refused);
  EXPECT_EQ(refused.Win32, 5) << refused.Text;
  ASSERT_TRUE(ReadHostFile(path, text));
  EXPECT_EQ(text, "new");
}

// A device where a file was expected is refused when it is read or copied, not read (CON would wait
// for the console).
TEST_F(FileServices, ReadAndCopyRefuseADevice) {
  std::string text;
  Status read = ReadHostFile("NUL", text);
  EXPECT_FALSE(read);
  EXPECT_NE(read.Text.find("not an ordinary file"), std::string::npos) << read.Text;
  HostTempFiles temps;
  Status copy = CopyHostFileAtomic("NUL", Path("copy"), temps);
  EXPECT_FALSE(copy);
  EXPECT_NE(copy.Text.find("not an ordinary file"), std::string::npos) << copy.Text;
}

TEST_F(FileServices, FileKindsAndRealPaths) {
  ASSERT_TRUE(WriteHostFileAtomic(Path("f.txt"), "x"));
  EXPECT_EQ(HostFileKind(Path("f.txt")), FileKind::kFile);
  EXPECT_EQ(HostFileKind(Path("")), FileKind::kFolder);
  EXPECT_EQ(HostFileKind(Path("missing.txt")), FileKind::kMissing);
  EXPECT_EQ(HostFileKind(""), FileKind::kMissing);
  EXPECT_EQ(HostFileKind("NUL"), FileKind::kDevice);
  std::string real, folder;
  ASSERT_TRUE(RealHostPath(Path(""), folder));
  ASSERT_TRUE(RealHostPath(Path("") + "\\.\\sub\\..\\F.TXT", real)) << real;
  EXPECT_EQ(real, folder + "\\f.txt");  // the name as stored, no "." or ".." left
  EXPECT_FALSE(RealHostPath(Path("missing.txt"), real));
}

}  // namespace
}  // namespace z5
