// clsSavePack with the built-in package components on real account sets: SQLite files and, where
// the test server runs, PostgreSQL.
#include <gtest/gtest.h>

#include <random>

#include "components/account_service_components.h"
#include "components/package_records.h"
#include "services/save_pack.h"
#include "services/session_fakes.h"
#include "support/account_set.h"
#include "support/fakes.h"

namespace z5::test {
namespace {

// A run with the built-in components, its texts through MMTS, logged in with the given
// properties.
struct Recording {
  // Sets the context's error record as MMTS's, so texts looked up while a failure is reported
  // cannot replace the pending error.
  Recording() {
    AddAccountServiceComponents(t.factory, t.machine.Get(), t.ui);
    t.factory.SetLookup([](const std::string& progId) { return progId; });
    mmts.UseErrorRecord(ctx.Err);
  }
  // Delegates to the default constructor, then logs in with the given properties.
  explicit Recording(const std::string& propsString) : Recording() { LogIn(propsString); }

  void LogIn(const std::string& propsString) {
    login->propsString = propsString;
    EXPECT_EQ(mmts.LoginMiddleware("QRA"), -1);
  }

  // A file on the machine with that content; its Windows path.
  std::string File(const std::string& name, const std::string& content) {
    // Returns the Windows path that the code under test is given, while the content is written to
    // the same file under the machine's drive_c folder.
    std::string path = "C:\\PKG\\" + name;
    WriteText(t.machine.Root() + "/drive_c/PKG/" + name, content);
    return path;
  }

  // Builds the record that SaveFile reads. FilePath names the file on the machine, and the other
  // fields become the row's columns.
  std::shared_ptr<Collection> FileRecord(int32_t packageId, const std::string& path,
                                         const std::string& name) {
    auto record = std::make_shared<Collection>();
    record->Set("FPackID", packageId);
    record->Set("FFileName", name);
    record->Set("FTargetPath", "%VXMIDDLEWARE%\\BIN\\");
    record->Set("FSetupType", "COM");
    record->Set("FCOMPackName", "Z5 Server");
    record->Set("FilePath", path);
    return record;
  }

  // Saves with a new clsSavePack each time, then reads the id back by name through GetPackID.
  int32_t SavedPackage(const std::string& name, const std::string& version) {
    Collection pack;
    pack.Set("PackName", name);
    pack.Set("Version", version);
    clsSavePack saver(ctx, mmts);
    EXPECT_TRUE(saver.SavePack(pack));
    return saver.GetPackID(name);
  }

  TestContext t;
  FakeSessionComponents session{t.factory};
  std::shared_ptr<FakeLogin>& login = session.login;
  MMTS mmts{t.factory, t.ui};
  // Members are built in declaration order: t, then session, then mmts, then ctx. So mmts and ctx
  // refer to members that already exist.
  Context ctx{t.machine.Get(), t.factory, t.registry, t.ui,     mmts,
              t.steps,         t.trace,   t.profiles, "Z:\\app"};
};

class SavePackTest : public ::testing::TestWithParam<TestDatabase> {
 protected:
  void SetUp() override {
    // Skips the case when this kind of account set is not available here, such as a PostgreSQL
    // server that is not running.
    Z5_SKIP_WITHOUT_ACCOUNT_SET(GetParam());
    run = std::make_unique<Recording>();
    accountSet = std::make_unique<TestAccountSet>(GetParam(), run->t.machine.Get());
    // Language CHS keeps the result lines in the catalog's base text, which the prefix checks
    // compare against.
    run->LogIn("Language=CHS;" + accountSet->PropsEntry());
  }

  std::unique_ptr<Database> Db() { return accountSet->Open(); }

