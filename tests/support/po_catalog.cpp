/*
 * Parses gettext catalog text line by line into PoMessage entries. A msgid line starts an entry,
 * and a msgstr line switches the field that later quoted continuation lines append to. An entry
 * ends at a blank line, an obsolete "#~" line, the next msgid, or a flags line after its msgstr.
 * Finished entries with an empty msgid (the header) are dropped.
 */
#include "support/po_catalog.h"

#include <stdexcept>

#include "support/temp_dir.h"

namespace z5::test {

namespace {

// The text of a quoted po string ("..."), escapes resolved.
std::string Unquote(const std::string& quoted) {
  size_t open = quoted.find('"');
  size_t close = quoted.rfind('"');
  std::string out;
  // Takes the text between the first and last quote. \n, \t and \r become control characters, and
  // any other escaped character stands for itself, so "a\"b" gives a"b.
  for (size_t i = open + 1; i < close; ++i) {
    char c = quoted[i];
    if (c == '\\' && i + 1 < close) {
      char e = quoted[++i];
      out += e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::vector<PoMessage> ReadPoFile(const std::string& path) {
  if (!HostExists(path)) throw std::runtime_error("no catalog at " + path);
  std::vector<PoMessage> messages;
  PoMessage current;
  std::string* field = nullptr;
  bool started = false;
  auto finish = [&] {
    if (started && !current.msgid.empty()) messages.push_back(current);
    current = {};
    field = nullptr;
    started = false;
  };
  std::string text = ReadText(path);
  size_t pos = 0;
  // The "<=" bound also reads a last line that has no newline. After a final newline, one empty
  // line is read, which simply finishes again.
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    if (line.rfind("#,", 0) == 0) {
      // A flags line that follows a msgstr belongs to the next entry, so the current entry is
      // finished first. A fuzzy flag then marks the entry that starts next.
      if (started && field == &current.msgstr) finish();
      if (line.find("fuzzy") != std::string::npos) current.fuzzy = true;
    } else if (line.rfind("msgid ", 0) == 0) {
      if (started) finish();
      started = true;
      current.msgid = Unquote(line);
      field = &current.msgid;
    } else if (line.rfind("msgstr ", 0) == 0) {
      current.msgstr = Unquote(line);
      field = &current.msgstr;
    } else if (!line.empty() && line[0] == '"' && field) {
      *field += Unquote(line);
    } else if (line.empty() || line.rfind("#~", 0) == 0) {
      if (started) finish();
    }
  }
  finish();
  return messages;
}

}  // namespace z5::test
