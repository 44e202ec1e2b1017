// Creating an account set: every table that the installer's components keep in it (the package
// records, the published metadata and console functions, the statement-batch history), made at
// once, in a new SQLite file or in an existing PostgreSQL database. A database that already holds
// tables of its own is somebody else's and is left alone unless the caller allows it.
#pragma once

#include <string>
#include <vector>

#include "components/account_set.h"
#include "components/database.h"
#include "platform/machine.h"

namespace z5 {

// The names of the account set's tables, in the order they are described in docs/account-set.md.
const std::vector<std::string>& AccountSetTables();

// Every table of `db`, sorted (the database's own bookkeeping tables left out).
std::vector<std::string> TableNames(Database& db);

// The tables of `db` that are not ours, sorted (the database's own bookkeeping tables left out).
std::vector<std::string> ForeignTables(Database& db);

struct AccountSetCreation {
  std::string name;                  // the database as messages name it
  std::vector<std::string> created;  // our tables that were missing and are there now
  std::vector<std::string> foreign;  // tables of others that were there (allowed)
};

// Creates the account set at `location`: a SQLite file (and its folder) when it is missing, or the
// tables in an existing PostgreSQL database; then every missing table of ours. Throws Z5Error
// (kDatabaseError) when the database cannot be opened or created, and, unless `allowForeign`,
// when it holds tables that are not ours, naming them (nothing is created then).
AccountSetCreation CreateAccountSet(const AccountSetLocation& location, const Machine& machine,
                                    bool allowForeign);

}  // namespace z5