  std::unique_ptr<Recording> run;
  std::unique_ptr<TestAccountSet> accountSet;
};

TEST_P(SavePackTest, APackageKeepsItsIdWhenItIsSavedAgain) {
  int32_t id = run->SavedPackage("DEMO", "1.0");
  EXPECT_GT(id, 0);
  // Saving an existing name keeps its id and updates the version, while a new name gets another
  // id.
  EXPECT_EQ(run->SavedPackage("DEMO", "1.1"), id);
  EXPECT_NE(run->SavedPackage("OTHER", "1.0"), id);

  auto db = Db();
  // Saved for the first time, both are pending: readers list a package once its run completes it.
  EXPECT_TRUE(PackageRecords(*db).Packages().empty());
  clsSavePack saver(run->ctx, run->mmts);
  EXPECT_TRUE(saver.CompletePack(id));
  EXPECT_EQ(run->SavedPackage("DEMO", "1.2"), id);  // and it stays listed when saved again
  std::vector<PackageRow> packages = PackageRecords(*db).Packages();
  ASSERT_EQ(packages.size(), 1u);
  EXPECT_EQ(packages[0].id, id);
  EXPECT_EQ(packages[0].name, "DEMO");
  EXPECT_EQ(packages[0].version, "1.2");
  // savedAt must be a timestamp of exactly 19 characters.
  EXPECT_EQ(packages[0].savedAt.size(), 19u) << packages[0].savedAt;
  // No step lines were written, because every call succeeded.
  EXPECT_TRUE(run->t.steps.steps.empty());
  EXPECT_EQ(run->t.trace.calls[0], "start Z5PAVInstall.clsSavePack.SavePack");
  // Each traced call adds a "start" line and an "end <n> <flag>" line, where n counts calls and
  // the flag is 0 on success and 1 on failure.
  EXPECT_EQ(run->t.trace.calls[1], "end 1 0");
  EXPECT_EQ(run->t.trace.calls[2], "start Z5PAVInstall.clsSavePack.GetPackID");
  EXPECT_EQ(run->t.trace.calls[3], "end 2 0");

  // A package that is not recorded cannot be completed.
  EXPECT_FALSE(saver.CompletePack(id + 1000));
  ASSERT_EQ(run->t.steps.ResultLines().size(), 1u);
  // rfind(text, 0) == 0 checks only that the line starts with the text, so the rest of the message
  // is free.
  EXPECT_EQ(run->t.steps.ResultLines()[0].rfind(
                "保存部署包信息到账套时出现错误: there is no package with id " +
                    std::to_string(id + 1000),
                0),
            0u)
      << run->t.steps.ResultLines()[0];
}

TEST_P(SavePackTest, AFileIsRecordedWithExactlyItsBytes) {
  std::string content;
  // All 256 byte values, then 200000 bytes from a fixed seed, so the content repeats from run to
  // run and holds zero bytes and high bytes that a text path would damage.
  for (int i = 0; i < 256; ++i) content += static_cast<char>(i);
  std::mt19937 random(7);
  for (int i = 0; i < 200000; ++i) content += static_cast<char>(random());
  int32_t id = run->SavedPackage("DEMO", "1.0");
  auto record = run->FileRecord(id, run->File("A.DLL", content), "A.DLL");

  clsSavePack saver(run->ctx, run->mmts);
  ASSERT_TRUE(saver.SaveFile(*record));
  const Bytes expected(content.begin(), content.end());
  EXPECT_EQ(record->Get("FData"), Variant(expected));
  EXPECT_TRUE(record->Get("FFileDateTime").Holds<DateTime>());
  // The last trace line ends the last call. Its counter is half the number of trace lines, because
  // each call adds two, and its flag is 0.
  EXPECT_EQ(run->t.trace.calls.back(),
            "end " + std::to_string(run->t.trace.calls.size() / 2) + " 0");

  auto db = Db();
  PackageRecords records(*db);
  // The stored content must equal every byte of the file, and contentSize must equal its length.
  EXPECT_EQ(records.FileContent(id, "A.DLL"), std::optional<Variant>(expected));
  std::vector<FileRow> files = records.Files(id);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].targetPath, "%VXMIDDLEWARE%\\BIN\\");
  EXPECT_EQ(files[0].setupType, "COM");
  EXPECT_EQ(files[0].comPackageName, "Z5 Server");
  EXPECT_EQ(files[0].contentSize, static_cast<int64_t>(content.size()));
  // The row's time is the text of the date that SaveFile put on the record.
  EXPECT_EQ(files[0].recordedAt, record->Get("FFileDateTime").ToText());
}

