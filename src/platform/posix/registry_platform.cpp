// Linux: the system's message texts for the status codes that the registry services return,
// and environment references expanded from the process environment.
#include "platform/registry_platform.h"

#include <unistd.h>

#include <cstdlib>
#include <map>

#include "platform/text.h"

// Declared for FindVariable's scan, which getenv alone cannot do without regard to case.
extern char** environ;

namespace z5 {

namespace {

// Serves both as a key of the table and as the error left when a code has no text.
constexpr int32_t kMessageNotFound = 317;
constexpr int32_t kInvalidParameter = 87;

// The platform's texts, as its message table gives them (English system language).
const std::map<int32_t, std::string>& MessageTable() {
  // A function-local static built once on first use; each text keeps the trailing CR LF that the
  // caller receives.
  static const std::map<int32_t, std::string> table = {
      {0, "The operation completed successfully.\r\n"},
      {1, "Incorrect function.\r\n"},
      {2, "The system cannot find the file specified.\r\n"},
      {3, "The system cannot find the path specified.\r\n"},
      {5, "Access is denied.\r\n"},
      {6, "The handle is invalid.\r\n"},
      {8, "Not enough memory resources are available to process this command.\r\n"},
      {13, "The data is invalid.\r\n"},
      {32, "The process cannot access the file because it is being used by another process.\r\n"},
      {53, "The network path was not found.\r\n"},
      {80, "The file exists.\r\n"},
      {87, "The parameter is incorrect.\r\n"},
      {112, "There is not enough space on the disk.\r\n"},
      {122, "The data area passed to a system call is too small.\r\n"},
      {123, "The filename, directory name, or volume label syntax is incorrect.\r\n"},
      {145, "The directory is not empty.\r\n"},
      {161, "The specified path is invalid.\r\n"},
      {183, "Cannot create a file when that file already exists.\r\n"},
      {223, "The file size exceeds the limit allowed and cannot be saved.\r\n"},
      {234, "More data is available.\r\n"},
      {259, "No more data is available.\r\n"},
      {kMessageNotFound,
       "The system cannot find message text for message number 0x%1 in the message file for "
       "%2.\r\n"},
      {1009, "The configuration registry database is corrupt.\r\n"},
      {1010, "The configuration registry key is invalid.\r\n"},
      {1011, "The configuration registry key could not be opened.\r\n"},
      {1012, "The configuration registry key could not be read.\r\n"},
      {1013, "The configuration registry key could not be written.\r\n"},
      {1015,
       "The registry is corrupted. The structure of one of the files containing registry "
       "data is corrupted, or the system's memory image of the file is corrupted, or the "
       "file could not be recovered because the alternate copy or log was absent or "
       "corrupted.\r\n"},
      {1018,
       "Illegal operation attempted on a registry key that has been marked for "
       "deletion.\r\n"},
      {1117, "The request could not be performed because of an I/O device error.\r\n"},
  };
  return table;
}

// The value of an environment variable, the exact name first, then without regard to case.
const char* FindVariable(const std::string& name) {
  // An exact match wins. Otherwise the first entry in environment order whose name matches without
  // regard to case is used, so "path" finds PATH. Entries without "=" are skipped, and the result
  // points into the environment itself.
  if (const char* v = std::getenv(name.c_str())) return v;
  for (char** e = environ; e && *e; ++e) {
    std::string_view entry(*e);
    size_t eq = entry.find('=');
    if (eq != std::string_view::npos && EqualsNoCase(entry.substr(0, eq), name)) return *e + eq + 1;
  }
  return nullptr;
}

}  // namespace

// On failure, text is left as it was and lastError says why: kMessageNotFound for an unknown code,
// or kInvalidParameter for a text with insertion points, such as kMessageNotFound's own.
bool FormatSystemMessage(int32_t code, std::string& text, int32_t& lastError) {
  auto it = MessageTable().find(code);
  if (it == MessageTable().end()) {
    lastError = kMessageNotFound;
    return false;
  }
  // Without arguments a text with insertion points cannot be formatted.
  for (size_t pos = it->second.find('%'); pos != std::string::npos;
       pos = it->second.find('%', pos + 1)) {
    char next = pos + 1 < it->second.size() ? it->second[pos + 1] : '\0';
    // Only "%" followed by a digit 1 to 9 is an insertion point; any other "%" is plain text.
    if (next >= '1' && next <= '9') {
      lastError = kInvalidParameter;
      return false;
    }
  }
  text = it->second;
  return true;
}

std::string ExpandEnvironmentStrings(std::string_view text) {
  std::string out;
  size_t pos = 0;
  // Traced on "a%x%HOME%b" with x unset and HOME=/h: "a" and "%x" are copied as text, the "%"
  // after x then opens %HOME%, and the result is "a%x/hb".
  while (pos < text.size()) {
    size_t open = text.find('%', pos);
    if (open == std::string_view::npos) break;
    size_t close = text.find('%', open + 1);
    if (close == std::string_view::npos) break;
    out.append(text.substr(pos, open - pos));
    std::string name(text.substr(open + 1, close - open - 1));
    // An empty name, as in "%%", is never looked up and is kept as text.
    const char* value = name.empty() ? nullptr : FindVariable(name);
    if (value) {
      out += value;
      pos = close + 1;
    } else {
      // Not a variable: keep the text and let the closing "%" start the next reference.
      out.append(text.substr(open, close - open));
      pos = close;
    }
  }
  // Copies whatever follows the last reference, including a "%" that has no partner.
  out.append(text.substr(pos));
  return out;
}

}  // namespace z5
