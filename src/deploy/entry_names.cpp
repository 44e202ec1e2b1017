/*
 * Implements the checks that entries' file names, package names and folders must pass before
 * anything is written.
 */
#include "deploy/entry_names.h"

#include "platform/windows_path.h"

namespace z5 {

bool IsPlainName(std::string_view name) {
  if (name.find_first_of("\\/:") != std::string_view::npos) return false;
  return name.find_first_not_of(". ") != std::string_view::npos;
}

bool IsFullPath(std::string_view path) {
  return !path.empty() && ParseWindowsPath(path).kind != WindowsPath::Kind::kRelative;
}

}  // namespace z5
