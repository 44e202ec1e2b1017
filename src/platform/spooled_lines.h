// An ordered list of lines, appended to at the end and read by position, that keeps at most a
// few hundred kilobytes in memory: past that its lines go to an anonymous temporary file (removed
// when the list goes, even when the process is killed), and a read takes the block of 64 lines
// that holds the line from there. A run of many thousand entries keeps two result lines for each;
// held in memory, they would be the largest part of the run's memory.
//
// When no temporary file can be made, or the file cannot be written, the lines stay in memory.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_list.h"

namespace z5 {

class SpooledLines {
 public:
  // Lines up to `inMemory` bytes in all stay in memory.
  static constexpr size_t kInMemory = size_t{256} << 10;
  explicit SpooledLines(size_t inMemory = kInMemory);
  ~SpooledLines();
  SpooledLines(const SpooledLines&) = delete;
  SpooledLines& operator=(const SpooledLines&) = delete;

  void Append(std::string_view text);
  int32_t Count() const { return count_; }
  // The line at `index` (0 to Count() - 1); valid until the next line is asked for or appended.
  std::string_view Line(size_t index) const;
  // Every line, in order.
  std::vector<std::string> Items() const;
  // Whether the lines went to a temporary file.
  bool Spooled() const { return file_ != nullptr; }

 private:
  static constexpr size_t kBlockLines = 64;
  static constexpr size_t kPendingSize = size_t{64} << 10;
  // The file's bytes stay below this, so that a position fits in every system's file offsets.
  static constexpr uint64_t kMaxFileSize = uint64_t{1} << 30;

  // Moves the lines in memory to a new temporary file; false (they stay) when none can be made.
  bool Spool();
  // Writes the pending bytes to the file; false when that fails.
  bool WritePending() const;
  // Reads block `block` into block_.
  void LoadBlock(size_t block) const;

  size_t inMemory_;
  int32_t count_ = 0;
  TextList memory_;  // the lines before they go to the file
  size_t memoryBytes_ = 0;
  struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, FileCloser> file_;
  // The file holds each line as its length (7 bits a byte, the high bit for "more") and its
  // bytes; blocks_[k] is where line k * 64 starts. The bytes after written_ wait in pending_.
  std::vector<uint64_t> blocks_;
  mutable uint64_t written_ = 0;
  mutable std::string pending_;
  // The block read last and its lines.
  mutable size_t block_ = SIZE_MAX;
  mutable std::string blockBytes_;
  mutable std::vector<std::string_view> blockLines_;
};

}  // namespace z5
