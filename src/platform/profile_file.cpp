/*
 * Keeps a profile (INI-style) file as its raw bytes plus a parsed view: one Line record per line,
 * holding its offset, length, section, kind and line-end length, and one Section per header, where
 * section 0 is the text before the first header. Lookups fold names and use a hash index of
 * section names and, for sections longer than kIndexedLines lines, of keys; shorter sections are
 * searched line by line. The changing methods leave the object as it is and return a ProfileChange
 * holding either the whole new file (kRewrite) or bytes to add at the end (kAppend). The caller
 * passes that change to Apply, which parses everything again or only the appended lines. Views
 * returned into the bytes stay valid only until the next Apply.
 */
#include "platform/profile_file.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "platform/text.h"

namespace z5 {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

uint32_t Hash(std::string_view folded, uint32_t salt) {
  return ProfileFile::NameHash(folded, salt);
}

}  // namespace

// Mixes the standard hash of the folded name with the salt, then folds 64 bits into 32 by XOR of
// the two halves. Salt 0 serves section names and section+1 serves keys, so one key name in two
// sections lands in different buckets. std::hash values hold only within one run, so these hashes
// belong in memory only.
uint32_t ProfileFile::NameHash(std::string_view folded, uint32_t salt) {
  uint64_t h =
      std::hash<std::string_view>{}(folded) ^ ((uint64_t{salt} + 1) * 0x9E3779B97F4A7C15ULL);
  return static_cast<uint32_t>(h ^ (h >> 32));
}

// Stores a pointer to ansi, which must therefore outlive this object, and parses through the same
// path as a full rewrite.
ProfileFile::ProfileFile(std::string bytes, const CodePage& ansi) : ansi_(&ansi), text_(&ansi) {
  Apply({ProfileChange::Kind::kRewrite, std::move(bytes)});
}

void ProfileFile::Apply(ProfileChange change) {
  switch (change.kind) {
    case ProfileChange::Kind::kNone:
      return;
    case ProfileChange::Kind::kAppend: {
      size_t old = bytes_.size();
      bytes_ += change.bytes;
      // A last line without a line end gets the one that the appended text starts with.
      if (!lines_.empty() && lines_.back().endLength == 0 && old > bodyStart_) {
        size_t n = bytes_.compare(old, 2, "\r\n") == 0 ? 2 : 1;
        lines_.back().endLength = static_cast<uint8_t>(n);
        old += n;
      }
      Parse(old);
      return;
    }
    case ProfileChange::Kind::kRewrite:
      break;
  }
  bytes_ = std::move(change.bytes);
  lines_.clear();
  sections_.clear();
  sectionIndex_.Clear();
  keyIndex_.Clear();
  lineEnd_ = "\r\n";
  text_ = ansi_;
  utf8_.reset();
  bodyStart_ = 0;
  // A NUL anywhere makes the file unusable as text: the bytes are dropped and freed, no lines or
  // sections are built, and every lookup returns nothing.
  holdsNul_ = std::memchr(bytes_.data(), 0, bytes_.size()) != nullptr;
  if (holdsNul_) {
    bytes_.clear();
    bytes_.shrink_to_fit();
    return;
  }
  // The mark stays in bytes_ but is skipped through bodyStart_. text_ switches to a CodePage
  // object of its own only when ansi is not already UTF-8.
  if (std::string_view(bytes_).substr(0, 3) == kUtf8Bom) {
    bodyStart_ = 3;
    if (!ansi_->IsUtf8()) {
      utf8_ = std::make_unique<CodePage>(65001);
      text_ = utf8_.get();
    }
  }
  // The tables are made their final size at once: growing them by doubling would hold up to
  // three times their size at a moment, which for a list of many thousand entries is megabytes.
  // (The key index holds only the keys of large sections: it stays small.)
  const size_t lineEnds = static_cast<size_t>(std::count(bytes_.begin(), bytes_.end(), '\n'));
  lines_.reserve(lineEnds + 1);
  sections_.reserve(CountHeaders() + 1);
  // Section 0 is the text before the first header; it has no header line and exists even when that
  // text is empty.
  sections_.push_back({kNoLine, 0});
  Parse(bodyStart_);
  lines_.shrink_to_fit();
  // Inserted lines copy the file's first line end, so an LF-only file stays LF-only; a file with
  // no line end keeps CR LF.
  for (const Line& l : lines_) {
    if (l.endLength == 0) continue;
    lineEnd_ = bytes_.substr(l.start + l.length, l.endLength);
    break;
  }
}

