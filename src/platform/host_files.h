// File operations on host paths, the layer below the Windows-path file services: whole-file read,
// crash-safe whole-file write, crash-safe copy with the kernel's copy paths, and an inter-process
// lock. None of them throws; each returns a Status that names the call, the path and the system's
// text.
#pragma once

#include <string>
#include <string_view>

#include "platform/error.h"

namespace z5 {

Status ReadHostFile(const std::string& hostPath, std::string& content);

// Writes the whole file crash-safely: a temporary file in the same folder, flushed, then renamed
// over the target. A crash leaves either the old file or the new one, never a truncated one. The
// new file keeps the permission bits of the file it replaces (0644 less the umask for a new file).
Status WriteHostFileAtomic(const std::string& hostPath, std::string_view content);

// Appends to the end of a file and flushes it (creating the file when it is missing).
Status AppendHostFile(const std::string& hostPath, std::string_view content);

// Copies `from` over `to` crash-safely (temporary file in the target's folder, kernel copy,
// flush, rename). The copy keeps the source's permission bits and last-modified time, as the
// platform's file copy does.
Status CopyHostFileAtomic(const std::string& from, const std::string& to);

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

// What a host path names, links followed.
enum class FileKind { kMissing, kFile, kFolder, kPipe, kDevice, kOther };
FileKind HostFileKind(const std::string& hostPath);

// The host path with every link followed and no "." or ".." left: where an existing file or
// folder really is.
Status RealHostPath(const std::string& hostPath, std::string& real);

// The folder part of a host path ("/a/b" -> "/a"; "b" -> ".").
std::string HostDirName(const std::string& hostPath);

}  // namespace z5
