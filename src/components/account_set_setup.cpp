/*
 * Creates an account set: it makes the SQLite file's folder, opens the database with create access
 * and refuses databases that hold tables of others. It then builds the stores whose constructors
 * make the missing tables. TableNames and ForeignTables list tables through the database kind's
 * own listing query. AccountSetTables is the fixed list of the six tables that count as ours.
 */
#include "components/account_set_setup.h"

#include <algorithm>
#include <filesystem>

#include "components/batch_history.h"
#include "components/package_records.h"
#include "components/publishing_store.h"

namespace z5 {

namespace {

// Joins names with ", ", for example {"a","b"} becomes "a, b"; an empty list gives "".
std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& n : names) text += (text.empty() ? "" : ", ") + n;
  return text;
}

}  // namespace

std::vector<std::string> TableNames(Database& db) {
  std::vector<std::string> names;
  // The listing SQL depends on the database kind; only the first column of each row, the table
  // name, is read.
  for (const Row& row : db.Query(TableListSql(db.Kind()))) names.push_back(row.at(0).ToText());
  return names;
}

const std::vector<std::string>& AccountSetTables() {
  static const std::vector<std::string> tables{
      PackageRecords::kPackageTable,    PackageRecords::kFileTable, PublishingStore::kMetadataTable,
      PublishingStore::kFunctionsTable, BatchHistory::kTable,       PackageRecords::kPendingTable};
  return tables;
}

std::vector<std::string> ForeignTables(Database& db) {
  std::vector<std::string> foreign;
  const std::vector<std::string>& ours = AccountSetTables();
  for (const std::string& name : TableNames(db))
    if (std::find(ours.begin(), ours.end(), name) == ours.end()) foreign.push_back(name);
  return foreign;
}

AccountSetCreation CreateAccountSet(const AccountSetLocation& location, const Machine& machine,
                                    bool allowForeign) {
  if (location.kind == AccountSetKind::kSqlite) {
    std::string host;
    if (Status s = machine.ToHost(location.target, host); !s)
      throw Z5Error(kDatabaseError, "AccountSet", s.Text);
    std::error_code ec;
    // The folder must exist before the open, because a SQLite open with kCreate needs its folder;
    // create_directories succeeds without change when the folder is already there.
    std::filesystem::create_directories(std::filesystem::path(host).parent_path(), ec);
    if (ec)
      throw Z5Error(kDatabaseError, "AccountSet",
                    "create the folder of " + location.target + ": " + ec.message());
  }
  std::unique_ptr<Database> db = OpenAccountSet(location, machine, DatabaseAccess::kCreate);
  AccountSetCreation result;
  result.name = db->Name();
  // Checked before any table is made, so a refusal leaves the database exactly as it was found.
  result.foreign = ForeignTables(*db);
  if (!result.foreign.empty() && !allowForeign)
    throw Z5Error(kDatabaseError, "AccountSet",
                  db->Name() + " holds tables that are not an account set's (" +
                      Joined(result.foreign) + "); nothing was created");
  // Taken before the stores are built, so it names the tables that were missing beforehand.
  std::vector<std::string> before;
  for (const std::string& table : AccountSetTables())
    if (!db->TableExists(table)) before.push_back(table);
  // The three stores are built only for what their constructors do and are not used afterwards;
  // BatchHistory's constructor, for one, creates its table when it is missing.
  PackageRecords records(*db);
  PublishingStore publishing(*db);
  BatchHistory history(*db);
  result.created = std::move(before);
  return result;
}

}  // namespace z5