// Counts "[" at the start of the bytes or of a line. The count only sizes the reservation, so a
// miscount costs no more than a reallocation.
size_t ProfileFile::CountHeaders() const {
  size_t count = 0;
  for (size_t pos = bytes_.find('['); pos != std::string::npos; pos = bytes_.find('[', pos + 1))
    if (pos == 0 || bytes_[pos - 1] == '\n' || bytes_[pos - 1] == '\r') ++count;
  return count;
}

void ProfileFile::Parse(size_t from) {
  const char* data = bytes_.data();
  size_t size = bytes_.size();
  size_t start = from;
  for (size_t pos = from; pos < size; ++pos) {
    if (data[pos] != '\n' && data[pos] != '\r') continue;
    // LF, CR LF and a CR alone each end a line.
    size_t endLength = data[pos] == '\r' && pos + 1 < size && data[pos + 1] == '\n' ? 2 : 1;
    AddLine(start, pos - start, endLength);
    pos += endLength - 1;
    start = pos + 1;
  }
  if (start < size) AddLine(start, size - start, 0);
}

void ProfileFile::AddLine(size_t start, size_t length, size_t endLength) {
  uint32_t index = static_cast<uint32_t>(lines_.size());
  std::string_view text(bytes_.data() + start, length);
  ProfileLineParts parts = SplitProfileLine(text, *text_);
  Line line{static_cast<uint32_t>(start), static_cast<uint32_t>(length),
            static_cast<uint32_t>(sections_.size() - 1), parts.kind,
            static_cast<uint8_t>(endLength)};
  if (parts.kind == ProfileLineKind::kSection) {
    uint32_t section = static_cast<uint32_t>(sections_.size());
    sections_.push_back({index, index + 1});
    line.section = section;
    std::string folded = FoldStoredName(parts.name, *text_);
    // Only the first section with a given folded name goes into the index, so later duplicates are
    // never found by name.
    if (FindSection(folded) == kNoLine) sectionIndex_.Insert(Hash(folded, 0), section);
    lines_.push_back(line);
    return;
  }
  lines_.push_back(line);
  sections_.back().end = index + 1;
  // Counts the section's lines after its header, blank and comment lines included. On passing
  // kIndexedLines, all keys so far are indexed at once; after that each new key line is indexed
  // alone, which matches the threshold at which FindKey switches to the index.
  const uint32_t lines = index + 1 - ContentStart(line.section);
  if (lines == kIndexedLines + 1) {
    // The section has just grown past a few lines: its keys so far go into the index.
    for (uint32_t i = ContentStart(line.section); i <= index; ++i) IndexKey(i);
  } else if (lines > kIndexedLines + 1 && parts.hasEquals) {
    IndexKey(index);
  }
}

void ProfileFile::IndexKey(uint32_t line) {
  if (lines_[line].kind == ProfileLineKind::kSection) return;
  ProfileLineParts parts = SplitProfileLine(LineText(line), *text_);
  if (!parts.hasEquals) return;
  const uint32_t section = lines_[line].section;
  std::string folded = FoldStoredName(parts.name, *text_);
  // The first of duplicate keys counts.
  if (FindIndexedKey(section, folded) == kNoLine) keyIndex_.Insert(KeyHash(section, folded), line);
}

std::string_view ProfileFile::LineText(uint32_t line) const {
  return std::string_view(bytes_).substr(lines_[line].start, lines_[line].length);
}

std::string_view ProfileFile::SectionName(uint32_t section) const {
  uint32_t header = sections_[section].header;
  return header == kNoLine ? std::string_view() : SplitProfileLine(LineText(header), *text_).name;
}

uint32_t ProfileFile::KeyHash(uint32_t section, const std::string& folded) const {
  return Hash(folded, section + 1);
}

// `folded` is the folded name; FindSection is called with folded names only.
uint32_t ProfileFile::FindSection(std::string_view folded) const {
  // The predicate compares the actual names, so two names that share a hash are told apart.
  uint32_t found = sectionIndex_.Find(Hash(folded, 0), [&](uint32_t s) {
    return StoredNameEquals(SectionName(s), folded, *text_);
  });
  if (found != ProfileKeyIndex::kNone) return found;
  // The part before the first header answers to the name "" when no "[]" came first.
  return folded.empty() ? 0 : kNoLine;
}

uint32_t ProfileFile::FindKey(uint32_t section, const std::string& folded) const {
  const uint32_t first = ContentStart(section), end = sections_[section].end;
  if (end - first > kIndexedLines) return FindIndexedKey(section, folded);
  for (uint32_t line = first; line < end; ++line) {
    if (lines_[line].kind == ProfileLineKind::kSection) continue;
    ProfileLineParts parts = SplitProfileLine(LineText(line), *text_);
    if (parts.hasEquals && StoredNameEquals(parts.name, folded, *text_)) return line;
  }
  return kNoLine;
}

