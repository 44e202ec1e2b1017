// Reads the messages of a gettext catalog source (.po or .pot), for tests of the translations.
#pragma once

#include <string>
#include <vector>

namespace z5::test {

struct PoMessage {
  std::string msgid;
  std::string msgstr;
  bool fuzzy = false;
};

// The messages of the file, in order, without the header (the empty msgid) and without obsolete
// ("#~") entries. Throws std::runtime_error when the file cannot be read.
std::vector<PoMessage> ReadPoFile(const std::string& path);

}  // namespace z5::test
