// A copy of a whole folder tree on the host, for a throw-away copy of a machine: folders, files
// and symbolic links with their permission bits and last-modified times. File contents are shared
// with the original by reflink where the file system can (a copy-on-write clone: writing the copy
// never changes the original), and otherwise copied with the kernel's copy paths, or hard-linked
// where the caller says that nothing will change the file in place (a hard link shares the
// contents and the permission bits with the original; replacing the file by rename is safe).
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
};

// True for a file (its path relative to the tree's root, with "/") that may be hard-linked: one
// that nothing writes, appends to or changes the permission bits of in place. Files without their
// owner's write bit are never linked (making them writable would change the original).
using LinkableFile = std::function<bool(const std::string& relative)>;

// Copies the tree at `from` to `to`, which must not exist. Never writes below `from`.
Status CopyHostTree(const std::string& from, const std::string& to,
                    const LinkableFile& linkable = {}, TreeCopyStats* stats = nullptr);

}  // namespace z5
