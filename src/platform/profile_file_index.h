// A large profile file known by the places of its sections, not by its text: an install list of
// many thousand entries would otherwise keep its whole text and a table of its lines for the run.
// It is built by one pass over the file in pieces of whole lines, each piece parsed as a
// ProfileFile; a read then takes the bytes of one section from the file (or, in a large section,
// the one line of a key) and parses them the same way, so that it answers exactly as the parsed
// file would. Only reads: a change parses the whole file.
//
// It keeps 12 bytes a section and, for sections larger than a piece, 8 bytes a key. The file must
// not change while it is read (ProfileStore checks its state before each read).
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/code_page.h"
#include "platform/error.h"
#include "platform/profile_file.h"

namespace z5 {

class ProfileFileIndex {
 public:
  // Pieces of about this size are read at a time.
  static constexpr size_t kPieceSize = size_t{256} << 10;

  // Indexes the first `size` bytes of the file at `hostPath` (text in `ansi`, which must outlive
  // the object), read in pieces of about `pieceSize` bytes. Fails as the file's reads fail.
  static Status Build(const std::string& hostPath, const CodePage& ansi, uint64_t size,
                      std::unique_ptr<ProfileFileIndex>& index, size_t pieceSize = kPieceSize);

  bool HoldsNul() const { return holdsNul_; }
  const CodePage& Text() const { return *text_; }

  // The reads of ProfileFile, each reading what it needs from the file. Value's answer stays
  // valid until the next call.
  Status Value(std::string_view section, std::string_view key,
               std::optional<std::string_view>& value);
  Status SectionNames(std::vector<std::string>& names) const;
  Status SectionLines(std::string_view section, std::optional<std::vector<std::string>>& lines);

 private:
  ProfileFileIndex(std::string hostPath, const CodePage& ansi, size_t pieceSize);

  struct SectionRef {
    uint32_t hash, start, end;  // the folded name's hash; its bytes [start, end) in the file
  };
  struct KeyRef {
    uint32_t hash, start;  // the folded key's hash salted with its section's start; its line
  };
  // Calls `each(piece, offset)` for the pieces of whole lines of the file's bytes [from, to),
  // each parsed, `offset` where it starts; stops early when `each` returns false.
  template <typename Each>
  Status ForEachPiece(uint32_t from, uint32_t to, Each each) const;
  // Indexes the keys of a large section.
  Status IndexKeys(const SectionRef& section);
  bool Large(const SectionRef& section) const;
  // The bytes [start, end) of the file parsed (with the byte-order mark before them).
  Status ReadPart(uint32_t start, uint32_t end, std::unique_ptr<ProfileFile>& part) const;
  // The line that starts at `start`, without its line end.
  Status ReadLine(uint32_t start, std::string& line) const;
  // The first section named `section` (for "" the part before the first header); `found` false
  // when there is none (none at all in a file with a NUL byte). A small section is left in
  // cached_.
  Status Find(std::string_view section, bool& found, SectionRef& ref);

  std::string hostPath_;
  const CodePage* ansi_;
  const CodePage* text_;
  std::unique_ptr<CodePage> utf8_;  // the code page of a file with a byte-order mark
  std::string bom_;                 // the byte-order mark, put before each part that is parsed
  size_t pieceSize_;
  bool holdsNul_ = false;
  uint32_t size_ = 0;
  uint32_t unnamedEnd_ = 0;  // the part before the first header: [bom, unnamedEnd_)
  // Blocks rather than one array, so that growing them while the file is read never holds a
  // second copy of what was found so far.
  std::deque<SectionRef> sections_;  // sorted by hash, then place
  std::deque<KeyRef> keys_;          // the keys of large sections, sorted by hash, then place
  // The last small section read, kept for the next key of the same entry.
  SectionRef cachedRef_{0, 0, 0};
  std::unique_ptr<ProfileFile> cached_;
  // The large sections found so far by their folded names (an install list has one: "Files").
  std::vector<std::pair<std::string, SectionRef>> large_;
  std::string line_;  // the last line of a large section read
};

}  // namespace z5
