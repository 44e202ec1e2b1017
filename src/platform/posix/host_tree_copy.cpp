// Linux side of the tree copy, walk and removal. Everything below the root goes through open
// folders (the *at calls), so that no call walks the whole path again, and the kinds that the
// folder listing gives spare a stat for what is not a file. FICLONE for a reflink,
// copy_file_range otherwise.
#include "platform/host_tree_copy.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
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

// A folder below a root is never entered through a link; the root and its parent may be one.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr int kRootFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// Opens the folder that holds `path` and gives the last name of `path`.
int OpenParent(const std::string& path, std::string& name) {
  const size_t cut = path.find_last_of('/');
  name = cut == std::string::npos ? path : path.substr(cut + 1);
  const std::string parent = cut == std::string::npos ? "." : cut == 0 ? "/" : path.substr(0, cut);
  return open(parent.c_str(), kRootFlags);
}

struct Entry {
  std::string name;
  unsigned char type;  // DT_DIR, DT_REG, ...; DT_UNKNOWN where the file system does not say
};

// The entries of an open folder, read whole before anything below it changes. `fd` stays open.
bool ReadFolder(int fd, std::vector<Entry>& entries) {
  int own = dup(fd);
  if (own < 0) return false;
  DIR* dir = fdopendir(own);
  if (!dir) {
    close(own);
    return false;
  }
  rewinddir(dir);
  while (struct dirent* e = readdir(dir)) {
    if (e->d_name[0] == '.' && (e->d_name[1] == 0 || (e->d_name[1] == '.' && e->d_name[2] == 0)))
      continue;
    entries.push_back({e->d_name, e->d_type});
  }
  closedir(dir);
  return true;
}

std::string Joined(const std::string& relative, const std::string& name) {
  return relative.empty() ? name : relative + "/" + name;
}

std::string HostPath(const std::string& root, const std::string& relative) {
  return relative.empty() ? root : root + "/" + relative;
}

HostFileFacts FactsOf(const struct stat& st) {
  return {st.st_size, st.st_mtim.tv_sec, static_cast<uint32_t>(st.st_mode & 07777),
          static_cast<uint64_t>(st.st_ino)};
}

struct TreeCopy {
  const std::string& fromRoot;
  const std::string& toRoot;
  const LinkableFile& linkable;
  const SharedFolder& shared;
  const HostFileSeen& seen;
  TreeCopyStats& stats;
  // The original's root without links, which the links to shared folders name.
  std::string realRoot;
  // Cleared after the first clone that the file system refuses.
  bool tryClone = true;

  Status File(int fromDir, const char* fromName, int toDir, const char* toName,
              const std::string& relative, const struct stat& st);
  Status Link(int fromDir, int toDir, const std::string& name, const std::string& relative,
              const struct stat& st);
  Status Contents(int in, int out, const std::string& relative, int64_t size);
  Status Folder(int from, int to, const std::string& relative);
  Status Node(int fromDir, int toDir, const std::string& name, const std::string& relative,
              const struct stat& st);
  // Makes the folder `name` in `toDir` as a copy of the open folder `from`.
  Status NewFolder(int from, int toDir, const std::string& name, const std::string& relative,
                   const struct stat& st);
};

Status TreeCopy::Contents(int in, int out, const std::string& relative, int64_t size) {
  if (tryClone && size > 0 && ioctl(out, FICLONE, in) == 0) {
    ++stats.cloned;
    return Status::Success();
  }
  if (size > 0) tryClone = false;
  off_t left = size;
  while (left > 0) {
    ssize_t n = copy_file_range(in, nullptr, out, nullptr, static_cast<size_t>(left), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL)) {
      char buf[65536];
      ssize_t r = read(in, buf, sizeof buf);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0)
        return Status::FromErrno("read", HostPath(fromRoot, relative), r == 0 ? EIO : errno);
      for (ssize_t done = 0; done < r;) {
        ssize_t w = write(out, buf + done, static_cast<size_t>(r - done));
        if (w < 0 && errno == EINTR) continue;
        if (w < 0) return Status::FromErrno("write", HostPath(toRoot, relative), errno);
        done += w;
      }
      n = r;
    } else if (n <= 0) {
      return Status::FromErrno("copy", HostPath(fromRoot, relative), n == 0 ? EIO : errno);
    }
    left -= n;
  }
  return Status::Success();
}