uint32_t ProfileFile::FindIndexedKey(uint32_t section, const std::string& folded) const {
  uint32_t found = keyIndex_.Find(KeyHash(section, folded), [&](uint32_t line) {
    // The section check rejects a line from another section whose key shares the hash.
    return lines_[line].section == section &&
           StoredNameEquals(SplitProfileLine(LineText(line), *text_).name, folded, *text_);
  });
  return found == ProfileKeyIndex::kNone ? kNoLine : found;
}

// Returns nothing for a NUL-holding file, an unknown section or an unknown key. Otherwise it
// returns the stored value after UnquoteValue, as a view into the bytes.
std::optional<std::string_view> ProfileFile::Value(std::string_view section,
                                                   std::string_view key) const {
  if (holdsNul_) return std::nullopt;
  uint32_t s = FindSection(FoldName(section));
  if (s == kNoLine) return std::nullopt;
  uint32_t line = FindKey(s, FoldName(key));
  if (line == kNoLine) return std::nullopt;
  return UnquoteValue(SplitProfileLine(LineText(line), *text_).value);
}

std::vector<std::string_view> ProfileFile::SectionNames() const {
  std::vector<std::string_view> names;
  // Skips section 0 and headers with empty names, and lists duplicate sections each time, in file
  // order. A NUL-holding file has no sections, so it yields nothing.
  for (uint32_t s = 0; s < sections_.size(); ++s)
    if (std::string_view name = SectionName(s); !name.empty()) names.push_back(name);
  return names;
}

std::optional<std::vector<std::string>> ProfileFile::SectionLines(std::string_view section) const {
  if (holdsNul_) return std::nullopt;
  uint32_t s = FindSection(FoldName(section));
  if (s == kNoLine) return std::nullopt;
  std::vector<std::string> out;
  // Entries are rebuilt as name=value from the split parts, plain text lines keep their text, and
  // lines of any other kind are left out.
  for (uint32_t i = ContentStart(s); i < sections_[s].end; ++i) {
    ProfileLineParts parts = SplitProfileLine(LineText(i), *text_);
    if (parts.kind == ProfileLineKind::kEntry)
      out.push_back(std::string(parts.name) + "=" + std::string(parts.value));
    else if (parts.kind == ProfileLineKind::kText)
      out.emplace_back(parts.name);
  }
  return out;
}

std::vector<ProfileFile::Part> ProfileFile::Parts() const {
  std::vector<Part> parts;
  if (holdsNul_) return parts;
  parts.reserve(sections_.size());
  for (uint32_t s = 0; s < sections_.size(); ++s) {
    const Section& sec = sections_[s];
    Part part;
    part.header = sec.header != kNoLine;
    part.name = SectionName(s);
    part.start = part.header ? lines_[sec.header].start : bodyStart_;
    // A part runs from its header (or bodyStart_) to the first line of the next section or the end
    // of the bytes, so trailing blank lines belong to it.
    part.end = sec.end < lines_.size() ? lines_[sec.end].start : bytes_.size();
    parts.push_back(part);
  }
  return parts;
}

void ProfileFile::KeyLines(size_t part,
                           const std::function<void(std::string_view, size_t)>& each) const {
  const uint32_t s = static_cast<uint32_t>(part);
  for (uint32_t line = ContentStart(s); line < sections_[s].end; ++line) {
    if (lines_[line].kind == ProfileLineKind::kSection) continue;
    ProfileLineParts parts = SplitProfileLine(LineText(line), *text_);
    // Passes the name and byte offset of each "=" line in file order, duplicates included.
    if (parts.hasEquals) each(parts.name, lines_[line].start);
  }
}

uint32_t ProfileFile::ContentStart(uint32_t section) const {
  uint32_t header = sections_[section].header;
  return header == kNoLine ? 0 : header + 1;
}

size_t ProfileFile::EndOf(uint32_t line) const {
  return size_t{lines_[line].start} + lines_[line].length + lines_[line].endLength;
}

size_t ProfileFile::ContentEnd(uint32_t section) const {
  const Section& s = sections_[section];
  // Trailing blank lines are ignored: for "[a]\nk=1\n\n[b]", section a ends at 8, just after
  // "k=1\n", so a new key goes before the blank line. A section with only blank lines ends just
  // after its header.
  for (uint32_t i = s.end; i > ContentStart(section); --i)
    if (lines_[i - 1].kind != ProfileLineKind::kBlank) return EndOf(i - 1);
  return s.header == kNoLine ? bodyStart_ : EndOf(s.header);
}

std::string ProfileFile::ToText(std::string_view utf8) const { return text_->FromUtf8(utf8).Text; }

