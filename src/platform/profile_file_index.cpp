/*
 * Keeps a profile file's sections as hashed byte ranges and, in large sections, its keys as hashed
 * line offsets, so that each read fetches only the bytes it needs. Build makes one pass over the
 * file in pieces that end at line ends. It parses each piece as a ProfileFile, joins any section
 * that a piece boundary splits, and then reads each large section again to collect its keys. Find
 * turns a name into a range by binary search on the hash and confirms the name against the header
 * bytes. It keeps the last small section it parsed in cached_ for Value and SectionLines.
 */
#include "platform/profile_file_index.h"

#include <algorithm>

#include "platform/host_files.h"
#include "platform/profile_syntax.h"

namespace z5 {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
// A section larger than this has its keys indexed and is read a line at a time; a smaller one is
// read whole (an install list's entry is a few hundred bytes).
constexpr size_t kLargeSection = size_t{4} << 10;

Status Changed(const std::string& hostPath) {
  // ERROR_READ_FAULT: the file is no longer what was indexed; the caller reads it again.
  return Status::Failure(30, "read \"" + hostPath + "\": the file changed while it was read");
}

// The end of the last whole line in `bytes`, read from a file that goes on after them: after a
// LF, or after a CR that is not the last byte (a LF may follow it). 0 when there is none.
size_t WholeLines(std::string_view bytes) {
  size_t end = bytes.size();
  while (end > 0) {
    size_t p = bytes.find_last_of("\r\n", end - 1);
    if (p == std::string_view::npos) return 0;
    // A LF ends a line at once, but a CR ends one only when a byte follows it, because a final CR
    // may be the first half of a CRLF. Example: "a=1\r\nb" gives 5, while "a=1\r" steps back past
    // the CR, finds no other line end and gives 0.
    if (bytes[p] == '\n' || p + 1 < bytes.size()) return p + 1;
    end = p;
  }
  return 0;
}

}  // namespace

ProfileFileIndex::ProfileFileIndex(std::string hostPath, const CodePage& ansi, size_t pieceSize)
    : hostPath_(std::move(hostPath)),
      ansi_(&ansi),
      text_(&ansi),
      pieceSize_(std::max<size_t>(pieceSize, 16)) {}

template <typename Each>
Status ProfileFileIndex::ForEachPiece(uint32_t from, uint32_t to, Each each) const {
  uint32_t offset = from;
  size_t want = pieceSize_;
  std::string bytes;
  while (offset < to) {
    if (Status s = ReadHostFileRange(hostPath_, offset, std::min<size_t>(want, to - offset), bytes);
        !s)
      return s;
    // An empty read before `to` means the file is now shorter than when it was indexed.
    if (bytes.empty()) return Changed(hostPath_);
    size_t cut = bytes.size();
    // Only a piece that stops short of `to` is cut to whole lines; the last piece is taken as
    // read, with or without a line end.
    if (offset + bytes.size() < to) {
      cut = WholeLines(bytes);
      // The offset stays the same and the next read asks for twice as much, until a line end falls
      // inside it; `want` goes back to pieceSize_ after each piece that is used.
      if (cut == 0) {  // a line longer than the piece
        want *= 2;
        continue;
      }
    }
    bytes.resize(cut);
    // The mark is put in front so that each piece is parsed in the file's code page; the piece's
    // own offsets therefore count it.
    ProfileFile piece(bom_ + bytes, *ansi_);
    if (!each(piece, offset)) break;
    offset += static_cast<uint32_t>(cut);
    want = pieceSize_;
  }
  return Status::Success();
}

