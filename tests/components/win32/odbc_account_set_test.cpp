// An account set through ODBC in the Windows build. Under Wine, odbc32 hands the wide calls to the
// host's unixODBC, which loads the host's SQLite ODBC driver by its file: the test makes a SQLite
// account set in the host's /tmp, creates the tables and records a package with a file.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>

#include "components/account_set_setup.h"
#include "components/batch_history.h"
#include "components/package_records.h"
#include "components/publishing_store.h"

namespace z5 {
namespace {

constexpr const char* kHostDriver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";

TEST(OdbcAccountSet, RecordsAPackageInASqliteAccountSetThroughTheHostsDriver) {
  // Wine shows the host's root as drive Z:.
  if (!std::filesystem::exists(std::string("Z:") + kHostDriver))
    GTEST_SKIP() << "no host SQLite ODBC driver at " << kHostDriver
                 << " (the test runs under Wine with libsqliteodbc installed)";
  const std::string hostFile = "/tmp/z5_odbc_wine_" + std::to_string(GetCurrentProcessId()) + ".db";
  const std::filesystem::path windowsFile = std::filesystem::path("Z:" + hostFile);
  std::filesystem::remove(windowsFile);
  struct RemoveOnExit {
    std::filesystem::path file;
    ~RemoveOnExit() {
      std::error_code ec;
      std::filesystem::remove(file, ec);
    }
  } removeOnExit{windowsFile};

  AccountSetLocation at = ParseAccountSet(
      "Language=CHS;Database=odbc:Driver=" + std::string(kHostDriver) + ";Database=" + hostFile);
  ASSERT_EQ(at.kind, AccountSetKind::kOdbc);
  std::unique_ptr<Database> db = OpenOdbcDatabase(at.target, DatabaseAccess::kReadWrite);
  EXPECT_EQ(db->Kind(), DatabaseKind::kSqlite);
  EXPECT_NE(db->Name().find("through ODBC"), std::string::npos) << db->Name();

  PackageRecords records(*db);
  PublishingStore publishing(*db);
  BatchHistory history(*db);
  EXPECT_EQ(TableNames(*db).size(), AccountSetTables().size());

  const DateTime at1{2026, 12, 13, 2, 40, 5};
  int32_t id = records.SavePackage("财务包", "1.0", at1);
  EXPECT_EQ(records.SavePackage("财务包", "1.1", at1), id);
  Bytes content{0, 1, 2, 0xFF, 0xFE};
  records.SaveFile({id, "报表.DLL", "%VXMIDDLEWARE%\\BIN\\", "COM", "Z5 Server", content, at1});
  EXPECT_TRUE(records.Packages().empty());  // pending until the run completes it
  records.CompletePackage(id);

  std::vector<PackageRow> packages = records.Packages();
  ASSERT_EQ(packages.size(), 1u);
  EXPECT_EQ(packages[0].name, "财务包");
  EXPECT_EQ(packages[0].version, "1.1");
  EXPECT_EQ(packages[0].savedAt, "2026-12-13 02:40:05");
  std::vector<FileRow> files = records.Files(id);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].fileName, "报表.DLL");
  EXPECT_EQ(files[0].contentSize, 5);
  EXPECT_EQ(records.FileContent(id, "报表.DLL"), Variant(content));

  // A statement's own text crosses as UTF-16 too.
  db->Execute("CREATE TABLE notes (s TEXT)");
  db->Execute("INSERT INTO notes VALUES ('中文;GO')");
  EXPECT_EQ(db->Query("SELECT s FROM notes").at(0).at(0), Variant("中文;GO"));
}

}  // namespace
}  // namespace z5
