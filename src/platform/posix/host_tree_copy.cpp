// Linux side of the tree copy: FICLONE for a reflink, copy_file_range otherwise.
#include "platform/host_tree_copy.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace z5 {

namespace {

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

struct TreeCopy {
  const LinkableFile& linkable;
  TreeCopyStats& stats;
  // Cleared after the first clone that the file system refuses.
  bool tryClone = true;

  Status File(const std::string& from, const std::string& to, const std::string& relative,
              const struct stat& st);
  Status Tree(const std::string& from, const std::string& to, const std::string& relative);
};

Status TreeCopy::File(const std::string& from, const std::string& to, const std::string& relative,
                      const struct stat& st) {
  // A file without its owner's write bit may be made writable in place: it is never linked.
  if (!tryClone && (st.st_mode & S_IWUSR) && linkable && linkable(relative)) {
    if (link(from.c_str(), to.c_str()) == 0) {
      ++stats.files;
      ++stats.linked;
      return Status::Success();
    }
  }
  Fd in(open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) return Status::FromErrno("open", from, errno);
  Fd out(open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777));
  if (out.get() < 0) return Status::FromErrno("create", to, errno);
  ++stats.files;
  stats.bytes += st.st_size;
  if (tryClone && st.st_size > 0 && ioctl(out.get(), FICLONE, in.get()) == 0) {
    ++stats.cloned;
  } else {
    if (st.st_size > 0) tryClone = false;
    off_t left = st.st_size;
    while (left > 0) {
      ssize_t n =
          copy_file_range(in.get(), nullptr, out.get(), nullptr, static_cast<size_t>(left), 0);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL)) {
        char buf[65536];
        ssize_t r = read(in.get(), buf, sizeof buf);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return Status::FromErrno("read", from, r == 0 ? EIO : errno);
        for (ssize_t done = 0; done < r;) {
          ssize_t w = write(out.get(), buf + done, static_cast<size_t>(r - done));
          if (w < 0 && errno == EINTR) continue;
          if (w < 0) return Status::FromErrno("write", to, errno);
          done += w;
        }
        n = r;
      } else if (n <= 0) {
        return Status::FromErrno("copy", from, n == 0 ? EIO : errno);
      }
      left -= n;
    }
  }
  // The permission bits again (the umask cut them at creation), and the original's times.
  fchmod(out.get(), st.st_mode & 07777);
  struct timespec times[2] = {st.st_atim, st.st_mtim};
  if (futimens(out.get(), times) != 0) return Status::FromErrno("set the time of", to, errno);
  return Status::Success();
}

Status TreeCopy::Tree(const std::string& from, const std::string& to, const std::string& relative) {
  struct stat st {};
  if (lstat(from.c_str(), &st) != 0) return Status::FromErrno("stat", from, errno);
  if (S_ISLNK(st.st_mode)) {
    std::vector<char> target(static_cast<size_t>(st.st_size) + 1);
    ssize_t n = readlink(from.c_str(), target.data(), target.size());
    if (n < 0) return Status::FromErrno("read the link", from, errno);
    if (symlink(std::string(target.data(), static_cast<size_t>(n)).c_str(), to.c_str()) != 0)
      return Status::FromErrno("create the link", to, errno);
    return Status::Success();
  }
  if (S_ISREG(st.st_mode)) return File(from, to, relative, st);
  if (!S_ISDIR(st.st_mode)) return Status::Success();  // sockets, fifos: nothing to copy
  if (mkdir(to.c_str(), 0700) != 0) return Status::FromErrno("create the folder", to, errno);
  DIR* dir = opendir(from.c_str());
  if (!dir) return Status::FromErrno("open the folder", from, errno);
  std::vector<std::string> names;
  while (struct dirent* e = readdir(dir)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  closedir(dir);
  for (const std::string& name : names)
    if (Status s = Tree(from + "/" + name, to + "/" + name,
                        relative.empty() ? name : relative + "/" + name);
        !s)
      return s;
  chmod(to.c_str(), st.st_mode & 07777);
  struct timespec times[2] = {st.st_atim, st.st_mtim};
  utimensat(AT_FDCWD, to.c_str(), times, 0);
  return Status::Success();
}

}  // namespace

Status CopyHostTree(const std::string& from, const std::string& to, const LinkableFile& linkable,
                    TreeCopyStats* stats) {
  TreeCopyStats local;
  TreeCopy copy{linkable, stats ? *stats : local};
  return copy.Tree(from, to, "");
}

}  // namespace z5
