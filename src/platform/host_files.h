// File operations on host paths, the layer below the Windows-path file services: whole-file read,
// crash-safe whole-file write, crash-safe copy with the kernel's copy paths, and an inter-process
// lock. None of them throws; each returns a Status that names the call, the path and the system's
// text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

#include "platform/error.h"

namespace z5 {

Status ReadHostFile(const std::string& hostPath, std::string& content);
// Reads at most `length` bytes from `offset` on (fewer at the end of the file).
Status ReadHostFileRange(const std::string& hostPath, uint64_t offset, size_t length,
                         std::string& content);

// The temporary files that the crash-safe writes below rename over their targets: named
// ".z5tmp-PID-N.tmp" in the target's folder, created exclusively, so that a name already taken
// (a leftover of a process that had the same id) only moves on to the next number. The first time
// an object writes into a folder, it removes the leftovers there of processes that are gone
// (killed while they wrote); a writer that keeps one object for a run reads each folder once for
// that, however many files it writes there.
class HostTempFiles {
 public:
  HostTempFiles();  // numbers start at a random point
  explicit HostTempFiles(uint64_t firstNumber);
  // Creates a new temporary file in `folder` for writing, with permission bits `mode`; `fd` and
  // `path` receive it.
  Status Create(const std::string& folder, unsigned mode, int& fd, std::string& path);
  // Whether `name` is a temporary name of a process that is gone (not this one).
  static bool IsLeftover(std::string_view name);

 private:
  void Sweep(const std::string& folder);
  std::unordered_set<std::string> swept_;
  uint64_t next_;
};

// Writes the whole file crash-safely: a temporary file in the same folder, flushed, then renamed
// over the target, and the folder flushed. A crash leaves either the old file or the new one,
// never a truncated one. The new file keeps the permission bits of the file it replaces (0644
// less the umask for a new file). Without `temps`, the folder's leftovers are looked for on every
// call.
Status WriteHostFileAtomic(const std::string& hostPath, std::string_view content,
                           HostTempFiles& temps);
Status WriteHostFileAtomic(const std::string& hostPath, std::string_view content);

// Writes all of `content` to the open descriptor `fd` of `hostPath` (named in the error).
Status WriteAllTo(int fd, std::string_view content, const std::string& hostPath);

// Appends to the end of a file and flushes it (creating the file when it is missing).
Status AppendHostFile(const std::string& hostPath, std::string_view content);

// Copies `from` over `to` crash-safely: a temporary file in the target's folder, the kernel's
// copy, the data flushed, then the rename. The folder is not flushed: the rename reaches the disk
// with the file system's next commit, at the latest with the next flush of any file (the install
// log's at the end of each entry), and until then a power cut leaves the old file whole. The copy
// keeps the source's permission bits and last-modified time, as the platform's file copy does.
Status CopyHostFileAtomic(const std::string& from, const std::string& to, HostTempFiles& temps);

// An exclusive lock between processes, held while the object lives. The lock is taken on
// `hostPath` + ".lock" so that the locked file itself may be renamed over.
class HostFileLock {
 public:
  explicit HostFileLock(const std::string& hostPath);
  ~HostFileLock();
  HostFileLock(const HostFileLock&) = delete;
  HostFileLock& operator=(const HostFileLock&) = delete;
  // The status of taking the lock; a lock that could not be taken (for example in a folder that
  // cannot be written) leaves the caller to work unlocked or refuse.
  const Status& Result() const { return status_; }

 private:
  int fd_ = -1;
  Status status_;
};

// A file kept open for appending between processes that take its lock file (`hostPath` +
// ".lock", the file HostFileLock locks). It remembers the file's identity and the size it left
// the file at, so that a caller can see whether another writer appended to it or put a new file
// in its place since.
class HostAppendFile {
 public:
  HostAppendFile() = default;
  ~HostAppendFile();  // closes the file and its lock file
  HostAppendFile(const HostAppendFile&) = delete;
  HostAppendFile& operator=(const HostAppendFile&) = delete;
  // Opens the existing file and its existing lock file; false when either cannot be opened.
  bool Open(const std::string& hostPath);
  // Takes the lock between processes (false when it cannot be taken) / gives it back.
  bool Lock();
  void Unlock();
  // Whether the path still names the opened file, at the size this object left it, and its
  // owner may write it.
  bool Unchanged() const;
  // Appends all of `content` at the end.
  Status Write(std::string_view content);
  // Cuts the file back to the size it had before the last write that failed; false when that
  // fails too.
  bool CutBack();
  // Flushes the file's data to disk.
  Status Flush();

 private:
  std::string path_;
  int fd_ = -1;      // the file
  int lockFd_ = -1;  // its lock file
  uint64_t volume_ = 0, id_ = 0;
  uint64_t size_ = 0;
};

// What a host path names, links followed.
enum class FileKind { kMissing, kFile, kFolder, kPipe, kDevice, kOther };
FileKind HostFileKind(const std::string& hostPath);

// The host path with every link followed and no "." or ".." left: where an existing file or
// folder really is.
Status RealHostPath(const std::string& hostPath, std::string& real);

// The folder part of a host path ("/a/b" -> "/a"; "b" -> ".").
std::string HostDirName(const std::string& hostPath);

}  // namespace z5
