// What the account-set services keep in a fresh machine: the folder of the shared-properties
// store, writable by every user; and, for a demo machine, a login profile (user DEMO on the
// account set C:\Z5\ACCT\DEMO.DB, language CHS, edition QRA) with that account set created.
#pragma once

#include <string>

#include "platform/error.h"
#include "platform/machine.h"

namespace z5 {

inline constexpr const char* kDemoAccountSet = "C:\\Z5\\ACCT\\DEMO.DB";

Status InitAccountServices(const Machine& machine, bool demo);

}  // namespace z5
