/*
 * Keeps lines in a TextList until their bytes pass inMemory_, then Spool moves them to a temporary
 * file as length-prefixed records. Records are batched in pending_ and flushed by WritePending.
 * Line answers from memory_, or from the 64-line block that LoadBlock rebuilds from the file and
 * pending_. blocks_ holds where every 64th line starts, so a block ends where the next one starts
 * or at the data's current end.
 */
#include "platform/spooled_lines.h"

#include <climits>

namespace z5 {

namespace {

// Writes seven bits at a time, lowest first, with the high bit set on every byte but the last: 300
// gives 0xAC 0x02, and 0 gives one byte 0x00.
void PutLength(std::string& out, uint64_t length) {
  do {
    unsigned char byte = length & 0x7F;
    length >>= 7;
    out.push_back(static_cast<char>(length ? byte | 0x80 : byte));
  } while (length);
}

}  // namespace

SpooledLines::SpooledLines(size_t inMemory) : inMemory_(inMemory) {}
SpooledLines::~SpooledLines() = default;

void SpooledLines::Append(std::string_view text) {
  if (!file_) {
    memory_.Append(text);
    memoryBytes_ += text.size();
    ++count_;
    if (memoryBytes_ > inMemory_) Spool();
    return;
  }
  const uint64_t at = written_ + pending_.size();
  // The 10 extra bytes cover the longest prefix a 64-bit length can take (64 bits at 7 per byte).
  if (at + text.size() + 10 > kMaxFileSize) {
    // Beyond what the file takes: this line and the next stay in memory, after the file's.
    memory_.Append(text);
    ++count_;
    return;
  }
  // count_ is the new line's index, so each 64th line records its start offset.
  if (count_ % kBlockLines == 0) blocks_.push_back(at);
  PutLength(pending_, text.size());
  pending_.append(text);
  // A block read before it was full is read again with its new lines.
  if (block_ == static_cast<size_t>(count_) / kBlockLines) block_ = SIZE_MAX;
  ++count_;
  if (pending_.size() >= kPendingSize) WritePending();
}

bool SpooledLines::Spool() {
  std::unique_ptr<std::FILE, FileCloser> file(std::tmpfile());
  if (!file) {
    inMemory_ = SIZE_MAX;  // no file to be had: no further tries
    return false;
  }
  file_ = std::move(file);
  const int32_t lines = memory_.Count();
  for (int32_t i = 0; i < lines; ++i) {
    if (i % kBlockLines == 0) blocks_.push_back(written_ + pending_.size());
    std::string_view line = memory_.Line(static_cast<size_t>(i));
    PutLength(pending_, line.size());
    pending_.append(line);
    // On a failed batch the loop stops, and the final WritePending decides whether the spool is
    // kept.
    if (pending_.size() >= kPendingSize && !WritePending()) break;
  }
  if (!WritePending()) {
    // The lines stay where they were.
    file_.reset();
    blocks_.clear();
    pending_.clear();
    written_ = 0;
    inMemory_ = SIZE_MAX;
    return false;
  }
  // memory_ is released only after every byte reached the file, so a failure above loses no line.
  memory_ = TextList();
  memoryBytes_ = 0;
  return true;
}

bool SpooledLines::WritePending() const {
  if (pending_.empty()) return true;
  // Seeks to written_ every time because LoadBlock's reads move the file position.
  if (std::fseek(file_.get(), static_cast<long>(written_), SEEK_SET) != 0 ||
      std::fwrite(pending_.data(), 1, pending_.size(), file_.get()) != pending_.size() ||
      std::fflush(file_.get()) != 0)
    return false;
  written_ += pending_.size();
  pending_.clear();
  return true;
}

void SpooledLines::LoadBlock(size_t block) const {
  const uint64_t start = blocks_[block];
  // The last block ends at the current end of data, including bytes still in pending_.
  const uint64_t end = block + 1 < blocks_.size() ? blocks_[block + 1] : written_ + pending_.size();
  blockBytes_.clear();
  blockLines_.clear();
  // Cleared first so the block is never marked loaded while its lines are half rebuilt.
  block_ = SIZE_MAX;
  if (start < written_) {
    const size_t fromFile = static_cast<size_t>(std::min(end, written_) - start);
    blockBytes_.resize(fromFile);
    if (std::fseek(file_.get(), static_cast<long>(start), SEEK_SET) != 0 ||
        std::fread(blockBytes_.data(), 1, fromFile, file_.get()) != fromFile)
      blockBytes_.clear();  // read as empty lines
  }
  if (end > written_) {
    // A block may straddle written_: with start 100, end 300 and written_ 200, 100 bytes come from
    // the file and pending_ gives offsets 0 to 100.
    const uint64_t from = std::max(start, written_) - written_;
    blockBytes_.append(pending_, static_cast<size_t>(from),
                       static_cast<size_t>(end - written_ - from));
  }
  std::string_view bytes(blockBytes_);
  // Decodes each record as PutLength wrote it; a truncated record yields a shorter line rather
  // than a read past the bytes.
  while (!bytes.empty()) {
    uint64_t length = 0;
    int shift = 0;
    size_t used = 0;
    while (used < bytes.size()) {
      unsigned char byte = static_cast<unsigned char>(bytes[used++]);
      length |= uint64_t{byte & 0x7Fu} << shift;
      shift += 7;
      if (!(byte & 0x80)) break;
    }
    bytes.remove_prefix(used);
    blockLines_.push_back(bytes.substr(0, static_cast<size_t>(length)));
    bytes.remove_prefix(std::min<size_t>(bytes.size(), static_cast<size_t>(length)));
  }
  block_ = block;
}

std::string_view SpooledLines::Line(size_t index) const {
  if (!file_) return memory_.Line(index);
  const size_t inFile = static_cast<size_t>(count_) - static_cast<size_t>(memory_.Count());
  // Lines kept in memory after the file reached its size limit follow the file's lines, so indices
  // from inFile on go to memory_.
  if (index >= inFile) return memory_.Line(index - inFile);
  const size_t block = index / kBlockLines;
  if (block_ != block) LoadBlock(block);
  const size_t at = index % kBlockLines;
  // An empty view answers a line the block's bytes did not hold, as after a failed read.
  return at < blockLines_.size() ? blockLines_[at] : std::string_view();
}

std::vector<std::string> SpooledLines::Items() const {
  std::vector<std::string> items;
  items.reserve(static_cast<size_t>(count_));
  // Line may reload a block and invalidate the last view, so each line is copied before the next
  // is asked for.
  for (size_t i = 0; i < static_cast<size_t>(count_); ++i) items.emplace_back(Line(i));
  return items;
}

}  // namespace z5
