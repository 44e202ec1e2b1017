// The registry back end against the system's registry (Wine's under the Windows build). Each test
// works below a key of its own, removed when the test ends.
#include "platform/registry_store.h"

#include <windows.h>

#include <algorithm>

#include <gtest/gtest.h>

#include "platform/cls_registry.h"
#include "platform/registry_file.h"

namespace z5 {
namespace {

class SystemRegistry : public ::testing::Test {
 protected:
  SystemRegistry()
      : store_("HKEY_LOCAL_MACHINE", static_cast<int>(GetACP())),
        base_("SOFTWARE\\Z5Test\\" +
              std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
              std::to_string(GetCurrentProcessId())) {}
  ~SystemRegistry() override { store_.DeleteTree(regroot::kLocalMachine, base_); }

  std::string Key(const std::string& below = "") const {
    return below.empty() ? base_ : base_ + "\\" + below;
  }

  RegistryStore store_;
  std::string base_;
};

TEST_F(SystemRegistry, ValuesKeepTheirTypesAndData) {
  ASSERT_EQ(store_.CreateKey(regroot::kLocalMachine, Key()), 0);
  const CodePage& ansi = store_.Ansi();
  ASSERT_EQ(store_.SetValue(regroot::kLocalMachine, Key(),
                            TextValue("Text", regtype::kSz, "Z5 text", ansi)),
            0);
  ASSERT_EQ(store_.SetValue(regroot::kLocalMachine, Key(), DwordValue("Number", 0x01020304)), 0);
  ASSERT_EQ(store_.SetValue(regroot::kLocalMachine, Key(),
                            {"Bytes", regtype::kBinary, std::string("\x00\xFF\x10", 3)}),
            0);

  RegValue v;
  ASSERT_EQ(store_.QueryValue(regroot::kLocalMachine, Key(), "TEXT", v), 0);  // any case
  EXPECT_EQ(v.Type, regtype::kSz);
  EXPECT_EQ(v.Data, std::string("Z5 text\0", 8));  // as the ANSI services hand it out
  ASSERT_EQ(store_.QueryValue(regroot::kLocalMachine, Key(), "Number", v), 0);
  EXPECT_EQ(v, DwordValue("Number", 0x01020304));
  ASSERT_EQ(store_.QueryValue(regroot::kLocalMachine, Key(), "Bytes", v), 0);
  EXPECT_EQ(v.Data, std::string("\x00\xFF\x10", 3));

  // Windows lists values in the order they were made, Wine by name: compare them as a set.
  std::vector<std::string> names;
  ASSERT_EQ(store_.ValueNames(regroot::kLocalMachine, Key(), names), 0);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Bytes", "Number", "Text"}));
  EXPECT_EQ(store_.DeleteValue(regroot::kLocalMachine, Key(), "Number"), 0);
  EXPECT_EQ(store_.QueryValue(regroot::kLocalMachine, Key(), "Number", v), 2);
}

TEST_F(SystemRegistry, StatusNumbersAreTheSystemsOwn) {
  ASSERT_EQ(store_.CreateKey(regroot::kLocalMachine, Key("Child\\Grandchild")), 0);
  RegValue v;
  EXPECT_EQ(store_.QueryValue(regroot::kLocalMachine, Key(), "Missing", v), 2);
  EXPECT_EQ(store_.OpenKey(regroot::kLocalMachine, Key("Missing"), regaccess::kQueryValue), 2);
  // A key that still has sub-keys is refused.
  EXPECT_EQ(store_.DeleteKey(regroot::kLocalMachine, Key("Child")), 5);
  EXPECT_EQ(store_.OpenKey(0x12345, Key(), regaccess::kQueryValue), 6);
  EXPECT_EQ(store_.CreateKey(regroot::kLocalMachine, Key("A\\\\B")), 161);

  std::vector<std::string> names;
  ASSERT_EQ(store_.SubKeyNames(regroot::kLocalMachine, Key(), names), 0);
  EXPECT_EQ(names, std::vector<std::string>{"Child"});
  EXPECT_EQ(store_.DeleteKey(regroot::kLocalMachine, Key("Child\\Grandchild")), 0);
  EXPECT_EQ(store_.DeleteKey(regroot::kLocalMachine, Key("Child")), 0);
}

// An imported .reg file's deletions reach the system's registry: a key with everything below it,
// a key deleted and made again (only what the file gives it), and a single value.
TEST_F(SystemRegistry, ImportedDeletionsApply) {
  const CodePage& ansi = store_.Ansi();
  constexpr int32_t hklm = regroot::kLocalMachine;
  for (const char* key : {"Gone\\Deep", "Kept", "Again\\Sub"})
    ASSERT_EQ(store_.CreateKey(hklm, Key(key)), 0);
  ASSERT_EQ(store_.SetValue(hklm, Key("Gone\\Deep"), DwordValue("D", 1)), 0);
  ASSERT_EQ(store_.SetValue(hklm, Key("Kept"), TextValue("Old", regtype::kSz, "o", ansi)), 0);
  ASSERT_EQ(store_.SetValue(hklm, Key("Kept"), TextValue("Stay", regtype::kSz, "s", ansi)), 0);
  ASSERT_EQ(store_.SetValue(hklm, Key("Again"), DwordValue("Stale", 2)), 0);

  const std::string root = "HKEY_LOCAL_MACHINE\\" + Key();
  std::string text = "REGEDIT4\r\n\r\n[-" + root + "\\Gone]\r\n\r\n[" + root +
                     "\\Kept]\r\n\"Old\"=-\r\n\"New\"=\"n\"\r\n\r\n[-" + root +
                     "\\Again]\r\n\r\n[" + root + "\\Again]\r\n\"Fresh\"=dword:00000003\r\n";
  std::vector<RegFileEntry> entries;
  RegFileProblem problem;
  ASSERT_TRUE(ParseRegFile(text, ansi, entries, problem)) << problem.Text();
  ASSERT_EQ(store_.Update([&](RegKey& hive) {
    ApplyRegFile(entries, hive);
    return 0;
  }),
            0);

  EXPECT_EQ(store_.OpenKey(hklm, Key("Gone"), regaccess::kQueryValue), 2);
  std::vector<std::string> names;
  ASSERT_EQ(store_.ValueNames(hklm, Key("Kept"), names), 0);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"New", "Stay"}));
  names.clear();
  ASSERT_EQ(store_.ValueNames(hklm, Key("Again"), names), 0);
  EXPECT_EQ(names, std::vector<std::string>{"Fresh"});
  names.clear();
  ASSERT_EQ(store_.SubKeyNames(hklm, Key("Again"), names), 0);
  EXPECT_TRUE(names.empty());
  RegValue v;
  ASSERT_EQ(store_.QueryValue(hklm, Key("Again"), "Fresh", v), 0);
  EXPECT_EQ(v, DwordValue("Fresh", 3));
  // Deleting a key with everything below it succeeds once, then finds nothing.
  EXPECT_EQ(store_.DeleteTree(hklm, Key("Again")), 0);
  EXPECT_EQ(store_.DeleteTree(hklm, Key("Again")), 2);
}