Status ProfileFileIndex::Build(const std::string& hostPath, const CodePage& ansi, uint64_t size,
                               std::unique_ptr<ProfileFileIndex>& index, size_t pieceSize) {
  index.reset();
  std::unique_ptr<ProfileFileIndex> built(new ProfileFileIndex(hostPath, ansi, pieceSize));
  ProfileFileIndex& x = *built;
  // Bytes past kMaxSize are not indexed, which also keeps every offset within 32 bits.
  x.size_ = static_cast<uint32_t>(std::min<uint64_t>(size, ProfileFile::kMaxSize));
  std::string head;
  if (Status s = ReadHostFileRange(hostPath, 0, kUtf8Bom.size(), head); !s) return s;
  if (head == kUtf8Bom) {
    x.bom_ = head;
    // A separate code page is made only when the machine's is not UTF-8 already; text_ then points
    // at it.
    if (!ansi.IsUtf8()) {
      x.utf8_ = std::make_unique<CodePage>(65001);
      x.text_ = x.utf8_.get();
    }
  }
  const uint32_t body = static_cast<uint32_t>(x.bom_.size());
  // The section being read; first the part before the first header.
  SectionRef current{0, body, body};
  bool unnamed = true;
  Status failed;
  // Closes the section read so far. The part before the first header only sets unnamedEnd_, while
  // a named section is listed. A large section also has its keys indexed by a second read of its
  // range, and a failure there is kept in `failed`, which ends the walk after the current piece.
  auto close = [&] {
    if (unnamed)
      x.unnamedEnd_ = current.end;
    else
      x.sections_.push_back(current);
    if (x.Large(current)) {
      if (Status s = x.IndexKeys(current); !s) failed = s;
    }
  };
  Status s = x.ForEachPiece(body, x.size_, [&](const ProfileFile& piece, uint32_t offset) {
    if (piece.HoldsNul()) {
      x.holdsNul_ = true;
      return false;
    }
    for (const ProfileFile::Part& part : piece.Parts()) {
      // Piece offsets include the byte-order mark and `offset` already starts after it, so
      // subtracting `body` gives the offset in the file.
      const uint32_t start = static_cast<uint32_t>(offset + part.start - body);
      const uint32_t end = static_cast<uint32_t>(offset + part.end - body);
      // A header closes the section before it; a part without a header continues the current
      // section, which may be the unnamed part or a section opened in an earlier piece.
      if (part.header) {
        close();
        current = {ProfileFile::NameHash(FoldStoredName(part.name, *x.text_), 0), start, end};
        unnamed = false;
      } else if (start < end) {
        current.end = end;  // the section goes on from the piece before
      }
    }
    return failed.Ok();
  });
  if (!s) return s;
  // A file with a NUL byte answers no reads, so whatever was gathered before the NUL is dropped;
  // the walk ended without the last close.
  if (x.holdsNul_) {
    x.sections_.clear();
    x.keys_.clear();
  } else {
    close();
    if (!failed) return failed;
  }
  // Entries with equal hashes stay in file order, so the first match after lower_bound is the
  // first of duplicate names, as in the parsed file.
  auto byHash = [](const auto& a, const auto& b) {
    return a.hash != b.hash ? a.hash < b.hash : a.start < b.start;
  };
  std::sort(x.sections_.begin(), x.sections_.end(), byHash);
  std::sort(x.keys_.begin(), x.keys_.end(), byHash);
  index = std::move(built);
  return Status::Success();
}

Status ProfileFileIndex::IndexKeys(const SectionRef& section) {
  return ForEachPiece(section.start, section.end, [&](const ProfileFile& piece, uint32_t offset) {
    const size_t parts = piece.Parts().size();
    // The first piece holds the header part, while later pieces hold only a part without a header
    // that continues the section; both kinds are walked.
    for (size_t p = 0; p < parts; ++p)
      piece.KeyLines(p, [&](std::string_view name, size_t line) {
        // The salt is the section's start, so the same key in two sections usually gets different
        // hashes; Value still checks the range.
        const uint32_t hash = ProfileFile::NameHash(FoldStoredName(name, *text_), section.start);
        keys_.push_back({hash, static_cast<uint32_t>(offset + line - bom_.size())});
      });
    return true;
  });
}

Status ProfileFileIndex::ReadPart(uint32_t start, uint32_t end,
                                  std::unique_ptr<ProfileFile>& part) const {
  std::string bytes;
  if (Status s = ReadHostFileRange(hostPath_, start, end - start, bytes); !s) return s;
  // A short read means the file has shrunk since it was indexed.
  if (bytes.size() != end - start) return Changed(hostPath_);
  part = std::make_unique<ProfileFile>(bom_ + bytes, *ansi_);
  return Status::Success();
}

Status ProfileFileIndex::ReadLine(uint32_t start, std::string& line) const {
  // Starts with 256 bytes and doubles the size until a line end is read or a read comes back
  // shorter than asked, which marks the end of the file. Example: a 600-byte last line is read at
  // 256, 512 and then 1024 bytes.
  size_t want = 256;
  for (;;) {
    if (Status s = ReadHostFileRange(hostPath_, start, want, line); !s) return s;
    size_t end = line.find_first_of("\r\n");
    if (end != std::string::npos) {
      line.resize(end);
      return Status::Success();
    }
    if (line.size() < want) return Status::Success();  // the last line, without a line end
    want *= 2;
  }
}

