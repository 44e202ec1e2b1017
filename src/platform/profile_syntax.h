// The line rules of profile files: how one line is read (section header, key line, comment,
// blank line, line without "="), how names are compared, how a value is read and how a value or
// name is made fit to be written. All on the bytes of a line in the file's code page; only names
// are converted to UTF-8, to compare them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/code_page.h"

namespace z5 {

enum class ProfileLineKind : uint8_t {
  kBlank,    // nothing but spaces and tabs
  kSection,  // "[name]": "[" first, a "]" later (the last one closes the name)
  kComment,  // ";" first; with an "=" it still names a key, which is found but never listed
  kEntry,    // "key=value"
  kText,     // anything else: no "=" in it
};

struct ProfileLineParts {
  ProfileLineKind kind = ProfileLineKind::kBlank;
  // kSection: the name between the brackets; kEntry and kComment with "=": the key;
  // kText: the whole line; all trimmed of spaces and tabs.
  std::string_view name;
  // kEntry and kComment with "=": the value trimmed of spaces and tabs, quotes kept. Points into
  // the line, so its position there is the value's place when it is replaced.
  std::string_view value;
  bool hasEquals = false;
};

// Splits one line (without its line end) in the code page `cp`. Only "]" may be the second byte
// of a double-byte character; it is looked for character by character.
ProfileLineParts SplitProfileLine(std::string_view line, const CodePage& cp);

// A name made comparable: trimmed of spaces and tabs, converted to UTF-8 when it is not plain
// ASCII, and upper-cased (every letter that has an upper case, not only ASCII).
std::string FoldStoredName(std::string_view raw, const CodePage& cp);
// The same for a name given in UTF-8.
std::string FoldName(std::string_view utf8);
// Whether a stored name equals a folded one (FoldName's result), without building the folded
// form of a plain ASCII name.
bool StoredNameEquals(std::string_view raw, std::string_view folded, const CodePage& cp);

// A stored value as a read returns it: one pair of matching quotes (" or ') around the whole
// trimmed value is removed; quotes that do not pair stay.
std::string_view UnquoteValue(std::string_view trimmed);

// A value as it is written: a closing line break is dropped and every other line break (CR LF,
// CR or LF) becomes one space, so that the value stays on its line.
std::string OneLineValue(std::string_view value);

// Whether a name, trimmed, can be written so that it reads back as the same name: no line
// breaks in either; a key must hold no "=" and must not look like a section header.
bool IsWritableSectionName(std::string_view name);
bool IsWritableKeyName(std::string_view name);

// Text up to, and without, the first NUL character: what a C string argument holds.
std::string_view UpToNul(std::string_view text);

}  // namespace z5
