// Linux implementation of the host file layer.
#include "platform/host_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace z5 {

namespace {

std::atomic<unsigned> g_temp_counter{0};

std::string TempNameBeside(const std::string& hostPath) {
  std::string dir = HostDirName(hostPath);
  return dir + "/.z5tmp-" + std::to_string(getpid()) + "-" +
         std::to_string(g_temp_counter.fetch_add(1)) + ".tmp";
}

struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  ~Fd() {
    if (fd >= 0) close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
};

Status WriteAll(int fd, std::string_view content, const std::string& path) {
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

// Copies the whole of `in` to `out` with copy_file_range, falling back to sendfile where the
// kernel cannot copy between the two file systems.
Status KernelCopy(int in, int out, off_t size, const std::string& from) {
  off_t left = size;
  while (left > 0) {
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

// Flushes the temporary file, renames it over the target and flushes the folder.
Status Commit(int fd, const std::string& temp, const std::string& target) {
  if (fsync(fd) != 0) {
    int err = errno;
    unlink(temp.c_str());
    return Status::FromErrno("flush", temp, err);
  }
  if (rename(temp.c_str(), target.c_str()) != 0) {
    int err = errno;
    unlink(temp.c_str());
    return Status::FromErrno("rename", target, err);
  }
  int dfd = open(HostDirName(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
  return Status::Success();
}

}  // namespace

std::string HostDirName(const std::string& hostPath) {
  size_t pos = hostPath.rfind('/');
  if (pos == std::string::npos) return ".";
  if (pos == 0) return "/";
  return hostPath.substr(0, pos);
}

Status ReadHostFile(const std::string& hostPath, std::string& content) {
  Fd f(open(hostPath.c_str(), O_RDONLY | O_CLOEXEC));
  if (f.fd < 0) return Status::FromErrno("open", hostPath, errno);
  struct stat st {};
  if (fstat(f.fd, &st) != 0) return Status::FromErrno("stat", hostPath, errno);
  if (S_ISDIR(st.st_mode)) return Status::FromErrno("read", hostPath, EISDIR);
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

Status WriteHostFileAtomic(const std::string& hostPath, std::string_view content) {
  mode_t mode = 0666;
  struct stat st {};
  bool existed = stat(hostPath.c_str(), &st) == 0;
  if (existed) mode = st.st_mode & 07777;
  std::string temp = TempNameBeside(hostPath);
  Fd f(open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, existed ? 0600 : mode));
  if (f.fd < 0) return Status::FromErrno("create", temp, errno);
  if (existed) fchmod(f.fd, mode);
  Status s = WriteAll(f.fd, content, temp);
  if (!s) {
    unlink(temp.c_str());
    return s;
  }
  return Commit(f.fd, temp, hostPath);
}

Status AppendHostFile(const std::string& hostPath, std::string_view content) {
  Fd f(open(hostPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666));
  if (f.fd < 0) return Status::FromErrno("open", hostPath, errno);
  Status s = WriteAll(f.fd, content, hostPath);
  if (!s) return s;
  if (fdatasync(f.fd) != 0) return Status::FromErrno("flush", hostPath, errno);
  return Status::Success();
}

Status CopyHostFileAtomic(const std::string& from, const std::string& to) {
  Fd in(open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.fd < 0) return Status::FromErrno("open", from, errno);
  struct stat st {};
  if (fstat(in.fd, &st) != 0) return Status::FromErrno("stat", from, errno);
  if (S_ISDIR(st.st_mode)) return Status::FromErrno("open", from, EISDIR);
  std::string temp = TempNameBeside(to);
  Fd out(open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (out.fd < 0) return Status::FromErrno("create", temp, errno);
  Status s = KernelCopy(in.fd, out.fd, st.st_size, from);
  if (s) {
    fchmod(out.fd, st.st_mode & 07777);
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    futimens(out.fd, times);
  }
  if (!s) {
    unlink(temp.c_str());
    return s;
  }
  return Commit(out.fd, temp, to);
}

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

HostFileLock::~HostFileLock() {
  if (fd_ >= 0) close(fd_);
}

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
  char* resolved = realpath(hostPath.c_str(), nullptr);
  if (!resolved) return Status::FromErrno("resolve", hostPath, errno);
  real = resolved;
  free(resolved);
  return Status::Success();
}

}  // namespace z5
