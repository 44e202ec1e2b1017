// Windows: what the machine, the registry and the tests' clean-up know of a machine folder of its
// own (Machine::OpenFolder): where its files are and which registry key holds its
// HKEY_LOCAL_MACHINE.
#pragma once

#include <string>

namespace z5 {

// True when `path` is the machine folder `root` or lies below it (names matched without regard
// to case, "\" as the separator).
bool IsInMachineFolder(const std::string& path, const std::string& root);

// The key below HKEY_CURRENT_USER that holds the HKEY_LOCAL_MACHINE of every machine folder, one
// sub-key each.
inline constexpr wchar_t kMachineFolderHives[] = L"Software\\Z5PAV\\MachineFolders";

// The name of the sub-key of kMachineFolderHives that holds the machine folder's HKLM: its
// folder, with "/" for "\" (a key name cannot hold "\"), upper-cased.
std::wstring MachineFolderHiveName(const std::string& root);

}  // namespace z5
