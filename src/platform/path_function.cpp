/*
 * String helpers on backslash-separated path text, none of which touches the file system. JoinPath
 * builds on AddBackslash, and the rest trim one closing separator, take the last component or cut
 * at the first NUL.
 */
#include "platform/path_function.h"

namespace z5 {

std::string AddBackslash(std::string_view path) {
  std::string out(path);
  if (!out.empty() && out.back() != '\\') out.push_back('\\');
  return out;
}

std::string JoinPath(std::string_view folder, std::string_view name) {
  return AddBackslash(folder) + std::string(name);
}

std::string RemoveBackslash(std::string_view path) {
  if (!path.empty() && path.back() == '\\') path.remove_suffix(1);
  return std::string(path);
}

std::string GetFileName(std::string_view path) {
  size_t pos = path.rfind('\\');
  if (pos == std::string_view::npos) return std::string(path);
  return std::string(path.substr(pos + 1));
}

std::string TrimNull(std::string_view text) {
  size_t pos = text.find('\0');
  // With no NUL the whole text comes back; "ab\0cd" gives "ab".
  return std::string(pos == std::string_view::npos ? text : text.substr(0, pos));
}

}  // namespace z5
