// Parsing and normalising Windows path text, with no file system involved. The drive map of the
// machine turns a parsed path into a host path.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace z5 {

struct WindowsPath {
  enum class Kind {
    kDriveAbsolute,  // C:\a\b (also C:a, taken from the drive's root)
    kRooted,         // \a\b: the root of the current drive
    kRelative,       // a\b: below the current folder
    kHostAbsolute,   // /a/b: a host path, accepted as it is
    kUnc,            // \\server\share: not supported on this machine
    kInvalid,        // a name with a character that Windows refuses in names
  };
  Kind kind = Kind::kInvalid;
  char drive = 0;                  // upper-case letter for kDriveAbsolute
  std::vector<std::string> parts;  // normalised components: no ".", "..", or empty ones
  std::string problem;             // why the path is invalid

  // "C:\A\B", "\A\B", "A\B" or the host path, rebuilt from the parts.
  std::string Text() const;
};

// Splits at "\" and normalises as Windows does: empty and "." components are dropped, ".." removes
// the component before it and never climbs above the root, trailing dots and spaces of a component
// are removed. A component that holds "/", a control character or one of < > : " | ? * makes the
// path invalid, so that no name can reach outside the folder it is meant for.
WindowsPath ParseWindowsPath(std::string_view path);

}  // namespace z5