Status ProfileFileIndex::Find(std::string_view section, bool& found, SectionRef& ref) {
  found = false;
  if (holdsNul_) return Status::Success();
  const std::string folded = FoldName(section);
  if (folded.empty()) {
    // The part before the first header answers to the name "" (also when "[]" follows).
    found = true;
    ref = {0, static_cast<uint32_t>(bom_.size()), unnamedEnd_};
    // A small unnamed part is parsed into cached_ unless the cache already holds that exact range;
    // a large one is left to the key index.
    if (!Large(ref) && (!cached_ || cachedRef_.start != ref.start || cachedRef_.end != ref.end)) {
      cached_.reset();
      if (Status s = ReadPart(ref.start, ref.end, cached_); !s) return s;
      cachedRef_ = ref;
    }
    return Status::Success();
  }
  // Large sections found earlier are matched here by name, which saves reading their header line
  // again.
  for (const auto& [name, large] : large_)
    if (name == folded) {
      found = true;
      ref = large;
      return Status::Success();
    }
  const uint32_t hash = ProfileFile::NameHash(folded, 0);
  auto it = std::lower_bound(sections_.begin(), sections_.end(), hash,
                             [](const SectionRef& s, uint32_t h) { return s.hash < h; });
  // Sections with equal hashes are tried in file order, and the first whose header name matches
  // wins.
  for (; it != sections_.end() && it->hash == hash; ++it) {
    // The name is confirmed on its header line: the hash may be another name's.
    std::string_view name;
    std::string header;
    if (!Large(*it)) {
      if (!cached_ || cachedRef_.start != it->start || cachedRef_.end != it->end) {
        cached_.reset();
        if (Status s = ReadPart(it->start, it->end, cached_); !s) return s;
        cachedRef_ = *it;
      }
      std::vector<ProfileFile::Part> parts = cached_->Parts();
      // A small section read alone parses into an empty part before its header plus the section
      // itself; any other shape means there is no longer a header at `start`.
      if (parts.size() != 2 || !parts[1].header) return Changed(hostPath_);
      name = parts[1].name;
    } else {
      if (Status s = ReadLine(it->start, header); !s) return s;
      ProfileLineParts parts = SplitProfileLine(header, *text_);
      if (parts.kind != ProfileLineKind::kSection) return Changed(hostPath_);
      name = parts.name;
    }
    if (StoredNameEquals(name, folded, *text_)) {
      found = true;
      ref = *it;
      if (Large(ref)) large_.emplace_back(folded, ref);
      return Status::Success();
    }
  }
  return Status::Success();
}

bool ProfileFileIndex::Large(const SectionRef& ref) const {
  // Example: with the default piece size, a section over 4 KiB is large; with 16-byte pieces, any
  // section over 16 bytes is large.
  return ref.end - ref.start > std::min(kLargeSection, pieceSize_);
}

Status ProfileFileIndex::Value(std::string_view section, std::string_view key,
                               std::optional<std::string_view>& value) {
  value.reset();
  bool found = false;
  SectionRef ref{};
  if (Status s = Find(section, found, ref); !s || !found) return s;
  if (!Large(ref)) {
    value = cached_->Value(section, key);
    return Status::Success();
  }
  const std::string folded = FoldName(key);
  // Keys were hashed with their section's start as salt, so the lookup must use the same salt.
  const uint32_t hash = ProfileFile::NameHash(folded, ref.start);
  auto it = std::lower_bound(keys_.begin(), keys_.end(), hash,
                             [](const KeyRef& k, uint32_t h) { return k.hash < h; });
  for (; it != keys_.end() && it->hash == hash; ++it) {
    // A match outside the range is a key from another section whose hash happens to be the same.
    if (it->start < ref.start || it->start >= ref.end) continue;
    if (Status s = ReadLine(it->start, line_); !s) return s;
    ProfileLineParts parts = SplitProfileLine(line_, *text_);
    if (parts.hasEquals && StoredNameEquals(parts.name, folded, *text_)) {
      value = UnquoteValue(parts.value);
      return Status::Success();
    }
  }
  return Status::Success();
}

Status ProfileFileIndex::SectionLines(std::string_view section,
                                      std::optional<std::vector<std::string>>& lines) {
  lines.reset();
  bool found = false;
  SectionRef ref{};
  if (Status s = Find(section, found, ref); !s || !found) return s;
  // Find has just parsed this section into cached_.
  if (!Large(ref)) {
    lines = cached_->SectionLines(section);
    return Status::Success();
  }
  // A large section is parsed whole only for this call and is not cached.
  std::unique_ptr<ProfileFile> part;
  if (Status s = ReadPart(ref.start, ref.end, part); !s) return s;
  lines = part->SectionLines(section);
  return Status::Success();
}

Status ProfileFileIndex::SectionNames(std::vector<std::string>& names) const {
  names.clear();
  if (holdsNul_) return Status::Success();
  // Pieces are cut at line ends, so no header is ever split and each name is listed once.
  return ForEachPiece(static_cast<uint32_t>(bom_.size()), size_,
                      [&](const ProfileFile& piece, uint32_t) {
                        for (std::string_view name : piece.SectionNames()) names.emplace_back(name);
                        return true;
                      });
}

}  // namespace z5
