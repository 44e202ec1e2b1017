// Linux implementation of the host file layer.
#include "platform/host_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "platform/host_temp_name.h"

namespace z5 {

namespace {

// Owns one descriptor and closes it when it goes out of scope; a failed open's -1 is held and
// never closed. Copying is deleted, so each descriptor is closed at most once.
struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  ~Fd() {
    if (fd >= 0) close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
};

}  // namespace

// A single write may take fewer bytes than asked, so this loops until the whole view is written,
// retrying on EINTR. Empty content succeeds without any call. `path` only names the file in the
// error.
Status WriteAllTo(int fd, std::string_view content, const std::string& path) {
  size_t done = 0;
  while (done < content.size()) {
    ssize_t n = write(fd, content.data() + done, content.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Status::FromErrno("write", path, errno);
    }
    done += static_cast<size_t>(n);
  }
  return Status::Success();
}

// A name whose embedded pid is zero or less, or is this process's own, is never a leftover. kill
// with signal 0 sends nothing and only probes the pid, so only ESRCH (no such process) marks the
// file as abandoned.
bool HostTempFiles::IsLeftover(std::string_view name) {
  pid_t pid = static_cast<pid_t>(TempNamePid(name));
  // A process of another user answers EPERM: it is alive.
  return pid > 0 && pid != getpid() && kill(pid, 0) != 0 && errno == ESRCH;
}

void HostTempFiles::Sweep(const std::string& folder) {
  // The insert fails for a folder already in swept_, so each HostTempFiles object scans a given
  // folder once.
  if (!swept_.insert(folder).second) return;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  // For the root folder the base is empty, so entries become "/name" rather than "//name". Unlink
  // failures are ignored.
  std::string base = folder == "/" ? "" : folder;
  while (dirent* entry = readdir(dir))
    if (IsLeftover(entry->d_name)) unlink((base + "/" + entry->d_name).c_str());
  closedir(dir);
}

// O_EXCL makes open fail on any existing name, so a file is never shared. On EEXIST the next
// counter value is tried. next_ keeps counting across calls. The creation mode is still cut by the
// umask.
Status HostTempFiles::Create(const std::string& folder, unsigned mode, int& fd, std::string& path) {
  Sweep(folder);
  std::string base = (folder == "/" ? "" : folder) + "/";
  for (int tries = 0;; ++tries) {
    path = base + TempFileName(static_cast<uint64_t>(getpid()), next_++);
    fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd >= 0) return Status::Success();
    // Tries run from 0 to 100, so after 101 taken names the EEXIST itself is returned.
    if (errno != EEXIST || tries == 100) return Status::FromErrno("create", path, errno);
  }
}

namespace {

// Copies the whole of `in` to `out` with copy_file_range, falling back to sendfile where the
// kernel cannot copy between the two file systems.
Status KernelCopy(int in, int out, off_t size, const std::string& from) {
  off_t left = size;
  while (left > 0) {
    // Null offsets make both descriptors' own file positions advance, so each pass continues where
    // the last one stopped.
    ssize_t n = copy_file_range(in, nullptr, out, nullptr, static_cast<size_t>(left), 0);
    if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL))
      n = sendfile(out, in, nullptr, static_cast<size_t>(left));
    if (n < 0) {
      if (errno == EINTR) continue;
      return Status::FromErrno("copy", from, errno);
    }
    if (n == 0) break;  // the source became shorter while copying
    left -= n;
  }
  return Status::Success();
}

// Flushes the temporary file's data, renames it over the target and, with `flushFolder`, flushes
// the folder so that the rename itself is on disk.
Status Commit(int fd, const std::string& temp, const std::string& target, bool flushFolder) {
  // The data is flushed before the rename, so the target never names a file whose data is not yet
  // on disk. errno is saved before unlink, which could overwrite it.
  if (fdatasync(fd) != 0) {
    int err = errno;
    unlink(temp.c_str());
    return Status::FromErrno("flush", temp, err);
  }
  if (rename(temp.c_str(), target.c_str()) != 0) {
    int err = errno;
    unlink(temp.c_str());
    return Status::FromErrno("rename", target, err);
  }
  // Failing to open or flush the folder is ignored; the rename has already succeeded.
  if (flushFolder) {
    int dfd = open(HostDirName(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
      fsync(dfd);
      close(dfd);
    }
  }
  return Status::Success();
}

// Opens a file for reading without waiting: a FIFO put where a file was expected (even between a
// check of its kind and this open) would otherwise hold the open until some process writes to it.
// Reads of an ordinary file ignore O_NONBLOCK.
int OpenForReading(const std::string& hostPath) {
  return open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

// Only an ordinary file is read or copied: a folder is refused as the platform refuses it (access
// denied), and so is a FIFO, a socket or a device, whose reading could wait for ever or never end
// (/dev/zero).
Status OrdinaryFileOnly(const struct stat& st, const std::string& call,
                        const std::string& hostPath) {
  if (S_ISREG(st.st_mode)) return Status::Success();
  if (S_ISDIR(st.st_mode)) return Status::FromErrno(call, hostPath, EISDIR);
  Status s = Status::FromErrno(call, hostPath, EACCES);
  // The text is replaced so that the message names the kind of file, not a bare access-denied
  // reason.
  s.Text = call + " \"" + hostPath + "\": not an ordinary file (a FIFO, a socket or a device)";
  return s;
}

}  // namespace

// Examples: "a/b" gives "a", "/a" gives "/", "a" gives ".", and "a/b/" gives "a/b".
std::string HostDirName(const std::string& hostPath) {
  size_t pos = hostPath.rfind('/');
  if (pos == std::string::npos) return ".";
  if (pos == 0) return "/";
  return hostPath.substr(0, pos);
}

// The kind is checked with fstat on the open descriptor, so it is the file actually read. content
// is cleared only after that check, but a read error leaves the partial data in it. st_size only
// sizes the reservation: reading runs to end of file, so a file that changes size is still read
// whole.
Status ReadHostFile(const std::string& hostPath, std::string& content) {
  Fd f(OpenForReading(hostPath));
  if (f.fd < 0) return Status::FromErrno("open", hostPath, errno);
  struct stat st {};
  if (fstat(f.fd, &st) != 0) return Status::FromErrno("stat", hostPath, errno);
  if (Status s = OrdinaryFileOnly(st, "read", hostPath); !s) return s;
  content.clear();
  content.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    ssize_t n = read(f.fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Status::FromErrno("read", hostPath, errno);
    }
    if (n == 0) break;
    content.append(buf, static_cast<size_t>(n));
  }
  return Status::Success();
}

