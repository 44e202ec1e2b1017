// The name and path rules of install-list entries: a file name or package name is one name, never
// a path, and a folder is a full path, so that nothing an entry writes lands outside the folder it
// is meant for.
#pragma once

#include <string_view>

namespace z5 {

// True for one file or folder name: no "\", "/" or ":" in it, and not only dots and blanks ("."
// and ".." name folders, and Windows drops trailing dots and blanks).
bool IsPlainName(std::string_view name);

// True when the path does not depend on the current folder: a drive path ("C:\..."), a path from
// the root of the current drive ("\..."), a host path ("/...") or a network path. False for ""
// and for a relative path ("A\B"), which would land below whatever the current folder is.
bool IsFullPath(std::string_view path);

}  // namespace z5