Status TreeCopy::File(int fromDir, const char* fromName, int toDir, const char* toName,
                      const std::string& relative, const struct stat& st) {
  // A file without its owner's write bit may be made writable in place: it is never linked.
  if (!tryClone && (st.st_mode & S_IWUSR) && linkable && linkable(relative) &&
      linkat(fromDir, fromName, toDir, toName, 0) == 0) {
    ++stats.files;
    ++stats.linked;
    if (seen) seen(relative, FactsOf(st));
    return Status::Success();
  }
  Fd in(openat(fromDir, fromName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (in.get() < 0) return Status::FromErrno("open", HostPath(fromRoot, relative), errno);
  Fd out(openat(toDir, toName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                st.st_mode & 07777));
  if (out.get() < 0) return Status::FromErrno("create", HostPath(toRoot, relative), errno);
  ++stats.files;
  stats.bytes += st.st_size;
  if (Status s = Contents(in.get(), out.get(), relative, st.st_size); !s) return s;
  // The permission bits again (the umask cut them at creation), and the original's times.
  fchmod(out.get(), st.st_mode & 07777);
  struct timespec times[2] = {st.st_atim, st.st_mtim};
  if (futimens(out.get(), times) != 0)
    return Status::FromErrno("set the time of", HostPath(toRoot, relative), errno);
  if (seen) {
    struct stat copied {};
    if (fstat(out.get(), &copied) != 0)
      return Status::FromErrno("stat", HostPath(toRoot, relative), errno);
    seen(relative, FactsOf(copied));
  }
  return Status::Success();
}

Status TreeCopy::Link(int fromDir, int toDir, const std::string& name, const std::string& relative,
                      const struct stat& st) {
  std::vector<char> target(static_cast<size_t>(st.st_size) + 1);
  ssize_t n = readlinkat(fromDir, name.c_str(), target.data(), target.size());
  if (n < 0) return Status::FromErrno("read the link", HostPath(fromRoot, relative), errno);
  if (symlinkat(std::string(target.data(), static_cast<size_t>(n)).c_str(), toDir, name.c_str()) !=
      0)
    return Status::FromErrno("create the link", HostPath(toRoot, relative), errno);
  return Status::Success();
}

// Copies the folder `from` into the new folder `to`, then gives it the original's bits and times.
Status TreeCopy::Folder(int from, int to, const std::string& relative) {
  std::vector<Entry> entries;
  if (!ReadFolder(from, entries))
    return Status::FromErrno("open the folder", HostPath(fromRoot, relative), errno);
  for (const Entry& e : entries) {
    const std::string path = Joined(relative, e.name);
    struct stat st {};
    if (fstatat(from, e.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
      return Status::FromErrno("stat", HostPath(fromRoot, path), errno);
    if (Status s = Node(from, to, e.name, path, st); !s) return s;
  }
  return Status::Success();
}

Status TreeCopy::Node(int fromDir, int toDir, const std::string& name, const std::string& relative,
                      const struct stat& st) {
  if (S_ISLNK(st.st_mode)) return Link(fromDir, toDir, name, relative, st);
  if (S_ISREG(st.st_mode)) return File(fromDir, name.c_str(), toDir, name.c_str(), relative, st);
  if (!S_ISDIR(st.st_mode)) return Status::Success();  // sockets, fifos: nothing to copy
  if (shared && shared(relative)) {
    if (symlinkat((realRoot + "/" + relative).c_str(), toDir, name.c_str()) != 0)
      return Status::FromErrno("create the link", HostPath(toRoot, relative), errno);
    ++stats.shared;
    return Status::Success();
  }
  Fd from(openat(fromDir, name.c_str(), kFolderFlags));
  if (from.get() < 0)
    return Status::FromErrno("open the folder", HostPath(fromRoot, relative), errno);
  return NewFolder(from.get(), toDir, name, relative, st);
}

Status TreeCopy::NewFolder(int from, int toDir, const std::string& name,
                           const std::string& relative, const struct stat& st) {
  if (mkdirat(toDir, name.c_str(), 0700) != 0)
    return Status::FromErrno("create the folder", HostPath(toRoot, relative), errno);
  Fd to(openat(toDir, name.c_str(), kFolderFlags));
  if (to.get() < 0) return Status::FromErrno("open the folder", HostPath(toRoot, relative), errno);
  if (Status s = Folder(from, to.get(), relative); !s) return s;
  fchmod(to.get(), st.st_mode & 07777);
  struct timespec times[2] = {st.st_atim, st.st_mtim};
  futimens(to.get(), times);
  return Status::Success();
}

Status ListFolder(int dir, const std::string& root, const std::string& relative,
                  const SkippedPath& skip, const HostFileSeen& seen) {
  std::vector<Entry> entries;
  if (!ReadFolder(dir, entries))
    return Status::FromErrno("open the folder", HostPath(root, relative), errno);
  for (const Entry& e : entries) {
    const std::string path = Joined(relative, e.name);
    if (e.type != DT_DIR && e.type != DT_REG && e.type != DT_UNKNOWN) continue;
    if (skip && skip(path)) continue;
    struct stat st {};
    if (e.type != DT_DIR) {
      if (fstatat(dir, e.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return Status::FromErrno("stat", HostPath(root, path), errno);
      if (S_ISREG(st.st_mode)) seen(path, FactsOf(st));
      if (!S_ISDIR(st.st_mode)) continue;
    }
    Fd sub(openat(dir, e.name.c_str(), kFolderFlags));
    if (sub.get() < 0) return Status::FromErrno("open the folder", HostPath(root, path), errno);
    if (Status s = ListFolder(sub.get(), root, path, skip, seen); !s) return s;
  }
  return Status::Success();
}

// Opens the folder `name` of `dir` for its removal; a folder without the owner's read or search
// bit gets them first.
int OpenForRemoval(int dir, const char* name) {
  int fd = openat(dir, name, kFolderFlags);
  if (fd < 0 && errno == EACCES && fchmodat(dir, name, 0700, 0) == 0)
    fd = openat(dir, name, kFolderFlags);
  return fd;
}

// Removes the entry `name` of the open folder `dir`. `dir` is made writable when it is read-only,
// if it is itself a part of what is removed (`dirRemoved`): the folder that holds the removed
// tree keeps its bits.
Status RemoveEntry(int dir, const std::string& name, const std::string& shown, bool dirRemoved) {
  auto retry = [&](int flags) {
    return (errno == EACCES || errno == EPERM) && dirRemoved && fchmod(dir, 0700) == 0 &&
           unlinkat(dir, name.c_str(), flags) == 0;
  };
  if (unlinkat(dir, name.c_str(), 0) == 0 || errno == ENOENT) return Status::Success();
  if (errno != EISDIR) {
    if (retry(0)) return Status::Success();
    return Status::FromErrno("remove", shown, errno);
  }
  Fd sub(OpenForRemoval(dir, name.c_str()));
  if (sub.get() < 0) return Status::FromErrno("open the folder", shown, errno);
  std::vector<Entry> entries;
  if (!ReadFolder(sub.get(), entries)) return Status::FromErrno("open the folder", shown, errno);
  for (const Entry& e : entries)
    if (Status s = RemoveEntry(sub.get(), e.name, shown + "/" + e.name, true); !s) return s;
  if (unlinkat(dir, name.c_str(), AT_REMOVEDIR) == 0 || retry(AT_REMOVEDIR))
    return Status::Success();
  return Status::FromErrno("remove", shown, errno);
}

}  // namespace

Status CopyHostTree(const std::string& from, const std::string& to,
                    const TreeCopyOptions& options) {
  TreeCopyStats local;
  TreeCopy copy{from,
                to,
                options.linkable,
                options.shared,
                options.seen,
                options.stats ? *options.stats : local,
                ""};
  // The root is copied as what it names, a link as its folder or file.
  struct stat st {};
  if (stat(from.c_str(), &st) != 0) return Status::FromErrno("stat", from, errno);
  std::string name;
  Fd toDir(OpenParent(to, name));
  if (toDir.get() < 0) return Status::FromErrno("open the folder that holds", to, errno);
  char* real = realpath(from.c_str(), nullptr);
  if (!real) return Status::FromErrno("resolve", from, errno);
  copy.realRoot = real;
  free(real);
  if (S_ISDIR(st.st_mode)) {
    Fd fromFd(open(from.c_str(), kRootFlags));
    if (fromFd.get() < 0) return Status::FromErrno("open the folder", from, errno);
    return copy.NewFolder(fromFd.get(), toDir.get(), name, "", st);
  }
  if (!S_ISREG(st.st_mode)) return Status::Success();
  return copy.File(AT_FDCWD, copy.realRoot.c_str(), toDir.get(), name.c_str(), "", st);
}

bool ReadHostFileFacts(const std::string& path, HostFileFacts& facts) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  facts = FactsOf(st);
  return true;
}

Status ListHostFiles(const std::string& root, const SkippedPath& skip, const HostFileSeen& seen) {
  Fd dir(open(root.c_str(), kRootFlags));
  if (dir.get() < 0) return Status::FromErrno("open the folder", root, errno);
  return ListFolder(dir.get(), root, "", skip, seen);
}

Status RemoveHostTree(const std::string& path) {
  std::string name;
  Fd dir(OpenParent(path, name));
  if (dir.get() < 0) return Status::FromErrno("open the folder that holds", path, errno);
  return RemoveEntry(dir.get(), name, path, false);
}

}  // namespace z5