// Empty, missing and folder paths all put the int16 0 in FData and NULL in the database, yet each
// one still gets a row.
TEST_P(SavePackTest, EmptyAndUnreadableFilesAreRecordedWithTheNumberZero) {
  int32_t id = run->SavedPackage("DEMO", "1.0");
  auto empty = run->FileRecord(id, run->File("EMPTY.TXT", ""), "EMPTY.TXT");
  auto missing = run->FileRecord(id, "C:\\PKG\\MISSING.DLL", "MISSING.DLL");
  auto folder = run->FileRecord(id, "C:\\PKG", "PKG");
  clsSavePack saver(run->ctx, run->mmts);
  for (auto* record : {empty.get(), missing.get(), folder.get()}) {
    EXPECT_TRUE(saver.SaveFile(*record));
    EXPECT_TRUE(record->Get("FData").Holds<int16_t>());
    EXPECT_EQ(record->Get("FData"), Variant(int16_t{0}));
  }
  auto db = Db();
  PackageRecords records(*db);
  EXPECT_EQ(records.Files(id).size(), 3u);
  EXPECT_EQ(records.FileContent(id, "EMPTY.TXT"), std::optional<Variant>(Null()));
  EXPECT_EQ(records.FileContent(id, "MISSING.DLL"), std::optional<Variant>(Null()));
}

TEST_P(SavePackTest, SavingTheSameFileAgainReplacesItsContentAndRow) {
  int32_t id = run->SavedPackage("DEMO", "1.0");
  std::string path = run->File("A.DLL", "first");
  auto record = run->FileRecord(id, path, "A.DLL");
  clsSavePack saver(run->ctx, run->mmts);
  ASSERT_TRUE(saver.SaveFile(*record));
  // Dates the record back, so the next save must overwrite it; a year after 2001 shows that it
  // did.
  record->Set("FFileDateTime", DateTime{2001, 1, 1, 0, 0, 0});
  run->File("A.DLL", "second version");
  record->Set("FTargetPath", "%APP%\\");
  // A second save under the same name replaces the content and the target path instead of adding a
  // row.
  ASSERT_TRUE(saver.SaveFile(*record));
  EXPECT_EQ(record->Get("FData").ToText(), "second version");
  EXPECT_GT(record->Get("FFileDateTime").Get<DateTime>().Year, 2001);

  auto db = Db();
  PackageRecords records(*db);
  std::vector<FileRow> files = records.Files(id);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].targetPath, "%APP%\\");
  EXPECT_EQ(records.FileContent(id, "A.DLL")->ToText(), "second version");
}

TEST_P(SavePackTest, AFileOfAPackageThatIsNotRecordedIsRefused) {
  run->SavedPackage("DEMO", "1.0");
  // Clears the trace, so back() below is the end line of this call.
  run->t.trace.calls.clear();
  auto record = run->FileRecord(-1, run->File("A.DLL", "x"), "A.DLL");
  clsSavePack saver(run->ctx, run->mmts);
  EXPECT_FALSE(saver.SaveFile(*record));
  ASSERT_EQ(run->t.steps.steps.size(), 1u);
  // The step's second member is true for an error line.
  EXPECT_TRUE(run->t.steps.steps[0].second);
  EXPECT_EQ(run->t.steps.steps[0].first.rfind(
                "保存文件到账套时出现错误: there is no package with id -1 in the account set", 0),
            0u)
      << run->t.steps.steps[0].first;
  // The last two characters are " 1", the failure flag of the end line.
  EXPECT_EQ(run->t.trace.calls.back().substr(run->t.trace.calls.back().size() - 2), " 1");
  auto db = Db();
  // The refused file leaves no row under id -1.
  EXPECT_TRUE(PackageRecords(*db).Files(-1).empty());
}

// One instance of each test for every database in TestDatabases, named by TestDatabaseName.
INSTANTIATE_TEST_SUITE_P(AccountSets, SavePackTest, ::testing::ValuesIn(TestDatabases()),
                         TestDatabaseName);

