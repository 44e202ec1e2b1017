// What the account-set services keep in a fresh machine: the folder of the shared-properties
// store, writable by every user; and, for a machine with a product, a login profile whose account
// set is a new SQLite database with its tables (the demo machine: user DEMO on the account set
// C:\Z5\ACCT\DEMO.DB, language CHS, edition QRA).
#pragma once

#include <string>

#include "platform/error.h"
#include "platform/machine.h"

namespace z5 {

inline constexpr const char* kDemoAccountSet = "C:\\Z5\\ACCT\\DEMO.DB";

// The login of a machine with a product.
struct LoginSetup {
  std::string userName;
  std::string acctName;
  // The Windows path of the new SQLite account set.
  std::string accountSet;
  // The product's edition, the login properties string's "Z5Version".
  std::string edition;
};

// The login of a machine made for a product of `edition`: user ADMIN on the account set
// C:\Z5\ACCT\Z5.DB.
LoginSetup ProductLogin(const std::string& edition);

Status InitAccountServices(const Machine& machine, bool demo);
// Writes the login profile and creates its account set.
Status InitLogin(const Machine& machine, const LoginSetup& login);

}  // namespace z5
