// clsINI as the installer uses it: properties, Value get and let, the section methods and the
// error numbers and texts, on Windows paths of a test machine.
#include "platform/cls_ini.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/fakes.h"
#include "support/temp_dir.h"

namespace z5 {
namespace {

class ClsIniTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ctx.ctx.files.CreateFolder("C:\\Z5"));
    ini.Filename("c:\\z5\\list.ini");  // found without regard to case
  }
  std::string Host() const { return ctx.machine.Host("C:\\Z5\\LIST.INI"); }
  std::string Read(const std::string& section, const std::string& key, const std::string& def) {
    ini.SectionKey(section);
    ini.ValueKey(key);
    ini.Default(def);
    return ini.Value();
  }

  test::TestContext ctx;
  clsINI ini{ctx.ctx};
};

TEST_F(ClsIniTest, ReadsValuesAndDefaults) {
  test::WriteText(Host(), "[Common]\r\nName=Demo\r\nEmpty=\r\nLong=" + std::string(300, 'x') +
                              "\r\n[Files]\r\n1=a.dll\r\n");
  EXPECT_EQ(Read("Common", "Name", "NOFILE"), "Demo");
  EXPECT_EQ(ini.ErrorDescription(), "");
  EXPECT_EQ(Read("Common", "Missing", "NOFILE"), "NOFILE");
  EXPECT_EQ(ini.ErrorDescription(), "");
  // A key stored empty yields Default and records an error, though the file is sound.
  EXPECT_EQ(Read("Common", "Empty", "NOFILE"), "NOFILE");
  EXPECT_EQ(ini.ErrorDescription(), "An unknown error has occured");
  // A missing key with an empty Default: nothing was copied, so an error is recorded too.
  EXPECT_EQ(Read("Common", "Missing", ""), "");
  EXPECT_EQ(ini.ErrorDescription(), "An unknown error has occured");
  EXPECT_EQ(Read("Common", "Long", ""), std::string(254, 'x'));
  EXPECT_EQ(ini.ErrorDescription(), "");
  // Properties hold between reads: only ValueKey changes.
  ini.SectionKey("Files");
  ini.ValueKey("1");
  EXPECT_EQ(ini.Value(), "a.dll");
}

// The path of a file read key by key is resolved once; each read still finds the file where a
// fresh resolution would: made after a missed read, moved to another spelling, or beside a file of
// another spelling under the name as given.
TEST_F(ClsIniTest, ReadsFindTheFileWhereverItsNameNowLeads) {
  const std::string folder = ctx.machine.Host("C:\\Z5");
  EXPECT_EQ(Read("Common", "Name", "NOFILE"), "NOFILE");
  test::WriteText(folder + "/List.Ini", "[Common]\r\nName=made\r\n");
  EXPECT_EQ(Read("Common", "Name", "NOFILE"), "made");
  std::filesystem::remove(folder + "/List.Ini");
  test::WriteText(folder + "/LIST.ini", "[Common]\r\nName=moved\r\n");
  EXPECT_EQ(Read("Common", "Name", "NOFILE"), "moved");
  test::WriteText(folder + "/list.ini", "[Common]\r\nName=exact\r\n");
  EXPECT_EQ(Read("Common", "Name", "NOFILE"), "exact");
  std::filesystem::remove(folder + "/list.ini");
  EXPECT_EQ(Read("Common", "Name", "NOFILE"), "moved");
  std::filesystem::remove(folder + "/LIST.ini");
  EXPECT_EQ(Read("Common", "Name", "NOFILE"), "NOFILE");
}

TEST_F(ClsIniTest, ReportsFileErrorsWithTheSystemsText) {
  struct Case {
    std::string filename;
    std::string description;
  } cases[] = {
      {"C:\\Z5\\NONE.INI", "The system cannot find the file specified.\r\n"},
      {"C:\\NOFOLDER\\NONE.INI", "The system cannot find the path specified.\r\n"},
      {"Q:\\NONE.INI", "The system cannot find the path specified.\r\n"},
  };
  for (const Case& c : cases) {
    ini.Filename(c.filename);
    EXPECT_EQ(Read("S", "K", ""), "") << c.filename;
    EXPECT_EQ(ini.ErrorDescription(), c.description) << c.filename;
    // With a Default there is something to copy: no error.
    EXPECT_EQ(Read("S", "K", "NOFILE"), "NOFILE") << c.filename;
    EXPECT_EQ(ini.ErrorDescription(), "") << c.filename;
  }
  std::vector<std::string> names{"stale"};
  int32_t count = 7;
  ini.Filename("C:\\Z5\\NONE.INI");
  EXPECT_EQ(ini.GetAllSectionNames(names, count), 2);
  EXPECT_TRUE(names.empty());
  EXPECT_EQ(count, 0);
  ini.Filename("C:\\NOFOLDER\\NEW.INI");
  ini.Value("v");
  EXPECT_EQ(ini.ErrorDescription(), "The system cannot find the path specified.\r\n");
  EXPECT_EQ(ini.CreateSection(), 3);
}