// Failures that do not depend on the kind of account set.
TEST(SavePackFailureTest, AMissingComponentGivesTheListedLineAndKeepsThePendingError) {
  Recording run("Database=sqlite:C:\\ACCT\\A.DB");
  // Both package components are missing, so each call fails when it tries to create one.
  ComponentFactory::Override update(run.t.factory, "Z5MPAVInstall.clsPackUpdate", nullptr);
  ComponentFactory::Override info(run.t.factory, "Z5MPAVInstall.clsPackInfo", nullptr);
  const ErrRecord pending{76, "Z5PAVInstall.modMain", "Path not found", "", 0};
  run.ctx.Err = pending;
  Collection pack;
  pack.Set("PackName", "DEMO");
  clsSavePack saver(run.ctx, run.mmts);
  EXPECT_FALSE(saver.SavePack(pack));
  EXPECT_EQ(saver.GetPackID("DEMO"), 0);
  // Each failing call writes one error line: its base-language prefix, then the factory's message
  // naming the component.
  EXPECT_EQ(run.t.steps.steps,
            (std::vector<std::pair<std::string, bool>>{
                {"保存部署包信息到账套时出现错误: ActiveX component can't create object: "
                 "Z5MPAVInstall.clsPackUpdate (not registered on this machine)",
                 true},
                {"取部署包ID时出现错误: ActiveX component can't create object: "
                 "Z5MPAVInstall.clsPackInfo (not registered on this machine)",
                 true}}));
  EXPECT_EQ(run.t.trace.calls,
            (std::vector<std::string>{"start Z5PAVInstall.clsSavePack.SavePack", "end 1 1",
                                      "start Z5PAVInstall.clsSavePack.GetPackID", "end 2 1"}));
  // The pending error set before the calls is still there after both failures.
  EXPECT_EQ(run.ctx.Err, pending);
}

TEST(SavePackFailureTest, TheLineIsInTheUsersLanguage) {
  Recording run("Database=sqlite:C:\\ACCT\\A.DB;Language=EN");
  ComponentFactory::Override update(run.t.factory, "Z5MPAVInstall.clsPackUpdate", nullptr);
  Collection pack;
  clsSavePack saver(run.ctx, run.mmts);
  // The pack has no fields, because only the language of the line matters here.
  EXPECT_FALSE(saver.SavePack(pack));
  ASSERT_EQ(run.t.steps.steps.size(), 1u);
  EXPECT_EQ(run.t.steps.steps[0].first,
            "Error while saving the package information to the account set: ActiveX component "
            "can't create object: Z5MPAVInstall.clsPackUpdate (not registered on this machine)");
}

TEST(SavePackFailureTest, AnAccountSetThatIsNotThereIsReportedAndNotCreated) {
  struct Case {
    const char* props;
    const char* says;
  } cases[] = {
      {"Database=sqlite:C:\\ACCT\\NOPE.DB", "C:\\ACCT\\NOPE.DB: the database file does not exist"},
      {"Language=CHS", "the login properties name no account set"},
      {"Database=oracle:X", "is none of"},
      {"Database=postgresql:host=127.0.0.1 port=1 connect_timeout=2", "PostgreSQL: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.props);
    // A new Recording for each case, so each case has its own machine, steps and trace.
    Recording run(c.props);
    Collection pack;
    pack.Set("PackName", "DEMO");
    clsSavePack saver(run.ctx, run.mmts);
    EXPECT_FALSE(saver.SavePack(pack));
    EXPECT_EQ(saver.GetPackID("DEMO"), 0);
    // SavePack and GetPackID each report one line.
    ASSERT_EQ(run.t.steps.steps.size(), 2u);
    EXPECT_NE(run.t.steps.steps[0].first.find(c.says), std::string::npos)
        << run.t.steps.steps[0].first;
    // Trying to open the account set must not create the missing SQLite file.
    EXPECT_FALSE(HostExists(run.t.machine.Host("C:\\ACCT\\NOPE.DB")));
  }
}

TEST(SavePackFailureTest, AnUnknownPackageHasNoId) {
  Recording run;
  TestAccountSet accountSet(DatabaseKind::kSqlite, run.t.machine.Get());
  run.LogIn(accountSet.PropsEntry());
  clsSavePack saver(run.ctx, run.mmts);
  // An unknown name gets 0, the same as a failed lookup, along with one error line.
  EXPECT_EQ(saver.GetPackID("NOPE"), 0);
  ASSERT_EQ(run.t.steps.steps.size(), 1u);
  EXPECT_EQ(
      run.t.steps.steps[0].first.rfind("取部署包ID时出现错误: there is no package \"NOPE\"", 0),
      0u);
}

}  // namespace
}  // namespace z5::test
