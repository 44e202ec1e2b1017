// Linux back end of the file services on Windows paths.
#include "platform/file_system.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/host_files.h"

namespace z5 {

namespace {

// Messages name the Windows path the caller gave, with the system's text.
Status Fail(const std::string& call, const std::string& path, int err) {
  // The message names the caller's Windows path rather than the host path ToHost produced.
  return Status::FromErrno(call, path, err);
}

// True when another process holds an exclusive lock on the file (a file held without sharing).
bool HeldByOther(int fd) {
  // A non-blocking shared flock fails with EWOULDBLOCK only while someone holds an exclusive
  // flock. Any other failure counts as not held, and a lock taken here is dropped at once so the
  // probe leaves nothing behind.
  if (flock(fd, LOCK_SH | LOCK_NB) != 0) return errno == EWOULDBLOCK;
  flock(fd, LOCK_UN);
  return false;
}

Status SharingViolation(const std::string& call, const std::string& path) {
  // Win32 code 32, with the platform's own wording.
  return Status::Failure(32, call + " \"" + path +
                                 "\": The process cannot access the file because it is being "
                                 "used by another process (32)");
}

}  // namespace

bool FileSystem::FolderExists(const std::string& path) const {
  std::string host;
  // A path that does not map to a host path answers false rather than an error.
  if (!machine_.ToHost(path, host)) return false;
  struct stat st {};
  return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileSystem::FileExists(const std::string& path) const {
  std::string host;
  if (!machine_.ToHost(path, host)) return false;
  struct stat st {};
  return stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

Status FileSystem::CreateFolder(const std::string& path) const {
  std::string host;
  if (Status s = machine_.ToHost(path, host); !s) return s;
  // mkdir makes one level only and is cut by the umask. A missing parent (ENOENT) is given Win32
  // code 3, and an existing entry (EEXIST) is given 183.
  if (mkdir(host.c_str(), 0777) != 0) {
    int err = errno;
    Status s = Fail("create folder", path, err);
    if (err == ENOENT) s.Win32 = 3;
    if (err == EEXIST) s.Win32 = 183;
    return s;
  }
  // machine_ hears of the new host path only after mkdir succeeded.
  machine_.NoteCreated(host);
  return Status::Success();
}

int32_t FileSystem::GetFileState(const std::string& path) const {
  std::string host;
  // Returns 1 for an unmapped path or a failed open, and 2 for permission denied, a folder or a
  // file another process holds. Otherwise it returns 0.
  if (!machine_.ToHost(path, host)) return 1;
  // Without waiting: a FIFO would hold the open until a writer came.
  int fd = open(host.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return (errno == EACCES || errno == EPERM) ? 2 : 1;
  struct stat st {};
  int32_t state = 0;
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode))
    state = 2;  // the platform refuses to open a folder as a file with access denied
  else if (HeldByOther(fd))
    state = 2;
  close(fd);
  return state;
}

Status FileSystem::SetAttributesNormal(const std::string& path) const {
  std::string host;
  if (Status s = machine_.ToHost(path, host); !s) return s;
  struct stat st {};
  if (stat(host.c_str(), &st) != 0) return Fail("set attributes", path, errno);
  // Only a missing owner write bit is added; the other bits are kept, and an already writable file
  // sees no chmod.
  if ((st.st_mode & S_IWUSR) == 0 && chmod(host.c_str(), (st.st_mode & 07777) | S_IWUSR) != 0)
    return Fail("set attributes", path, errno);
  return Status::Success();
}

Status FileSystem::SetReadOnly(const std::string& path) const {
  std::string host;
  if (Status s = machine_.ToHost(path, host); !s) return s;
  struct stat st {};
  if (stat(host.c_str(), &st) != 0) return Fail("set attributes", path, errno);
  // All three write bits are cleared. IsReadOnly tests only the owner bit, so SetAttributesNormal
  // afterwards restores owner write alone.
  if (chmod(host.c_str(), st.st_mode & 07777 & ~(S_IWUSR | S_IWGRP | S_IWOTH)) != 0)
    return Fail("set attributes", path, errno);
  return Status::Success();
}

bool FileSystem::IsReadOnly(const std::string& path) const {
  std::string host;
  if (!machine_.ToHost(path, host)) return false;
  struct stat st {};
  return stat(host.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0;
}

// The checks run in order: both paths map, the source is a regular file, the target is not a
// folder, and source and target are not the same inode (before `replace` is looked at). Then an
// existing target needs `replace`, owner write and no exclusive flock.
Status FileSystem::CopyFile(const std::string& from, const std::string& to, bool replace) const {
  std::string hostFrom, hostTo;
  if (Status s = machine_.ToHost(from, hostFrom); !s) return s;
  if (Status s = machine_.ToHost(to, hostTo); !s) return s;
  struct stat src {};
  if (stat(hostFrom.c_str(), &src) != 0) return Fail("copy", from, errno);
  if (!S_ISREG(src.st_mode)) return Fail("copy", from, EISDIR);
  struct stat dst {};
  if (stat(hostTo.c_str(), &dst) == 0) {
    if (S_ISDIR(dst.st_mode)) return Fail("copy to", to, EISDIR);
    // Two Windows paths can reach one host file, for example through two drive letters, and such a
    // copy is refused even when `replace` is true.
    if (src.st_dev == dst.st_dev && src.st_ino == dst.st_ino)
      return Status::Failure(32, "copy \"" + from + "\" to \"" + to +
                                     "\": the source and the "
                                     "target are the same file (32)");
    if (!replace) return Status::Failure(80, "copy to \"" + to + "\": The file exists (80)");
    if ((dst.st_mode & S_IWUSR) == 0) return Fail("copy to", to, EACCES);
    int fd = open(hostTo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);  // a FIFO: no wait
    // If the target cannot be opened for reading, the lock probe is skipped and the copy itself
    // decides.
    if (fd >= 0) {
      bool held = HeldByOther(fd);
      close(fd);
      if (held) return SharingViolation("copy to", to);
    }
  }
  // The copy goes through temps_, and the target is only noted as created when it succeeded.
  Status s = CopyHostFileAtomic(hostFrom, hostTo, temps_);
  if (!s) {
    // Name the Windows paths, keep the system's text.
    s.Text = "copy \"" + from + "\" to \"" + to + "\": " + s.Text;
    // Only the text is prefixed; Errno stays, and ENOENT is additionally given Win32 code 3.
    if (s.Errno == ENOENT) s.Win32 = 3;
  } else {
    machine_.NoteCreated(hostTo);
  }
  return s;
}

Status FileSystem::DeleteFile(const std::string& path) const {
  std::string host;
  if (Status s = machine_.ToHost(path, host); !s) return s;
  struct stat st {};
  // lstat makes a symbolic link itself the thing deleted, not its target. Its own mode bits are
  // not checked for read-only.
  if (lstat(host.c_str(), &st) != 0) return Fail("delete", path, errno);
  if (S_ISDIR(st.st_mode)) return Fail("delete", path, EISDIR);
  if (!S_ISLNK(st.st_mode) && (st.st_mode & S_IWUSR) == 0) return Fail("delete", path, EACCES);
  if (unlink(host.c_str()) != 0) return Fail("delete", path, errno);
  // Told only after unlink succeeded, with the host path.
  machine_.NoteRemoved(host);
  return Status::Success();
}

Status FileSystem::FileSize(const std::string& path, uint64_t& size) const {
  std::string host;
  if (Status s = machine_.ToHost(path, host); !s) return s;
  struct stat st {};
  if (stat(host.c_str(), &st) != 0) return Fail("size of", path, errno);
  // There is no regular-file check, so a folder's st_size is answered as well.
  size = static_cast<uint64_t>(st.st_size);
  return Status::Success();
}

Status FileSystem::FileTime(const std::string& path, std::time_t& modified) const {
  std::string host;
  if (Status s = machine_.ToHost(path, host); !s) return s;
  struct stat st {};
  if (stat(host.c_str(), &st) != 0) return Fail("time of", path, errno);
  // Whole seconds only; the nanosecond part is dropped.
  modified = st.st_mtim.tv_sec;
  return Status::Success();
}

Status FileSystem::ReadFile(const std::string& path, std::string& content) const {
  std::string host;
  if (Status s = machine_.ToHost(path, host); !s) return s;
  Status s = ReadHostFile(host, content);
  // ReadHostFile's status is rebuilt around the Windows path, keeping only its Errno.
  if (!s) s = Fail("open", path, s.Errno);
  return s;
}

std::string FileSystem::FindFileName(const std::string& path) const {
  std::string host;
  if (!machine_.ToHost(path, host)) return "";
  struct stat st {};
  // Returns "" for a missing path or a non-file. Otherwise it returns the last component of the
  // host path ToHost produced, so "/m/drive_c/a.txt" gives "a.txt".
  if (stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return "";
  size_t slash = host.rfind('/');
  return host.substr(slash + 1);
}

}  // namespace z5