TEST_F(ClsIniTest, WithoutAFilenameNothingIsTouched) {
  ini.Filename("");
  EXPECT_EQ(Read("S", "K", "dflt"), "dflt");
  EXPECT_EQ(ini.ErrorDescription(), "No filename specified");
  ini.Value("assigned");
  EXPECT_EQ(ini.ErrorDescription(), "No filename specified");
  EXPECT_EQ(ini.CreateSection(), clsINI::kNoFilename);
  EXPECT_EQ(ini.DeleteSection(), clsINI::kNoFilename);
  EXPECT_EQ(ini.DeleteValueKey(), clsINI::kNoFilename);
  EXPECT_EQ(clsINI::kNoFilename, static_cast<int32_t>(0x80041389u));
  std::vector<std::string> names{"kept"}, keys{"kept"}, values;
  int32_t count = 5;
  EXPECT_EQ(ini.GetAllSectionNames(names, count), clsINI::kNoFilename);
  EXPECT_EQ(ini.ReadSection(keys, values, count), clsINI::kNoFilename);
  EXPECT_EQ(names, std::vector<std::string>{"kept"});
  EXPECT_EQ(keys, std::vector<std::string>{"kept"});
  EXPECT_EQ(count, 5);
}

TEST_F(ClsIniTest, SettingAPropertyTouchesNeitherTheFileNorTheError) {
  ini.Filename("");
  ini.Value("x");
  ini.Filename("C:\\Z5\\LIST.INI");
  ini.SectionKey("S");
  ini.ValueKey("K");
  ini.Default("D");
  EXPECT_EQ(ini.ErrorDescription(), "No filename specified");
  EXPECT_FALSE(test::HostExists(Host()));
}

TEST_F(ClsIniTest, WritesCreateTheFileSectionAndKey) {
  ini.SectionKey("Run 1");
  ini.ValueKey("Step 1");
  ini.Value("拒绝访问。\r\n");
  EXPECT_EQ(ini.ErrorDescription(), "");
  ini.ValueKey("Step 2");
  ini.Value("done");
  EXPECT_EQ(ctx.machine.Get().Ansi().ToUtf8(test::ReadText(Host())).Text,
            "[Run 1]\r\nStep 1=拒绝访问。\r\nStep 2=done\r\n");
  EXPECT_EQ(Read("run 1", "step 1", ""), "拒绝访问。");
  ini.ValueKey("Step 1");
  EXPECT_EQ(ini.DeleteValueKey(), 0);
  EXPECT_EQ(Read("Run 1", "Step 1", "gone"), "gone");
}

TEST_F(ClsIniTest, SectionMethods) {
  test::WriteText(Host(), "[A]\r\nk=1\r\nj=2\r\n[B]\r\na=b=c\r\nno equals\r\n");
  std::vector<std::string> names;
  int32_t count = 0;
  EXPECT_EQ(ini.GetAllSectionNames(names, count), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B"}));

  std::vector<std::string> keys, values;
  ini.SectionKey("b");
  EXPECT_EQ(ini.ReadSection(keys, values, count), 0);
  EXPECT_EQ(count, 1);  // the line without "=" holds no key
  EXPECT_EQ(keys, std::vector<std::string>{"a"});
  EXPECT_EQ(values, std::vector<std::string>{"b=c"});

  ini.SectionKey("A");
  EXPECT_EQ(ini.CreateSection(), 0);
  EXPECT_EQ(test::ReadText(Host()), "[A]\r\n[B]\r\na=b=c\r\nno equals\r\n");
  EXPECT_NE(ini.ReadSection(keys, values, count), 0);  // an empty section lists nothing
  EXPECT_EQ(count, 0);
  EXPECT_EQ(ini.DeleteSection(), 0);
  EXPECT_EQ(test::ReadText(Host()), "[B]\r\na=b=c\r\nno equals\r\n");
  ini.SectionKey("C");
  EXPECT_EQ(ini.CreateSection(), 0);
  EXPECT_EQ(test::ReadText(Host()), "[B]\r\na=b=c\r\nno equals\r\n[C]\r\n");
  EXPECT_EQ(ini.DeleteSection(), 0);
  EXPECT_EQ(ini.DeleteSection(), 0);  // deleting what is missing succeeds
}

TEST_F(ClsIniTest, AFileWithoutSectionsListsNone) {
  test::WriteText(Host(), "; only a comment\r\n");
  std::vector<std::string> names;
  int32_t count = 3;
  EXPECT_EQ(ini.GetAllSectionNames(names, count), clsINI::kUnknownError);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(ini.ErrorDescription(), "An unknown error has occured");
}

}  // namespace
}  // namespace z5
