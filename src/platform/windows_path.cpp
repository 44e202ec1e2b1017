/*
 * Turns Windows path text into a kind, an optional drive letter and a list of normalised
 * components, and rebuilds text from them. ParseWindowsPath decides the kind from the prefix,
 * rejects network paths, and cleans each component. It stops at the first component with a refused
 * character. Text joins the parts again with the separator that fits the kind.
 */
#include "platform/windows_path.h"

#include "platform/text.h"

namespace z5 {

namespace {

// Only ASCII letters count as drive letters.
bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Backslash is absent from this list because components have already been split at it.
bool BadNameChar(unsigned char c) {
  if (c < 0x20) return true;
  switch (c) {
    case '/':
    case '<':
    case '>':
    case ':':
    case '"':
    case '|':
    case '?':
    case '*':
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string WindowsPath::Text() const {
  std::string out;
  switch (kind) {
    case Kind::kDriveAbsolute:
      // A drive-absolute path is rebuilt as the drive root followed by the parts, for example
      // "C:\A\B".
      out = std::string(1, drive) + ":\\";
      break;
    case Kind::kRooted:
      out = "\\";
      break;
    case Kind::kHostAbsolute: {
      out = "/";
      for (size_t i = 0; i < parts.size(); ++i) out += (i ? "/" : "") + parts[i];
      // Host paths return early so that they keep "/" separators; every other kind falls through
      // to the backslash join.
      return out;
    }
    default:
      break;
  }
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? "\\" : "") + parts[i];
  return out;
}

WindowsPath ParseWindowsPath(std::string_view path) {
  WindowsPath result;
  // A host path only has its empty components dropped: "." and ".." are kept, and no characters
  // are checked.
  if (!path.empty() && path[0] == '/') {
    result.kind = WindowsPath::Kind::kHostAbsolute;
    for (auto& part : Split(path.substr(1), '/'))
      if (!part.empty()) result.parts.push_back(part);
    return result;
  }
  std::string_view rest = path;
  // This check must come before the rooted case, or "\\srv\share" would be taken as a rooted path.
  if (StartsWith(path, "\\\\")) {
    result.kind = WindowsPath::Kind::kUnc;
    result.problem = "network paths are not supported";
    return result;
  }
  if (path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == ':') {
    result.kind = WindowsPath::Kind::kDriveAbsolute;
    // "c:a" gives drive 'C' with rest "a", which is then taken from the drive's root.
    result.drive = UCase(path.substr(0, 1))[0];
    rest = path.substr(2);
  } else if (!path.empty() && path[0] == '\\') {
    result.kind = WindowsPath::Kind::kRooted;
  } else {
    result.kind = WindowsPath::Kind::kRelative;
  }
  for (std::string part : Split(rest, '\\')) {
    if (part == "." || part.empty()) continue;
    if (part == "..") {
      // ".." never climbs out of the parts, even for relative paths, so "a\..\..\b" gives just
      // ["b"].
      if (!result.parts.empty()) result.parts.pop_back();
      continue;
    }
    while (!part.empty() && (part.back() == '.' || part.back() == ' ')) part.pop_back();
    if (part.empty()) continue;
    for (unsigned char c : part) {
      // The first refused character makes the whole path invalid, keeping the parts gathered so
      // far.
      if (BadNameChar(c)) {
        result.kind = WindowsPath::Kind::kInvalid;
        result.problem = "the name \"" + part + "\" holds a character that is not allowed in names";
        return result;
      }
    }
    result.parts.push_back(part);
  }
  return result;
}

}  // namespace z5
