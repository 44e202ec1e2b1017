// Windows back end of the file services: the machine's Windows paths go to the W functions.
#include "platform/file_system.h"

#include "platform/host_files.h"
#include "platform/win32/wide_text.h"

// The class's member names, not the system's A/W macros of the same names.
#undef CopyFile
#undef DeleteFile

namespace z5 {

namespace {

// Builds a failure for `call` on `path` carrying the Windows sharing-violation code, the same way
// other refusals here carry access-denied or file-exists codes.
Status SharingViolation(const std::string& call, const std::string& path) {
  return Win32Failure(call, path, ERROR_SHARING_VIOLATION);
}

// Fills `data` with attributes, size and times in one call without opening the file; false when
// they cannot be read, a missing path included.
bool Attributes(const std::string& host, WIN32_FILE_ATTRIBUTE_DATA& data) {
  return GetFileAttributesExW(Widen(host).c_str(), GetFileExInfoStandard, &data) != 0;
}

bool IsFolder(const WIN32_FILE_ATTRIBUTE_DATA& data) {
  return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The volume and file index that tell one file from another, whatever names it has.
bool FileIdentity(const std::string& host, BY_HANDLE_FILE_INFORMATION& info) {
  // Asks for no access and shares every way, so a file that another process holds can still be
  // identified; backup semantics let a folder open as well.
  ScopedHandle h(CreateFileW(Widen(host).c_str(), 0,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return h.Valid() && GetFileInformationByHandle(h.Get(), &info);
}

}  // namespace

// False when the path does not convert to a host path or its attributes cannot be read, so a
// missing path is neither a folder nor a file.
bool FileSystem::FolderExists(const std::string& path) const {
  std::string host;
  WIN32_FILE_ATTRIBUTE_DATA data{};
  return machine_.ToHost(path, host) && Attributes(host, data) && IsFolder(data);
}

bool FileSystem::FileExists(const std::string& path) const {
  std::string host;
  WIN32_FILE_ATTRIBUTE_DATA data{};
  return machine_.ToHost(path, host) && Attributes(host, data) && !IsFolder(data);
}

Status FileSystem::CreateFolder(const std::string& path) const {
  std::string host;
  // A path that does not convert returns the machine's own status unchanged.
  if (Status s = machine_.ToHost(path, host); !s) return s;
  if (!CreateDirectoryW(Widen(host).c_str(), nullptr))
    return LastWin32Failure("create folder", path);
  return Status::Success();
}

// Returns 0 when the file opens for reading, 2 when it is refused, and 1 for anything else, an
// unconvertible or missing path included.
int32_t FileSystem::GetFileState(const std::string& path) const {
  std::string host;
  if (!machine_.ToHost(path, host)) return 1;
  // Opening for reading while others read and write: refused (2) when access is denied or
  // another process holds the file without sharing it; a folder is refused the same way.
  ScopedHandle h(CreateFileW(Widen(host).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (h.Valid()) return 0;
  DWORD err = GetLastError();
  // For example, a file held by another process without read sharing gives ERROR_SHARING_VIOLATION
  // and 2; a missing file gives ERROR_FILE_NOT_FOUND and 1.
  return err == ERROR_ACCESS_DENIED || err == ERROR_SHARING_VIOLATION || err == ERROR_LOCK_VIOLATION
             ? 2
             : 1;
}

Status FileSystem::SetAttributesNormal(const std::string& path) const {
  std::string host;
  if (Status s = machine_.ToHost(path, host); !s) return s;
  if (!SetFileAttributesW(Widen(host).c_str(), FILE_ATTRIBUTE_NORMAL))
    return LastWin32Failure("set attributes", path);
  return Status::Success();
}

Status FileSystem::SetReadOnly(const std::string& path) const {
  std::string host;
  if (Status s = machine_.ToHost(path, host); !s) return s;
  std::wstring w = Widen(host);
  // The current attributes are read first so that read-only is added to them rather than replacing
  // them; NORMAL is masked out because it is valid only alone.
  DWORD attributes = GetFileAttributesW(w.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return LastWin32Failure("set attributes", path);
  if (!SetFileAttributesW(w.c_str(),
                          (attributes & ~FILE_ATTRIBUTE_NORMAL) | FILE_ATTRIBUTE_READONLY))
    return LastWin32Failure("set attributes", path);
  return Status::Success();
}

bool FileSystem::IsReadOnly(const std::string& path) const {
  std::string host;
  WIN32_FILE_ATTRIBUTE_DATA data{};
  return machine_.ToHost(path, host) && Attributes(host, data) &&
         (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY);
}

Status FileSystem::CopyFile(const std::string& from, const std::string& to, bool replace) const {
  std::string hostFrom, hostTo;
  if (Status s = machine_.ToHost(from, hostFrom); !s) return s;
  if (Status s = machine_.ToHost(to, hostTo); !s) return s;
  WIN32_FILE_ATTRIBUTE_DATA src{}, dst{};
  if (!Attributes(hostFrom, src)) return LastWin32Failure("copy", from);
  if (IsFolder(src)) return Win32Failure("copy", from, ERROR_ACCESS_DENIED);
  // These checks run only when the target exists; a missing target goes straight to the copy.
  if (Attributes(hostTo, dst)) {
    if (IsFolder(dst)) return Win32Failure("copy to", to, ERROR_ACCESS_DENIED);
    BY_HANDLE_FILE_INFORMATION a{}, b{};
    // Comparing volume serial and file index catches one file under two names, such as a hard link
    // or another spelling. When either identity cannot be read, this check is skipped.
    if (FileIdentity(hostFrom, a) && FileIdentity(hostTo, b) &&
        a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
        a.nFileIndexLow == b.nFileIndexLow)
      return Status::Failure(32, "copy \"" + from + "\" to \"" + to +
                                     "\": the source and the target are the same file (32)");
    if (!replace) return Win32Failure("copy to", to, ERROR_FILE_EXISTS);
    if (dst.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
      return Win32Failure("copy to", to, ERROR_ACCESS_DENIED);
    // A target that another process holds without sharing it for writing is refused.
    ScopedHandle h(CreateFileW(Widen(hostTo).c_str(), GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    // Only a sharing violation refuses here; other open failures fall through to the copy, which
    // reports its own.
    if (!h.Valid() && GetLastError() == ERROR_SHARING_VIOLATION)
      return SharingViolation("copy to", to);
  }
  // The copy goes through a temporary file in the target's folder. On failure, its text is
  // prefixed with both names as the caller gave them.
  Status s = CopyHostFileAtomic(hostFrom, hostTo, temps_);
  if (!s) s.Text = "copy \"" + from + "\" to \"" + to + "\": " + s.Text;
  return s;
}

Status FileSystem::DeleteFile(const std::string& path) const {
  std::string host;
  if (Status s = machine_.ToHost(path, host); !s) return s;
  WIN32_FILE_ATTRIBUTE_DATA data{};
  // When the attributes cannot be read, DeleteFileW is still tried and reports the failure.
  if (Attributes(host, data) && IsFolder(data))
    return Win32Failure("delete", path, ERROR_ACCESS_DENIED);
  if (!DeleteFileW(Widen(host).c_str())) return LastWin32Failure("delete", path);
  return Status::Success();
}

Status FileSystem::FileSize(const std::string& path, uint64_t& size) const {
  std::string host;
  if (Status s = machine_.ToHost(path, host); !s) return s;
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!Attributes(host, data)) return LastWin32Failure("size of", path);
  // The two 32-bit halves are joined; high 1 and low 5 give 4294967301 bytes.
  size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return Status::Success();
}

Status FileSystem::FileTime(const std::string& path, std::time_t& modified) const {
  std::string host;
  if (Status s = machine_.ToHost(path, host); !s) return s;
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!Attributes(host, data)) return LastWin32Failure("time of", path);
  // 100-nanosecond ticks since 1601-01-01 to seconds since 1970-01-01.
  uint64_t ticks = (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                   data.ftLastWriteTime.dwLowDateTime;
  // 11644473600 is the number of seconds between the two epochs. Ticks of 116444736000000000 give
  // 11644473600 s, so the result is 0. Sub-second ticks are dropped by the division.
  modified = static_cast<std::time_t>(ticks / 10000000ULL) - 11644473600LL;
  return Status::Success();
}

Status FileSystem::ReadFile(const std::string& path, std::string& content) const {
  std::string host;
  if (Status s = machine_.ToHost(path, host); !s) return s;
  Status s = ReadHostFile(host, content);
  // The failure is rebuilt with the path the caller gave, not the host path, keeping the code from
  // `s.Win32`.
  if (!s) s = Win32Failure("open", path, static_cast<DWORD>(s.Win32));
  return s;
}

// Returns the final name as the directory stores it, for example "ReadMe.txt" for a lookup of
// "readme.txt". It is empty when the path does not convert, nothing is found, or the match is a
// folder.
std::string FileSystem::FindFileName(const std::string& path) const {
  std::string host;
  if (!machine_.ToHost(path, host)) return "";
  WIN32_FIND_DATAW found{};
  HANDLE h = FindFirstFileW(Widen(host).c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return "";
  // Only the first match is needed, so the search handle is closed at once.
  FindClose(h);
  if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return "";
  return Narrow(found.cFileName);
}

}  // namespace z5