TEST_F(SystemRegistry, RegistryObjectReadsWhatTheSystemHolds) {
  auto shared = std::make_shared<RegistryStore>("HKEY_LOCAL_MACHINE", static_cast<int>(GetACP()));
  clsRegistry reg(shared);
  reg.ClassKey(regroot::kLocalMachine);
  reg.SectionKey(Key());
  reg.ValueKey("Path");
  reg.ValueType(regtype::kSz);
  reg.Value(Variant("%SystemRoot%\\Z5"));  // two percent signs: stored expandable
  EXPECT_EQ(reg.RegError(), "");
  Variant read = reg.Value();
  EXPECT_EQ(reg.ValueType(), static_cast<int32_t>(regtype::kExpandSz));
  wchar_t root[MAX_PATH];
  GetEnvironmentVariableW(L"SystemRoot", root, MAX_PATH);
  ASSERT_TRUE(read.IsText());
  EXPECT_EQ(read.Get<std::string>().size(), std::wcslen(root) + 3);

  reg.SectionKey(Key("Missing"));
  EXPECT_EQ(reg.DeleteKey(), 2);
  // The system's own text for the status, not the text of a status without one.
  EXPECT_EQ(reg.RegError(), clsRegistry::GetErrorText(2));
  EXPECT_NE(reg.RegError(), "Error 2.\r\n");
}

}  // namespace
}  // namespace z5
