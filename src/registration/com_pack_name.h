// Which component package a component file belongs to, from the middleware's package list
// "VOZIDUVAZI.REV": section "Packages" names the packages (Package1, Package2, ...), and each
// package's own section names its files (File1, File2, ...). Numbers may have gaps of up to nine.
#pragma once

#include <string>

#include "platform/machine.h"
#include "platform/profile_store.h"

namespace z5 {

inline constexpr const char* kComPackageListName = "VOZIDUVAZI.REV";

// The name of the first package, in the order of its number, whose section lists `fileName`
// (compared with the listed name upper-cased, so the caller passes the name in upper case); ""
// when none does, when the list is missing, and when `middlewareFolder` is not a full path (no
// list is looked for below the current folder).
std::string GetComPackName(const Machine& machine, ProfileStore& profiles,
                           const std::string& middlewareFolder, const std::string& fileName);

}  // namespace z5
