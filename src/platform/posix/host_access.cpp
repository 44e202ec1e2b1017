// Linux: access as permission bits, users from the password database.
#include "platform/host_access.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace z5 {

namespace {

// 01777 adds the sticky bit to 0777: anyone may add entries, but only an entry's owner (or the
// folder's owner, or root) may remove or rename it.
mode_t FolderMode(HostAccess access) {
  switch (access) {
    case HostAccess::kOwnerWrites:
      return 0755;
    case HostAccess::kEveryoneWrites:
      return 0777;
    case HostAccess::kEveryoneAddsFiles:
      return 01777;
  }
  // Reached only by a value outside the three enumerators.
  return 0755;
}

// Both shared kinds give files 0666, since the sticky bit only applies to folders.
mode_t FileMode(HostAccess access) { return access == HostAccess::kOwnerWrites ? 0644 : 0666; }

}  // namespace

// `created` may be null. An existing entry of any kind counts as success and keeps its mode, so
// the access is applied only to a folder made now.
Status MakeHostFolder(const std::string& hostPath, HostAccess access, bool* created) {
  if (created) *created = false;
  if (mkdir(hostPath.c_str(), 0777) != 0) {
    if (errno == EEXIST) return Status::Success();
    return Status::FromErrno("create folder", hostPath, errno);
  }
  if (created) *created = true;
  // The mode is set after mkdir, which the umask would cut.
  if (chmod(hostPath.c_str(), FolderMode(access)) != 0)
    return Status::FromErrno("chmod", hostPath, errno);
  return Status::Success();
}

Status ShareHostPath(const std::string& hostPath, HostAccess access) {
  struct stat st {};
  // A missing path or one owned by another user is left as it is and reported as success, since
  // only the owner (or root) may chmod it.
  if (stat(hostPath.c_str(), &st) != 0 || st.st_uid != geteuid()) return Status::Success();
  mode_t wanted = S_ISDIR(st.st_mode) ? FolderMode(access) : FileMode(access);
  // Compares all mode bits including setuid, setgid and sticky, so extra bits also trigger the
  // chmod.
  if ((st.st_mode & 07777) == wanted) return Status::Success();
  if (chmod(hostPath.c_str(), wanted) != 0) return Status::FromErrno("chmod", hostPath, errno);
  return Status::Success();
}

Status CanWriteHostFolder(const std::string& hostPath) {
  // access(2) checks with the real user and group IDs, not the effective ones.
  if (access(hostPath.c_str(), W_OK) != 0) return Status::FromErrno("write", hostPath, errno);
  return Status::Success();
}

// The host path is opened; `shownAs` is only what the messages name.
Status ProbeHostFileRead(const std::string& hostPath, const std::string& shownAs) {
  // Without waiting: a FIFO would hold the open until a writer came.
  int fd = open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Status::FromErrno("open", shownAs, errno);
  struct stat st {};
  Status s;
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) s = Status::FromErrno("open", shownAs, EISDIR);
  close(fd);
  return s;
}

std::FILE* OpenHostFileForAppend(const std::string& hostPath) {
  // With glibc, "e" opens the stream close-on-exec.
  return std::fopen(hostPath.c_str(), "ae");
}

std::string CurrentUserName() {
  // A user with no password database entry is named by the decimal user ID.
  if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name) return pw->pw_name;
  return std::to_string(geteuid());
}

}  // namespace z5
