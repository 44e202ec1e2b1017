// The account set: the database that the login properties string names in its entry "Database",
// a SQLite file on the machine ("Database=sqlite:C:\Z5\ACCT\DEMO.DB", a Windows path through
// the machine's drive map), a PostgreSQL database ("Database=postgresql:host=127.0.0.1 port=5432
// dbname=z5", a libpq connection string) or a database reached through ODBC
// ("Database=odbc:Driver={...};Server=...;Database=...", an ODBC connection string, which takes
// the rest of the properties string: its own ";" separate its own entries).
// Components that keep records in the account set open it here; docs/account-set.md lists its
// tables.
#pragma once

#include <memory>
#include <string>

#include "components/database.h"
#include "platform/machine.h"

namespace z5 {

// How the account set is reached.
enum class AccountSetKind { kSqlite, kPostgres, kOdbc };

struct AccountSetLocation {
  AccountSetKind kind = AccountSetKind::kSqlite;
  // The Windows path of the SQLite file, or the PostgreSQL or ODBC connection string.
  std::string target;
};

// The value of one entry of a login properties string ("key=value;key=value"): the key matched as
// a whole and without regard to case, the value as written. Empty when there is no such entry.
std::string LoginPropsEntry(const std::string& propsString, const std::string& key);

// Reads the "Database" entry; throws Z5Error (kDatabaseError) when it is missing or names none of
// "sqlite:", "postgresql:" and "odbc:".
AccountSetLocation ParseAccountSet(const std::string& propsString);

// Opens the account set that the properties string names. A SQLite account set must exist unless
// `access` is kCreate (then its folder must exist); a PostgreSQL or ODBC database must exist.
std::unique_ptr<Database> OpenAccountSet(const std::string& propsString, const Machine& machine,
                                         DatabaseAccess access = DatabaseAccess::kReadWrite);
std::unique_ptr<Database> OpenAccountSet(const AccountSetLocation& location, const Machine& machine,
                                         DatabaseAccess access);

}  // namespace z5
