// The profile services: read and write values and sections of profile files on host paths, with
// the rules of the platform's own services (see docs/profile-files.md). Text in and out is UTF-8;
// the files hold the machine's ANSI code page.
//
// Each parsed file stays in memory and is read again only when it changed on disk (size,
// modification time to the nanosecond, inode). A large file that is only read (an install list of
// many thousand entries) keeps only the places of its sections in memory and reads a section from
// the file when it is asked for; its answers are the same. A new key in the last section of a file
// is appended to it; every other change rewrites the file crash-safely (temporary file, flush,
// rename). Every change runs under an inter-process lock on the file, from reading it to writing
// it, so that processes that write the same file never lose each other's keys.
//
// A file written key by key at the end of its last section (the install log) is kept open by
// AppendKey: while nobody else changed the file since, a new key is one write through the open
// descriptor, and its flush to disk is left to Flush, which the writer calls at the points where it
// needs the lines on disk.
//
// A store belongs to one run and is used from one thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/code_page.h"
#include "platform/error.h"
#include "platform/host_files.h"
#include "platform/profile_file.h"

namespace z5 {

// Platform error codes that the profile services leave (besides the file system's own).
namespace profile_error {
inline constexpr int32_t kInvalidData = 13;       // a NUL byte: not a profile file
inline constexpr int32_t kInvalidParameter = 87;  // a name that would not read back
inline constexpr int32_t kFileTooLarge = 223;     // larger than ProfileFile::kMaxSize
}  // namespace profile_error

class ProfileStore {
 public:
  struct Options {
    // Off: every call reads and parses the file again, as the platform's own services do (for
    // comparison in the benchmarks).
    bool cache = true;
    // Off: a new key in the last section rewrites the file too (for comparison).
    bool append = true;
    // How many parsed files stay in memory; the least recently used goes first.
    size_t maxFiles = 16;
    // A file larger than this that is only read is kept as the places of its sections
    // (ProfileFileIndex), each read from the file when asked for; a change parses it whole.
    size_t indexAbove = size_t{512} << 10;
    // The pieces in which such a file is read.
    size_t indexPiece = size_t{256} << 10;
  };

  ProfileStore();
  explicit ProfileStore(Options options);
  ~ProfileStore();
  ProfileStore(const ProfileStore&) = delete;
  ProfileStore& operator=(const ProfileStore&) = delete;

  // What a read copied: `count` is its length in bytes of the file's code page (0 when nothing
  // was copied); `lastError` is the error the call leaves (Win32 code 0 when there is none).
  struct Text {
    std::string text;
    size_t count = 0;
    Status lastError;
  };
  struct List {
    std::vector<std::string> entries;
    size_t count = 0;
    Status lastError;
  };

  // The value of `key` in `section`, cut to `bufferSize` - 1 bytes at a whole character; an
  // empty stored value copies nothing. A missing file, section or key copies `defaultValue`
  // (trailing spaces cut, cut the same way). Missing file: last error 2 (3 without its folder).
  Text GetString(const std::string& hostPath, const CodePage& ansi, std::string_view section,
                 std::string_view key, std::string_view defaultValue, size_t bufferSize);
  // What GetString copies when the file cannot even be named (a path that does not resolve).
  static Text DefaultText(const CodePage& ansi, std::string_view defaultValue, size_t bufferSize,
                          Status lastError);

  // With a value: creates the file, section and key as needed, or replaces the value in place
  // (a value on several lines is written on one). Without (nullopt): removes the key. Removing
  // what is missing succeeds and creates nothing.
  Status WriteString(const std::string& hostPath, const CodePage& ansi, std::string_view section,
                     std::string_view key, std::optional<std::string_view> value);
  // With lines ("key=value" each): the section's lines become these (an empty list leaves the
  // header alone), creating the section as needed. Without: removes the section.
  Status WriteSection(const std::string& hostPath, const CodePage& ansi, std::string_view section,
                      const std::optional<std::vector<std::string>>& lines);

  // Writes a key that is not in `section` yet (a new numbered step), as WriteString does, and
  // leaves the file open for the next one. While `section` is the file's last section and the
  // file is as this store left it (same file, same size, under the file's lock), the line is
  // written to the end of the file through the open descriptor: it is then in the file for every
  // other process, and on disk after the next Flush. Otherwise the key goes through WriteString
  // (flushed) and the file is opened anew. The open file's lines are not kept in memory.
  Status AppendKey(const std::string& hostPath, const CodePage& ansi, std::string_view section,
                   std::string_view key, std::string_view value);
  // Flushes what AppendKey wrote to `hostPath` to disk; `close` also closes the file.
  Status Flush(const std::string& hostPath, bool close);

  // The section names, and the lines of one section, as the platform fills a buffer of
  // `bufferSize` bytes: each entry followed by a NUL, one more NUL at the end; the entries that
  // do not fit whole are left out, and `count` is then bufferSize - 2. `count` 0: nothing.
  List GetSectionNames(const std::string& hostPath, const CodePage& ansi, size_t bufferSize);
  List GetSection(const std::string& hostPath, const CodePage& ansi, std::string_view section,
                  size_t bufferSize);

  // Forgets every parsed file.
  void Clear();
  // Forgets the parsed file at `hostPath` (its memory is given back); the next read parses it
  // again.
  void Forget(const std::string& hostPath);

 private:
  struct Entry;
  // The parsed file at `hostPath`, read again when it changed on disk. Fails with the file's
  // error (2 missing, 3 no folder, 5, 13 NUL bytes, 223, ...); `missingIsEmpty` gives an empty
  // file for a missing one.
  // A read (`forRead`) takes a large file as its index; a change needs it parsed whole.
  Status Load(const std::string& hostPath, const CodePage& ansi, bool missingIsEmpty, Entry*& entry,
              bool forRead = false);
  // Runs `read` on the loaded file (ProfileFile or ProfileFileIndex); a file that changed while
  // its index was read is loaded again once.
  template <typename Read>
  Status ReadLoaded(const std::string& hostPath, const CodePage& ansi, Read read);
  // Runs `edit` on the file under the lock and writes what it returns.
  template <typename Edit>
  Status Change(const std::string& hostPath, const CodePage& ansi, Edit edit);
  // The same, then runs `written` after a successful write, still under the lock.
  template <typename Edit, typename Written>
  Status Change(const std::string& hostPath, const CodePage& ansi, Edit edit, Written written);
  Status Write(const std::string& hostPath, Entry& entry, ProfileChange change);
  struct Tail;
  // Writes `line` at the end of the open file when it is as this store left it; false otherwise.
  bool AppendToTail(const std::string& line, Status& status);
  // Opens the file for AppendKey after a key was appended to its last section (under its lock).
  void OpenTail(const std::string& hostPath, const CodePage& ansi, std::string_view section,
                const std::string& lineEnd);

  Options options_;
  std::unordered_map<std::string, std::unique_ptr<Entry>> entries_;
  uint64_t clock_ = 0;          // use counter, for dropping the least recently used file
  std::unique_ptr<Tail> tail_;  // the file open for AppendKey
  HostTempFiles temps_;
};

}  // namespace z5
