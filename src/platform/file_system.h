// File services on Windows paths, resolved through the machine's drive map: the folder, copy,
// attribute, size and time services that the install run uses. None of them throws; each returns
// a Status (or a plain answer) and keeps the system's text for the caller's message.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "platform/date_time.h"
#include "platform/error.h"
#include "platform/host_files.h"
#include "platform/machine.h"

namespace z5 {

class FileSystem {
 public:
  explicit FileSystem(const Machine& machine) : machine_(machine) {}

  const Machine& GetMachine() const { return machine_; }

  bool FolderExists(const std::string& path) const;
  bool FileExists(const std::string& path) const;  // an ordinary file, not a folder
  // Creates one folder level; fails when the parent folder is missing (3) or exists already (183).
  Status CreateFolder(const std::string& path) const;

  // The file test: 0 the file can be opened for reading, 2 the open is refused (access denied, or
  // another process holds the file without sharing: an exclusive lock on it), 1 any other failure.
  int32_t GetFileState(const std::string& path) const;

  // Read-only maps to the owner's write bit. Normal clears read-only (hidden and system have no
  // counterpart on this machine).
  Status SetAttributesNormal(const std::string& path) const;
  Status SetReadOnly(const std::string& path) const;
  bool IsReadOnly(const std::string& path) const;

  // Copies `from` over `to`. A read-only target is refused (5), a target that another process
  // holds locked is refused (32), an existing target without `replace` is refused (80). The copy
  // goes to a temporary file in the target's folder that is renamed over the target, so a crash
  // never leaves a half-written file; it keeps the source's last-modified time. The target's
  // folder is never created.
  Status CopyFile(const std::string& from, const std::string& to, bool replace) const;
  // Deletes a file; a read-only file is refused (5), as on the platform.
  Status DeleteFile(const std::string& path) const;

  Status FileSize(const std::string& path, uint64_t& size) const;
  // Last-modified time, as seconds since the epoch and as local date and time.
  Status FileTime(const std::string& path, std::time_t& modified) const;
  Status FileDateTime(const std::string& path, DateTime& modified) const;

  Status ReadFile(const std::string& path, std::string& content) const;
  // Writes the whole file crash-safely (temporary file, flush, rename).
  Status WriteFile(const std::string& path, std::string_view content) const;

  // The name on disk of the ordinary file at `path` (its case as stored), or "" when there is no
  // such file: the directory search that tells whether a file exists.
  std::string FindFileName(const std::string& path) const;

  // The host path of a Windows path ("" when it cannot be resolved).
  std::string Host(const std::string& path) const { return machine_.HostOf(path); }

 private:
  const Machine& machine_;
  // The temporary files of copies and writes: each folder's leftovers are looked for once.
  mutable HostTempFiles temps_;
};

}  // namespace z5
