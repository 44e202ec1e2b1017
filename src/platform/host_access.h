// Who may change what the program makes on the host, and the host calls around it that differ
// between systems: folders made with an access, files opened to every user of the machine, the
// current user's name, and host paths by their UTF-8 names. None of them throws.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/error.h"

namespace z5 {

// The access a folder or file of the machine is given when this user makes it.
enum class HostAccess {
  kOwnerWrites,        // every user reads, only its owner (an administrator) changes it
  kEveryoneWrites,     // every user reads and writes
  kEveryoneAddsFiles,  // every user adds files; a user changes only the files it made
};

// Creates one folder level with `access`. A folder that exists already is success and keeps the
// access it has; `created` (when given) says whether this call made it.
Status MakeHostFolder(const std::string& hostPath, HostAccess access, bool* created = nullptr);

// Gives a folder or file that this user owns the `access` (a file gets the same rights without
// the right to run it); one that another user owns, or that cannot be looked at, is left as it
// is.
Status ShareHostPath(const std::string& hostPath, HostAccess access);

// Success when this user may add files to the folder; otherwise the system's refusal.
Status CanWriteHostFolder(const std::string& hostPath);

// Success when the ordinary file can be opened for reading; otherwise why not (a folder is
// refused as access denied), the message naming the file as `shownAs`.
Status ProbeHostFileRead(const std::string& hostPath, const std::string& shownAs);

// Opens a file for appending whole lines, created when it is missing; nullptr on failure. The
// handle is not handed on to child processes.
std::FILE* OpenHostFileForAppend(const std::string& hostPath);

// The name of the user this process runs as.
std::string CurrentUserName();

// The file-system path of a UTF-8 host path, so that names outside ASCII reach the system as
// they are.
inline std::filesystem::path HostFsPath(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}
// The UTF-8 text of a file-system path.
inline std::string HostPathText(const std::filesystem::path& path) {
  std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace z5