// content is cleared first, so a failure to open or stat leaves it empty. A range past the end
// gives a short result. For example, a 10-byte file with offset 8 and length 5 gets 2 bytes, then
// 0, and content ends at 2 bytes.
Status ReadHostFileRange(const std::string& hostPath, uint64_t offset, size_t length,
                         std::string& content) {
  content.clear();
  // A FIFO put in the file's place since it was indexed must not hold the run.
  Fd f(OpenForReading(hostPath));
  if (f.fd < 0) return Status::FromErrno("open", hostPath, errno);
  struct stat st {};
  if (fstat(f.fd, &st) != 0) return Status::FromErrno("stat", hostPath, errno);
  if (Status s = OrdinaryFileOnly(st, "read", hostPath); !s) return s;
  content.resize(length);
  size_t got = 0;
  while (got < length) {
    ssize_t n = pread(f.fd, content.data() + got, length - got, static_cast<off_t>(offset + got));
    if (n < 0) {
      if (errno == EINTR) continue;
      content.clear();
      return Status::FromErrno("read", hostPath, errno);
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  content.resize(got);
  return Status::Success();
}

// An existing file's permission bits, setuid and sticky included, carry over; a new file gets 0666
// less the umask. The temp file is created in the target's folder, so the rename stays on one file
// system.
Status WriteHostFileAtomic(const std::string& hostPath, std::string_view content,
                           HostTempFiles& temps) {
  mode_t mode = 0666;
  struct stat st {};
  bool existed = stat(hostPath.c_str(), &st) == 0;
  if (existed) mode = st.st_mode & 07777;
  std::string temp;
  int fd = -1;
  if (Status s = temps.Create(HostDirName(hostPath), existed ? 0600 : mode, fd, temp); !s) return s;
  Fd f(fd);
  // fchmod ignores the umask, so the new file gets exactly the old bits, which the 0600 at
  // creation could not give. Its result is not checked.
  if (existed) fchmod(f.fd, mode);
  Status s = WriteAllTo(f.fd, content, temp);
  if (!s) {
    unlink(temp.c_str());
    return s;
  }
  return Commit(f.fd, temp, hostPath, true);
}

// A fresh HostTempFiles is used, so the target's folder is swept on every call.
Status WriteHostFileAtomic(const std::string& hostPath, std::string_view content) {
  HostTempFiles temps;
  return WriteHostFileAtomic(hostPath, content, temps);
}

// O_APPEND puts each write at the current end, even with other writers. No temp file is used, so a
// failed write can leave part of content appended.
Status AppendHostFile(const std::string& hostPath, std::string_view content) {
  Fd f(open(hostPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666));
  if (f.fd < 0) return Status::FromErrno("open", hostPath, errno);
  Status s = WriteAllTo(f.fd, content, hostPath);
  if (!s) return s;
  if (fdatasync(f.fd) != 0) return Status::FromErrno("flush", hostPath, errno);
  return Status::Success();
}

// The copy goes to a 0600 temp file and gets the source's bits and times only after all the data
// is in. If the source shrinks while copying, KernelCopy stops early and the shorter file is still
// committed.
Status CopyHostFileAtomic(const std::string& from, const std::string& to, HostTempFiles& temps) {
  Fd in(OpenForReading(from));
  if (in.fd < 0) return Status::FromErrno("open", from, errno);
  struct stat st {};
  if (fstat(in.fd, &st) != 0) return Status::FromErrno("stat", from, errno);
  if (Status s = OrdinaryFileOnly(st, "open", from); !s) return s;
  std::string temp;
  int fd = -1;
  if (Status s = temps.Create(HostDirName(to), 0600, fd, temp); !s) return s;
  Fd out(fd);
  Status s = KernelCopy(in.fd, out.fd, st.st_size, from);
  if (!s) {
    unlink(temp.c_str());
    return s;
  }
  // Write-back starts now; the flush in Commit then waits for less.
  sync_file_range(out.fd, 0, 0, SYNC_FILE_RANGE_WRITE);
  fchmod(out.fd, st.st_mode & 07777);
  // Index 0 is the access time and index 1 the modification time, as futimens expects. Failures of
  // fchmod and futimens are ignored.
  struct timespec times[2] = {st.st_atim, st.st_mtim};
  futimens(out.fd, times);
  return Commit(out.fd, temp, to, false);
}

// The lock is taken on a separate "<path>.lock" file, so the file itself can be replaced by rename
// while the lock is held. The constructor blocks until it gets the exclusive flock. On failure
// status_ is set and fd_ is -1.
HostFileLock::HostFileLock(const std::string& hostPath) {
  std::string lockPath = hostPath + ".lock";
  fd_ = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    status_ = Status::FromErrno("lock", lockPath, errno);
    return;
  }
  fchmod(fd_, 0666);  // every user of the machine takes the same lock
  while (flock(fd_, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    status_ = Status::FromErrno("lock", lockPath, errno);
    close(fd_);
    fd_ = -1;
    return;
  }
}

// Closing the descriptor releases the flock. O_CLOEXEC keeps child programs from holding the lock.
HostFileLock::~HostFileLock() {
  if (fd_ >= 0) close(fd_);
}

HostAppendFile::~HostAppendFile() {
  if (fd_ >= 0) close(fd_);
  if (lockFd_ >= 0) close(lockFd_);
}

// Neither file is created here; both must exist. Descriptors that opened before a failure stay
// held until the destructor. The device, inode and size recorded here are what Unchanged compares
// against.
bool HostAppendFile::Open(const std::string& hostPath) {
  fd_ = open(hostPath.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  lockFd_ = open((hostPath + ".lock").c_str(), O_RDWR | O_CLOEXEC);
  struct stat st {};
  if (fd_ < 0 || lockFd_ < 0 || fstat(fd_, &st) != 0) return false;
  path_ = hostPath;
  volume_ = static_cast<uint64_t>(st.st_dev);
  id_ = static_cast<uint64_t>(st.st_ino);
  size_ = static_cast<uint64_t>(st.st_size);
  return true;
}

bool HostAppendFile::Lock() {
  // Only EINTR is retried; any other error returns false without the lock.
  while (flock(lockFd_, LOCK_EX) != 0)
    if (errno != EINTR) return false;
  return true;
}

void HostAppendFile::Unlock() { flock(lockFd_, LOCK_UN); }

// stat follows the path again, so a rename over it changes device or inode. An append by another
// writer changes the size. For example, after opening at 100 bytes and one Write of 20, size_ is
// 120; a foreign 5-byte append makes stat report 125, so the result is false. The owner's write
// bit must also still be set.
bool HostAppendFile::Unchanged() const {
  struct stat st {};
  return stat(path_.c_str(), &st) == 0 && static_cast<uint64_t>(st.st_dev) == volume_ &&
         static_cast<uint64_t>(st.st_ino) == id_ && static_cast<uint64_t>(st.st_size) == size_ &&
         (st.st_mode & S_IWUSR);
}

Status HostAppendFile::Write(std::string_view content) {
  Status s = WriteAllTo(fd_, content, path_);
  // size_ grows only when the whole content was written, so after a partial write it still marks
  // the last complete end.
  if (s) size_ += content.size();
  return s;
}

// Truncates back to size_, dropping any partly written tail.
bool HostAppendFile::CutBack() { return ftruncate(fd_, static_cast<off_t>(size_)) == 0; }

Status HostAppendFile::Flush() {
  if (fdatasync(fd_) != 0) return Status::FromErrno("flush", path_, errno);
  return Status::Success();
}

// stat follows links, so a link to a folder reports kFolder and a dangling link kMissing. An empty
// path gives kMissing without any call. Sockets fall to kOther.
FileKind HostFileKind(const std::string& hostPath) {
  struct stat st {};
  if (hostPath.empty() || stat(hostPath.c_str(), &st) != 0) return FileKind::kMissing;
  if (S_ISREG(st.st_mode)) return FileKind::kFile;
  if (S_ISDIR(st.st_mode)) return FileKind::kFolder;
  if (S_ISFIFO(st.st_mode)) return FileKind::kPipe;
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return FileKind::kDevice;
  return FileKind::kOther;
}

Status RealHostPath(const std::string& hostPath, std::string& real) {
  // With a null buffer realpath allocates the result, which is copied and then freed. A path that
  // does not exist fails.
  char* resolved = realpath(hostPath.c_str(), nullptr);
  if (!resolved) return Status::FromErrno("resolve", hostPath, errno);
  real = resolved;
  free(resolved);
  return Status::Success();
}

}  // namespace z5
