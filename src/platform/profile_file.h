// One profile file parsed in memory: its bytes exactly as on disk, a table of its lines, its
// sections and an index of its keys. It answers the reads of the profile services and works out
// each change as the bytes to append or the whole new content, so that every line the change does
// not touch (comments, blank lines, order, line ends, bytes that do not convert) stays as it was.
// No I/O here: ProfileStore reads and writes the file.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/code_page.h"
#include "platform/profile_key_index.h"
#include "platform/profile_syntax.h"

namespace z5 {

// What a change does to the file on disk.
struct ProfileChange {
  enum class Kind { kNone, kAppend, kRewrite };
  Kind kind = Kind::kNone;
  // kAppend: the bytes to add at the end; kRewrite: the whole new content.
  std::string bytes;
};

// The line of a new key as a profile file holds it: the key trimmed, "=", the value, the line end;
// names and value UTF-8, the line in `text`.
std::string ProfileKeyLine(const CodePage& text, std::string_view key, std::string_view value,
                           std::string_view lineEnd);

class ProfileFile {
 public:
  // The largest file that is read: the line table counts bytes in 32 bits, and a profile file
  // this large is a mistake, not a list.
  static constexpr size_t kMaxSize = size_t{256} << 20;

  // Parses `bytes` (at most kMaxSize) whose text is in `ansi`; a UTF-8 byte-order mark at the
  // start makes it UTF-8 instead. `ansi` must outlive the object.
  ProfileFile(std::string bytes, const CodePage& ansi);
  ProfileFile(const ProfileFile&) = delete;
  ProfileFile& operator=(const ProfileFile&) = delete;

  // A file with a NUL byte is not a profile file: nothing is read from it or written to it.
  bool HoldsNul() const { return holdsNul_; }
  // The code page of the text: the machine's, or UTF-8 after a byte-order mark.
  const CodePage& Text() const { return *text_; }
  const std::string& Bytes() const { return bytes_; }
  // The line end of the file's own lines, which new lines take.
  const std::string& LineEnd() const { return lineEnd_; }

  // Reads; names are UTF-8, trimmed of spaces and tabs and compared without regard to case.
  // The first of duplicate sections, and the first of duplicate keys in it, count.

  // The stored value of `key` (trimmed, one pair of enclosing quotes removed), as bytes in
  // Text(); nullopt when the section or key is missing.
  std::optional<std::string_view> Value(std::string_view section, std::string_view key) const;
  // The names of the sections, in file order, duplicates included (the unnamed part before the
  // first header and "[]" are not listed); bytes in Text().
  std::vector<std::string_view> SectionNames() const;
  // The lines of a section as "key=value" (both trimmed, quotes kept), lines without "=" as they
  // stand; blank lines and comments left out; bytes in Text(). nullopt when it is missing.
  std::optional<std::vector<std::string>> SectionLines(std::string_view section) const;

  // Changes; names and values are UTF-8 and must be fit to be written (see profile_syntax.h).
  // Each returns what to do on disk; the model stays as it is until Apply.

  // Replaces the value of the first `key` in place, or adds the key at the end of its section
  // (after its last line that is not blank), or adds the section with the key at the end of the
  // file. A value equal to the stored one changes nothing.
  ProfileChange SetValue(std::string_view section, std::string_view key, std::string_view value);
  // Removes the line of the first `key`; nothing when it is missing.
  ProfileChange DeleteKey(std::string_view section, std::string_view key);
  // Removes the section: its header and every line up to the next header.
  ProfileChange DeleteSection(std::string_view section);
  // Replaces the lines of the section (up to its last line that is not blank) by `lines`, or
  // adds the section with them at the end of the file. Empty `lines`: the header stays alone.
  ProfileChange SetSection(std::string_view section, const std::vector<std::string>& lines);

  // Takes a change that has reached the disk into the model.
  void Apply(ProfileChange change);

  // The file's parts in order, for a reader that keeps only their places (ProfileFileIndex):
  // first the part before the first header (`header` false), then each section from its header
  // line up to the next header. `name` is the name as written (bytes in Text()); the range is
  // [start, end) in Bytes().
  struct Part {
    std::string_view name;
    bool header = false;
    size_t start = 0, end = 0;
  };
  std::vector<Part> Parts() const;
  // Calls `each(name, lineStart)` for every line of part `part` that names a key (a line with
  // "="), in order: the key as written and the offset of its line in Bytes().
  void KeyLines(size_t part, const std::function<void(std::string_view, size_t)>& each) const;
  // The hash of a folded name under `salt`, as the indexes of parsed files use it.
  static uint32_t NameHash(std::string_view folded, uint32_t salt);

 private:
  struct Line {
    uint32_t start;    // offset of the first byte in bytes_
    uint32_t length;   // without the line end
    uint32_t section;  // index in sections_
    ProfileLineKind kind;
    uint8_t endLength;  // bytes of the line end: 0 (last line without one), 1 or 2
  };
  // A section's name is read from its header line when needed: a table of many thousand sections
  // stays at 8 bytes each.
  struct Section {
    uint32_t header;  // line of "[name]", or kNoLine for the part before the first header
    uint32_t end;     // one past its last line
  };
  static constexpr uint32_t kNoLine = UINT32_MAX;

  void Parse(size_t from);
  // How many lines start with "[" (about the number of sections, for sizing the table).
  size_t CountHeaders() const;
  void AddLine(size_t start, size_t length, size_t endLength);
  std::string_view LineText(uint32_t line) const;
  // The name as written (bytes in Text()); "" for the part before the first header.
  std::string_view SectionName(uint32_t section) const;
  uint32_t FindSection(std::string_view folded) const;
  // The first line of `key` in the section: looked for line by line in a section of a few lines
  // (an install list's entry), in the key index in a larger one. A list of many thousand entries
  // so keeps no index slot for each of their keys.
  static constexpr uint32_t kIndexedLines = 16;
  uint32_t FindKey(uint32_t section, const std::string& folded) const;
  uint32_t FindIndexedKey(uint32_t section, const std::string& folded) const;
  // Puts the key of `line` (a line with "=") into the index unless the section has it already.
  void IndexKey(uint32_t line);
  uint32_t KeyHash(uint32_t section, const std::string& folded) const;
  // The first line of a section's content and the offset just after its last line that is not
  // blank (where a new key goes).
  uint32_t ContentStart(uint32_t section) const;
  size_t ContentEnd(uint32_t section) const;
  size_t EndOf(uint32_t line) const;
  // The file with `text` (whole lines) put at `offset` in place of bytes [offset, replaceEnd).
  ProfileChange Splice(size_t offset, size_t replaceEnd, const std::string& text) const;
  std::string ToText(std::string_view utf8) const;

  std::string bytes_;
  const CodePage* ansi_;
  const CodePage* text_;
  std::unique_ptr<CodePage> utf8_;  // the code page of a file with a byte-order mark
  size_t bodyStart_ = 0;            // after the byte-order mark
  bool holdsNul_ = false;
  std::string lineEnd_ = "\r\n";  // the file's own line end, for new lines
  std::vector<Line> lines_;
  std::vector<Section> sections_;
  ProfileKeyIndex sectionIndex_;
  ProfileKeyIndex keyIndex_;
};

}  // namespace z5
