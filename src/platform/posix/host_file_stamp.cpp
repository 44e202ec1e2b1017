// Linux: file stamps from stat(2).
#include "platform/host_file_stamp.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/host_files.h"

namespace z5 {

namespace {

// Seconds times 10^9 plus the fraction, so 2 s and 5 ns give 2000000005.
int64_t Nanoseconds(const timespec& t) {
  return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

}  // namespace

Status StampHostFile(const std::string& hostPath, HostFileStamp& stamp) {
  struct stat st {};
  if (stat(hostPath.c_str(), &st) != 0) {
    int err = errno;
    Status s = Status::FromErrno("open", hostPath, err);
    struct stat parent {};
    // A missing file in an existing folder keeps FromErrno's code; only when the parent folder is
    // missing too is Win32 set to 3.
    if (err == ENOENT && stat(HostDirName(hostPath).c_str(), &parent) != 0) s.Win32 = 3;
    return s;
  }
  stamp.volume = static_cast<uint64_t>(st.st_dev);
  stamp.file = static_cast<uint64_t>(st.st_ino);
  stamp.size = static_cast<int64_t>(st.st_size);
  stamp.modifiedNs = Nanoseconds(st.st_mtim);
  stamp.changedNs = Nanoseconds(st.st_ctim);
  // Set when the fraction is zero, which a file system storing whole seconds always gives but a
  // finer one can also give by chance.
  stamp.coarseTime = st.st_mtim.tv_nsec == 0;
  stamp.folder = S_ISDIR(st.st_mode);
  // No owner write bit: refused as the platform refuses a read-only file (root could write it).
  stamp.readOnly = !(st.st_mode & S_IWUSR);
  return Status::Success();
}

Status TruncateHostFile(const std::string& hostPath, uint64_t size) {
  // truncate(2) also lengthens a shorter file, with zero bytes.
  if (truncate(hostPath.c_str(), static_cast<off_t>(size)) != 0)
    return Status::FromErrno("truncate", hostPath, errno);
  return Status::Success();
}

}  // namespace z5