std::string ProfileKeyLine(const CodePage& text, std::string_view key, std::string_view value,
                           std::string_view lineEnd) {
  // The key is trimmed of blanks while the value is kept as given; both are converted to the
  // file's text.
  return text.FromUtf8(TrimBlanks(key)).Text + "=" + text.FromUtf8(value).Text +
         std::string(lineEnd);
}

ProfileChange ProfileFile::Splice(size_t offset, size_t replaceEnd, const std::string& text) const {
  // Removing nothing and inserting nothing returns an empty change.
  if (offset == replaceEnd && text.empty()) return {};
  std::string out;
  out.reserve(bytes_.size() + text.size() + lineEnd_.size());
  out.append(bytes_, 0, offset);
  // Whole lines put after a last line that has no line end need one first.
  if (!text.empty() && offset == bytes_.size() && !lines_.empty() && lines_.back().endLength == 0)
    out += lineEnd_;
  out += text;
  out.append(bytes_, replaceEnd, std::string::npos);
  return {ProfileChange::Kind::kRewrite, std::move(out)};
}

ProfileChange ProfileFile::SetValue(std::string_view section, std::string_view key,
                                    std::string_view value) {
  std::string v = ToText(value);
  std::string entry = ProfileKeyLine(*text_, key, value, lineEnd_);
  uint32_t s = FindSection(FoldName(section));
  if (s == kNoLine) {
    std::string text = "[" + ToText(TrimBlanks(section)) + "]" + lineEnd_ + entry;
    return Splice(bytes_.size(), bytes_.size(), text);
  }
  uint32_t line = FindKey(s, FoldName(key));
  if (line == kNoLine) {
    size_t at = ContentEnd(s);
    if (at < bytes_.size()) return Splice(at, at, entry);
    // A new key in the last section goes at the end of the file: appended, not rewritten.
    bool needsEnd = !lines_.empty() && lines_.back().endLength == 0 && at > bodyStart_;
    return {ProfileChange::Kind::kAppend, (needsEnd ? lineEnd_ : "") + entry};
  }
  std::string_view text = LineText(line);
  std::string_view stored = SplitProfileLine(text, *text_).value;
  size_t from = stored.data() - text.data(), to = from + stored.size();
  // If "k= " parses with an empty value, everything after "=" is replaced, so setting 5 gives
  // "k=5".
  if (stored.empty()) from = text.find('=') + 1, to = text.size();  // the blanks go too
  // Equal bytes give an empty change, so the file is not rewritten.
  if (text.substr(from, to - from) == v) return {};
  // The new value is not whole lines: splice it without Splice's line-end rule.
  std::string out = bytes_;
  out.replace(lines_[line].start + from, to - from, v);
  return {ProfileChange::Kind::kRewrite, std::move(out)};
}

ProfileChange ProfileFile::DeleteKey(std::string_view section, std::string_view key) {
  uint32_t s = FindSection(FoldName(section));
  if (s == kNoLine) return {};
  uint32_t line = FindKey(s, FoldName(key));
  if (line == kNoLine) return {};
  // Removes the whole line of the first matching key, with its line end; later duplicates remain.
  return Splice(lines_[line].start, EndOf(line), "");
}

ProfileChange ProfileFile::DeleteSection(std::string_view section) {
  uint32_t s = FindSection(FoldName(section));
  if (s == kNoLine) return {};
  const Section& sec = sections_[s];
  // Runs from the header to the next section, trailing blank lines included. Section 0 starts at
  // bodyStart_, so the kUtf8Bom mark is kept.
  size_t from = sec.header == kNoLine ? bodyStart_ : lines_[sec.header].start;
  size_t to = sec.end < lines_.size() ? lines_[sec.end].start : bytes_.size();
  return Splice(from, to, "");
}

ProfileChange ProfileFile::SetSection(std::string_view section,
                                      const std::vector<std::string>& lines) {
  std::string text;
  // Each line is converted and given the file's line end; an empty list leaves the header with no
  // content.
  for (const std::string& l : lines) text += ToText(l) + lineEnd_;
  uint32_t s = FindSection(FoldName(section));
  if (s == kNoLine) {
    text = "[" + ToText(TrimBlanks(section)) + "]" + lineEnd_ + text;
    return Splice(bytes_.size(), bytes_.size(), text);
  }
  const Section& sec = sections_[s];
  // Replaces the content between the header's end and ContentEnd, so trailing blank lines survive;
  // an unknown section is added at the end with its header.
  size_t from = sec.header == kNoLine ? bodyStart_ : EndOf(sec.header);
  return Splice(from, ContentEnd(s), text);
}

}  // namespace z5
