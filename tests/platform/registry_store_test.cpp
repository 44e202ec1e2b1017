// The machine's registry store: the hive file read again when it changed, changes by several
// processes, access that follows the file, and a hive that cannot be read.
#include "platform/registry_store.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/cls_registry.h"
#include "platform/host_files.h"
#include "platform/path_function.h"
#include "support/fakes.h"

namespace z5 {
namespace {

// The only root that the store accepts for changes; the other roots fail with kInvalidHandle
// below.
constexpr int32_t kHKLM = regroot::kLocalMachine;

// Each NewStore is a separate store over the same hive file, so two of them act as two processes'
// views.
class RegistryStoreTest : public ::testing::Test {
 protected:
  std::string Hive() const { return machine.Get().HostFile("registry/HKLM.reg"); }
  std::shared_ptr<RegistryStore> NewStore() const {
    return std::make_shared<RegistryStore>(Hive(), machine.Get().Ansi().Number());
  }
  // Any nonzero status gives "<missing>"; otherwise the data comes back with its trailing NULs
  // trimmed, so "1\0" reads as "1".
  std::string Text(RegistryStore& store, const std::string& key, const std::string& name) {
    RegValue v;
    if (store.QueryValue(kHKLM, key, name, v) != 0) return "<missing>";
    return TrimNull(v.Data);
  }
  test::TestMachine machine;
};

// Reads need no file: the root key opens and a subkey is simply not found. The file is made only
// by the first change.
TEST_F(RegistryStoreTest, AMachineWithoutAHiveFileHasAnEmptyOneUntilTheFirstChange) {
  auto store = NewStore();
  EXPECT_FALSE(test::HostExists(Hive()));
  EXPECT_EQ(store->OpenKey(kHKLM, "", regaccess::kQueryValue), 0);
  EXPECT_EQ(store->OpenKey(kHKLM, "SOFTWARE", regaccess::kQueryValue), regstatus::kNotFound);
  ASSERT_EQ(store->CreateKey(kHKLM, "SOFTWARE\\X"), 0);
  struct stat st {};
  ASSERT_EQ(stat(Hive().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);  // administrators write it, every user reads it
  // Creating SOFTWARE\X also created SOFTWARE, which gets its own section in the file.
  EXPECT_EQ(test::ReadText(Hive()),
            "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE]\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\X]\r\n\r\n");
}

TEST_F(RegistryStoreTest, SeesChangesThatOthersMadeToTheFile) {
  auto first = NewStore();
  auto second = NewStore();
  ASSERT_EQ(first->CreateKey(kHKLM, "SOFTWARE\\X"), 0);
  ASSERT_EQ(first->SetValue(kHKLM, "SOFTWARE\\X", {"A", regtype::kSz, std::string("1\0", 2)}), 0);
  // The second store was told nothing, so it sees the value by reading the file again.
  EXPECT_EQ(Text(*second, "SOFTWARE\\X", "A"), "1");
  // Each change is made to the file as it is now, so neither store loses the other's value.
  ASSERT_EQ(second->SetValue(kHKLM, "SOFTWARE\\X", {"B", regtype::kSz, std::string("2\0", 2)}), 0);
  // The first store's view predates B, yet B survives, because C is applied to the file's current
  // content.
  ASSERT_EQ(first->SetValue(kHKLM, "SOFTWARE\\X", {"C", regtype::kSz, std::string("3\0", 2)}), 0);
  for (auto* store : {first.get(), second.get()}) {
    EXPECT_EQ(Text(*store, "SOFTWARE\\X", "A"), "1");
    EXPECT_EQ(Text(*store, "SOFTWARE\\X", "B"), "2");
    EXPECT_EQ(Text(*store, "SOFTWARE\\X", "C"), "3");
  }
  // An administrator's edit of the file itself is seen at the next read.
  ASSERT_TRUE(WriteHostFileAtomic(Hive(),
                                  "REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\X]\r\n"
                                  "\"A\"=\"edited\"\r\n"));
  EXPECT_EQ(Text(*first, "SOFTWARE\\X", "A"), "edited");
  // B and C are gone because the edited file holds only A.
  EXPECT_EQ(Text(*first, "SOFTWARE\\X", "B"), "<missing>");
}

// Four forked children add 25 DWORD values each to one key at the same time; the parent then
// expects all 100 names.
TEST_F(RegistryStoreTest, ProcessesWritingAtOnceLoseNothing) {
  constexpr int kChildren = 4;
  constexpr int kValuesEach = 25;
  auto parentView = RegistryStore::ForMachine(machine.Get());
  ASSERT_EQ(parentView->CreateKey(kHKLM, "SOFTWARE\\Race"), 0);
  std::vector<pid_t> children;
  for (int c = 0; c < kChildren; ++c) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Each child works through its own object, as a separate program does.
      clsRegistry reg(machine.Get());
      reg.ClassKey(kHKLM);
      reg.SectionKey("SOFTWARE\\Race");
      reg.ValueType(regtype::kDword);
      for (int i = 0; i < kValuesEach; ++i) {
        reg.ValueKey("c" + std::to_string(c) + "v" + std::to_string(i));
        reg.Value(Variant(int32_t{c * 1000 + i}));
      }
      // _exit skips the atexit handlers and static destructors copied from the parent; the status
      // is 0 only if the registry object reported no error.
      _exit(reg.RegError().empty() ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::vector<std::string> names;
  ASSERT_EQ(parentView->ValueNames(kHKLM, "SOFTWARE\\Race", names), 0);
  EXPECT_EQ(names.size(), static_cast<size_t>(kChildren * kValuesEach));
  clsRegistry reg(machine.Get());
  reg.ClassKey(kHKLM);
  reg.SectionKey("SOFTWARE\\Race");
  reg.ValueKey("c3v24");
  // Child 3's value 24 was written as 3 * 1000 + 24 = 3024.
  EXPECT_EQ(reg.Value(), Variant(int32_t{3024}));
}

// Opening for query and reading succeed, but every change is refused, and the hive file stays byte
// for byte as it was.
TEST_F(RegistryStoreTest, AUserWhoCannotWriteTheHiveIsRefusedEveryChange) {
  auto store = RegistryStore::ForMachine(machine.Get());
  ASSERT_EQ(store->CreateKey(kHKLM, "SOFTWARE\\X\\Sub"), 0);
  ASSERT_EQ(store->SetValue(kHKLM, "SOFTWARE\\X", {"A", regtype::kSz, std::string("1\0", 2)}), 0);
  std::string before = test::ReadText(Hive());
  test::OpenToAll(Hive());
  int code = test::RunUnprivileged([&] {
    auto view = std::make_shared<RegistryStore>(Hive(), 936);
    int failures = 0;
    auto expect = [&](int32_t got, int32_t want) { failures += got != want; };
    expect(view->OpenKey(kHKLM, "SOFTWARE\\X", regaccess::kQueryValue), 0);
    // A wider access mask than query is refused even though the key exists.
    expect(view->OpenKey(kHKLM, "SOFTWARE\\X", 0x3F), regstatus::kAccessDenied);
    expect(view->CreateKey(kHKLM, "SOFTWARE\\X"), regstatus::kAccessDenied);
    expect(view->CreateKey(kHKLM, "SOFTWARE\\New"), regstatus::kAccessDenied);
    expect(view->SetValue(kHKLM, "SOFTWARE\\X", {"B", regtype::kSz, std::string(1, '\0')}),
           regstatus::kAccessDenied);
    expect(view->DeleteValue(kHKLM, "SOFTWARE\\X", "A"), regstatus::kAccessDenied);
    // Deleting a value that does not exist is still kAccessDenied, so the write check comes before
    // the lookup of the value.
    expect(view->DeleteValue(kHKLM, "SOFTWARE\\X", "Missing"), regstatus::kAccessDenied);
    expect(view->DeleteKey(kHKLM, "SOFTWARE\\X\\Sub"), regstatus::kAccessDenied);
    expect(view->DeleteTree(kHKLM, "SOFTWARE\\X"), regstatus::kAccessDenied);
    // A key that does not exist is reported as kNotFound, not as kAccessDenied.
    expect(view->DeleteKey(kHKLM, "SOFTWARE\\Missing"), regstatus::kNotFound);
    RegValue v;
    expect(view->QueryValue(kHKLM, "SOFTWARE\\X", "A", v), 0);
    clsRegistry reg(view);
    reg.ClassKey(kHKLM);
    reg.SectionKey("SOFTWARE\\X");
    reg.ValueKey("A");
    reg.ValueType(1);
    reg.Value("changed");
    // The registry object reports the refusal through RegError's text instead of a status.
    failures += reg.RegError() != "Access is denied.\r\n";
    return failures;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(test::ReadText(Hive()), before);
}

// The third line is not a value, so every read and change fails with kRegistryCorrupt, and the
// file is never rewritten.
TEST_F(RegistryStoreTest, AHiveThatCannotBeReadIsNeverOverwritten) {
  const std::string broken = "REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\A]\r\nnot a value\r\n";
  test::WriteText(Hive(), broken);
  auto store = NewStore();
  RegValue v;
  EXPECT_EQ(store->OpenKey(kHKLM, "SOFTWARE\\A", regaccess::kQueryValue),
            regstatus::kRegistryCorrupt);
  EXPECT_EQ(store->QueryValue(kHKLM, "SOFTWARE\\A", "x", v), regstatus::kRegistryCorrupt);
  EXPECT_EQ(store->CreateKey(kHKLM, "SOFTWARE\\B"), regstatus::kRegistryCorrupt);
  EXPECT_NE(store->LoadProblem().find("line 3"), std::string::npos) << store->LoadProblem();
  EXPECT_EQ(test::ReadText(Hive()), broken);
  // Repaired by hand, it is read again at once.
  test::WriteText(Hive(), "REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\A]\r\n");
  // The next call reads the repaired file and clears LoadProblem.
  EXPECT_EQ(store->OpenKey(kHKLM, "SOFTWARE\\A", regaccess::kQueryValue), 0);
  EXPECT_EQ(store->LoadProblem(), "");
}

TEST_F(RegistryStoreTest, PathsAndNamesThatTheHiveCannotHold) {
  auto store = NewStore();
  // The loop adds 512 "\\K" levels to SOFTWARE, 513 in all.
  std::string tooDeep = "SOFTWARE";  // 513 levels, one more than the platform's registry holds
  for (int level = 2; level <= 513; ++level) tooDeep += "\\K";
  const struct {
    int32_t root;
    const char* path;
    int32_t status;
  } cases[] = {
      {regroot::kCurrentUser, "SOFTWARE", regstatus::kInvalidHandle},
      {0, "SOFTWARE", regstatus::kInvalidHandle},
      {kHKLM, "\\SOFTWARE", regstatus::kBadPathName},
      {kHKLM, "SOFTWARE\\\\X", regstatus::kBadPathName},
      {kHKLM, "SOFTWARE\\a\nb", regstatus::kInvalidParameter},
      {kHKLM, tooDeep.c_str(), regstatus::kBadPathName},
  };
  // Roots other than HKEY_LOCAL_MACHINE give kInvalidHandle. A leading backslash, an empty level
  // or too many levels give kBadPathName. A line break gives kInvalidParameter.
  for (const auto& c : cases) EXPECT_EQ(store->CreateKey(c.root, c.path), c.status) << c.path;
  EXPECT_EQ(store->CreateKey(kHKLM, "SOFTWARE\\X\\"), 0);  // a closing backslash is allowed
  // A value name with a line break is refused, as a key path with one is.
  EXPECT_EQ(store->SetValue(kHKLM, "SOFTWARE\\X", {"a\r\nb", regtype::kSz, ""}),
            regstatus::kInvalidParameter);
  EXPECT_EQ(store->DeleteKey(kHKLM, ""), regstatus::kAccessDenied);  // the root key itself
  // A character that the code page cannot hold becomes "?", as through the ANSI services.
  ASSERT_EQ(store->CreateKey(kHKLM, "SOFTWARE\\\xF0\x9F\x98\x80"), 0);
  // The name is stored as "?", so opening SOFTWARE\? reaches the key.
  EXPECT_EQ(store->OpenKey(kHKLM, "SOFTWARE\\?", regaccess::kQueryValue), 0);
}

}  // namespace
}  // namespace z5
