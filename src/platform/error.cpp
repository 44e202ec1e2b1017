/*
 * Maps errno values to platform error codes and those codes to runtime error numbers. A failed
 * system call thus becomes a Status whose text names the call and its argument, and ThrowIfFailed
 * turns it into a Z5Error.
 */
#include "platform/error.h"

#include <cerrno>
#include <cstring>

namespace z5 {

namespace {

int32_t Win32FromErrno(int err) {
  switch (err) {
    case 0:
      return 0;
    case ENOENT:
      return 2;  // ERROR_FILE_NOT_FOUND; callers that know better pass 3
    case ENOTDIR:
      return 3;  // ERROR_PATH_NOT_FOUND
    case EACCES:
    case EPERM:
    case EROFS:
      return 5;  // ERROR_ACCESS_DENIED
    case EBADF:
      return 6;  // ERROR_INVALID_HANDLE
    case ENOMEM:
      return 8;  // ERROR_NOT_ENOUGH_MEMORY
    case EWOULDBLOCK:
      return 32;  // ERROR_SHARING_VIOLATION
    case EEXIST:
      return 80;  // ERROR_FILE_EXISTS
    case ENOSPC:
#ifdef EDQUOT  // a quota exists only where the C library defines it
    case EDQUOT:
#endif
      return 112;  // ERROR_DISK_FULL
    case EINVAL:
    case ENAMETOOLONG:
      return 123;  // ERROR_INVALID_NAME
    case ENOTEMPTY:
      return 145;  // ERROR_DIR_NOT_EMPTY
    case EISDIR:
      // A folder where a file was expected counts as access denied, like 5 above.
      return 5;
    default:
      return 1117;  // ERROR_IO_DEVICE
  }
}

}  // namespace

Status Status::FromErrno(const std::string& call, const std::string& argument, int err) {
  Status s;
  s.Errno = err;
  s.Win32 = Win32FromErrno(err);
  // Errno 0 maps to 0, which would read as success, so a status built from a call must not be Ok()
  // and falls back to 1117.
  if (s.Win32 == 0) s.Win32 = 1117;
  s.Text = call + " \"" + argument + "\": " + std::strerror(err) + " (" + std::to_string(err) + ")";
  return s;
}

int32_t Status::ErrNumber() const {
  switch (Win32) {
    case 0:
      return 0;
    case 2:
      return errnum::kFileNotFound;
    case 3:
      return errnum::kPathNotFound;
    case 5:
    case 32:
      return errnum::kPermissionDenied;
    case 80:
    // CreateFolder reports 183 for a folder that exists already; it becomes the same runtime error
    // as 80.
    case 183:
      return errnum::kFileAlreadyExists;
    case 112:
      return errnum::kDiskFull;
    case 123:
      return errnum::kBadFileNameOrNumber;
    default:
      return errnum::kPathFileAccessError;
  }
}

void Status::ThrowIfFailed(const std::string& source) const {
  if (!Ok()) throw Z5Error(ErrNumber(), source, Text);
}

}  // namespace z5
