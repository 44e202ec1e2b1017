// A copy of a whole folder tree on the host, for a throw-away copy of a machine: folders, files
// and symbolic links with their permission bits and last-modified times. File contents are shared
// with the original by reflink where the file system can (a copy-on-write clone: writing the copy
// never changes the original), and otherwise copied with the kernel's copy paths, or hard-linked
// where the caller says that nothing will change the file in place (a hard link shares the
// contents and the permission bits with the original; replacing the file by rename is safe).
// Folders that the caller knows nothing will write below may be shared: the copy holds a link to
// the original folder in their place. Beside it, the walk that lists the files of such a copy and
// the removal of the copy.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/error.h"

namespace z5 {

struct TreeCopyStats {
  int64_t files = 0;
  int64_t cloned = 0;  // of them, shared by reflink
  int64_t linked = 0;  // of them, hard links
  int64_t bytes = 0;
  int64_t shared = 0;  // folders held as links to the original's
};

// What the host says of a regular file, as a run may change it.
struct HostFileFacts {
  int64_t size = 0;
  int64_t mtime = 0;  // seconds since the epoch
  uint32_t mode = 0;  // permission bits
  uint64_t inode = 0;
};

// True for a file (its path relative to the tree's root, with "/") that may be hard-linked: one
// that nothing writes, appends to or changes the permission bits of in place. Files without their
// owner's write bit are never linked (making them writable would change the original).
using LinkableFile = std::function<bool(const std::string& relative)>;

// Told of every regular file of a tree (its path relative to the tree's root, with "/") with its
// facts.
using HostFileSeen = std::function<void(const std::string& relative, const HostFileFacts& facts)>;

// True for a folder (its path relative to the tree's root, with "/") that the copy holds as a
// link to the original folder: one below which nothing writes, creates, removes or changes
// permission bits.
using SharedFolder = std::function<bool(const std::string& relative)>;

struct TreeCopyOptions {
  LinkableFile linkable;
  SharedFolder shared;
  // Told of each file of the copy with the facts it has there (a hard link keeps the
  // original's); not of the files below a shared folder.
  HostFileSeen seen;
  TreeCopyStats* stats = nullptr;
};

// Copies the tree at `from` to `to`, which must not exist; `from` itself may be a link, and what
// it names is copied. Never writes below `from`.
Status CopyHostTree(const std::string& from, const std::string& to,
                    const TreeCopyOptions& options = {});

// The facts of the regular file at `path`, itself not a link; false for anything else.
bool ReadHostFileFacts(const std::string& path, HostFileFacts& facts);

// True for a path (relative to the walked tree's root, with "/") that a walk leaves out, with
// everything below it.
using SkippedPath = std::function<bool(const std::string& relative)>;

// Tells `seen` of every regular file below the folder `root`, without following links.
Status ListHostFiles(const std::string& root, const SkippedPath& skip, const HostFileSeen& seen);

// Removes `path` and everything below it, read-only folders among them; a path that does not
// exist is no failure.
Status RemoveHostTree(const std::string& path);

}  // namespace z5
