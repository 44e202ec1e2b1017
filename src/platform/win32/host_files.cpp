// Windows implementation of the host file layer: the W functions on UTF-16 paths.
#include "platform/host_files.h"

#include <io.h>

#include <algorithm>

#include "platform/host_temp_name.h"
#include "platform/win32/wide_text.h"

namespace z5 {

namespace {

Status WriteAll(HANDLE h, std::string_view content, const std::string& path) {
  size_t done = 0;
  while (done < content.size()) {
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(content.size() - done, 1u << 30));
    DWORD written = 0;
    if (!::WriteFile(h, content.data() + done, chunk, &written, nullptr))
      return LastWin32Failure("write", path);
    done += written;
  }
  return Status::Success();
}

// Moves `from` over `to`. While another process has `to` open (another run reading the same
// profile file, for a moment), the system refuses the replace with 5 or 32, whatever share mode
// the file was opened with: the move is tried again for up to about a second before it counts as
// failed, so that a run's rewrite is not lost to another run's read.
bool ReplaceByMove(const std::wstring& from, const std::wstring& to) {
  constexpr DWORD kPatienceMs = 1000;
  DWORD waited = 0;
  for (DWORD pause = 1;; pause = std::min<DWORD>(pause * 2, 50)) {
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return true;
    const DWORD error = GetLastError();
    if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) ||
        waited >= kPatienceMs) {
      SetLastError(error);
      return false;
    }
    Sleep(pause);
    waited += pause;
  }
}

// Flushes the temporary file and puts it in the target's place; the move is written through, so
// that after it returns the new file is on disk under the target's name.
// A C runtime descriptor of this layer (one that owns its handle), closed when it goes out of
// scope.
struct CrtFile {
  int fd = -1;
  explicit CrtFile(int f) : fd(f) {}
  ~CrtFile() { Close(); }
  CrtFile(const CrtFile&) = delete;
  CrtFile& operator=(const CrtFile&) = delete;
  HANDLE Get() const { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }
  void Close() {
    if (fd >= 0) _close(fd);
    fd = -1;
  }
};

Status Commit(CrtFile& temp, const std::string& tempPath, const std::string& target) {
  std::wstring wtemp = Widen(tempPath);
  if (!FlushFileBuffers(temp.Get())) {
    Status s = LastWin32Failure("flush", tempPath);
    temp.Close();
    DeleteFileW(wtemp.c_str());
    return s;
  }
  temp.Close();
  if (!ReplaceByMove(wtemp, Widen(target))) {
    Status s = LastWin32Failure("rename", target);
    DeleteFileW(wtemp.c_str());
    return s;
  }
  return Status::Success();
}

// `name` in host folder `folder`.
std::string InFolder(const std::string& folder, const std::string& name) {
  if (!folder.empty() && (folder.back() == '\\' || folder.back() == '/' || folder.back() == ':'))
    return folder + name;
  return folder + "\\" + name;
}

// Whether process `pid` is gone; a process that cannot be opened for another reason (one of
// another user) is alive.
bool ProcessGone(DWORD pid) {
  ScopedHandle h(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  if (!h.Valid()) return GetLastError() == ERROR_INVALID_PARAMETER;
  DWORD code = 0;
  return GetExitCodeProcess(h.Get(), &code) && code != STILL_ACTIVE;
}

// Opens an existing file with `access`, sharing it every way (other processes may go on writing,
// renaming or removing it). Only a file on a disk is read or copied: a device (CON waits for the
// console's input, a port for its line) or a pipe is refused, as the Linux build refuses FIFOs and
// devices.
Status OpenDiskFile(const std::string& hostPath, DWORD access, const std::string& call,
                    ScopedHandle& h) {
  h.Reset(CreateFileW(Widen(hostPath).c_str(), access,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h.Valid()) return LastWin32Failure("open", hostPath);
  if (GetFileType(h.Get()) == FILE_TYPE_DISK) return Status::Success();
  Status s = Win32Failure(call, hostPath, ERROR_ACCESS_DENIED);
  s.Text = call + " \"" + hostPath + "\": not an ordinary file (a pipe or a device)";
  return s;
}

}  // namespace

Status WriteAllTo(int fd, std::string_view content, const std::string& hostPath) {
  return WriteAll(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), content, hostPath);
}

bool HostTempFiles::IsLeftover(std::string_view name) {
  DWORD pid = TempNamePid(name);
  return pid > 0 && pid != GetCurrentProcessId() && ProcessGone(pid);
}

void HostTempFiles::Sweep(const std::string& folder) {
  if (!swept_.insert(folder).second) return;
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW(Widen(InFolder(folder, "*")).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    std::string name = Narrow(found.cFileName);
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsLeftover(name))
      DeleteFileW(Widen(InFolder(folder, name)).c_str());
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

// Windows files have no permission bits: `mode` is not used.
Status HostTempFiles::Create(const std::string& folder, unsigned, int& fd, std::string& path) {
  Sweep(folder);
  for (int tries = 0;; ++tries) {
    path = InFolder(folder, TempFileName(GetCurrentProcessId(), next_++));
    HANDLE h = CreateFileW(Widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), 0);
      if (fd >= 0) return Status::Success();
      CloseHandle(h);
      DeleteFileW(Widen(path).c_str());
      return Win32Failure("create", path, ERROR_TOO_MANY_OPEN_FILES);
    }
    DWORD err = GetLastError();
    if ((err != ERROR_FILE_EXISTS && err != ERROR_ALREADY_EXISTS) || tries == 100)
      return Win32Failure("create", path, err);
  }
}

std::string HostDirName(const std::string& hostPath) {
  size_t pos = hostPath.find_last_of("\\/");
  if (pos == std::string::npos)
    return hostPath.size() >= 2 && hostPath[1] == ':' ? hostPath.substr(0, 2) : ".";
  if (pos == 0) return hostPath.substr(0, 1);
  if (pos == 2 && hostPath[1] == ':') return hostPath.substr(0, 3);  // "C:\": the drive's root
  return hostPath.substr(0, pos);
}

Status ReadHostFile(const std::string& hostPath, std::string& content) {
  ScopedHandle h;
  if (Status s = OpenDiskFile(hostPath, GENERIC_READ, "read", h); !s) return s;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(h.Get(), &size)) return LastWin32Failure("stat", hostPath);
  content.clear();
  content.reserve(static_cast<size_t>(size.QuadPart));
  char buf[65536];
  for (;;) {
    DWORD n = 0;
    if (!::ReadFile(h.Get(), buf, sizeof buf, &n, nullptr))
      return LastWin32Failure("read", hostPath);
    if (n == 0) break;
    content.append(buf, n);
  }
  return Status::Success();
}

Status ReadHostFileRange(const std::string& hostPath, uint64_t offset, size_t length,
                         std::string& content) {
  content.clear();
  ScopedHandle h;
  if (Status s = OpenDiskFile(hostPath, GENERIC_READ, "read", h); !s) return s;
  content.resize(length);
  size_t got = 0;
  while (got < length) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset + got);
    at.OffsetHigh = static_cast<DWORD>((offset + got) >> 32);
    DWORD n = 0;
    DWORD want = static_cast<DWORD>(std::min<size_t>(length - got, size_t{1} << 30));
    if (!::ReadFile(h.Get(), content.data() + got, want, &n, &at)) {
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      content.clear();
      return LastWin32Failure("read", hostPath);
    }
    if (n == 0) break;
    got += n;
  }
  content.resize(got);
  return Status::Success();
}

Status WriteHostFileAtomic(const std::string& hostPath, std::string_view content,
                           HostTempFiles& temps) {
  std::string temp;
  int fd = -1;
  if (Status s = temps.Create(HostDirName(hostPath), 0, fd, temp); !s) return s;
  CrtFile f(fd);
  if (Status s = WriteAll(f.Get(), content, temp); !s) {
    f.Close();
    DeleteFileW(Widen(temp).c_str());
    return s;
  }
  return Commit(f, temp, hostPath);
}

Status WriteHostFileAtomic(const std::string& hostPath, std::string_view content) {
  HostTempFiles temps;
  return WriteHostFileAtomic(hostPath, content, temps);
}

Status AppendHostFile(const std::string& hostPath, std::string_view content) {
  ScopedHandle h(CreateFileW(Widen(hostPath).c_str(), FILE_APPEND_DATA,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h.Valid()) return LastWin32Failure("open", hostPath);
  if (Status s = WriteAll(h.Get(), content, hostPath); !s) return s;
  if (!FlushFileBuffers(h.Get())) return LastWin32Failure("flush", hostPath);
  return Status::Success();
}

Status CopyHostFileAtomic(const std::string& from, const std::string& to, HostTempFiles& temps) {
  std::wstring wfrom = Widen(from);
  DWORD attributes = GetFileAttributesW(wfrom.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return LastWin32Failure("open", from);
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return Win32Failure("open", from, ERROR_ACCESS_DENIED);
  {
    ScopedHandle source;
    if (Status s = OpenDiskFile(from, FILE_READ_ATTRIBUTES, "open", source); !s) return s;
  }
  std::string temp;
  int fd = -1;
  if (Status s = temps.Create(HostDirName(to), 0, fd, temp); !s) return s;
  _close(fd);  // the name is taken; the copy below replaces the empty file
  std::wstring wtemp = Widen(temp);
  // The system's copy keeps the source's times and attributes.
  if (!CopyFileExW(wfrom.c_str(), wtemp.c_str(), nullptr, nullptr, nullptr, 0)) {
    Status s = LastWin32Failure("copy", from);
    DeleteFileW(wtemp.c_str());
    return s;
  }
  // A read-only copy is flushed with its attribute taken off for that moment.
  DWORD copied = GetFileAttributesW(wtemp.c_str());
  bool readOnly = copied != INVALID_FILE_ATTRIBUTES && (copied & FILE_ATTRIBUTE_READONLY);
  if (readOnly) SetFileAttributesW(wtemp.c_str(), copied & ~FILE_ATTRIBUTE_READONLY);
  ScopedHandle h(CreateFileW(wtemp.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h.Valid()) {
    Status s = LastWin32Failure("open", temp);
    DeleteFileW(wtemp.c_str());
    return s;
  }
  FILETIME created{}, accessed{}, written{};
  GetFileTime(h.Get(), &created, &accessed, &written);
  if (!FlushFileBuffers(h.Get())) {
    Status s = LastWin32Failure("flush", temp);
    h.Reset();
    DeleteFileW(wtemp.c_str());
    return s;
  }
  SetFileTime(h.Get(), &created, &accessed, &written);  // the flush must not count as a change
  h.Reset();
  if (readOnly) SetFileAttributesW(wtemp.c_str(), copied);
  if (!ReplaceByMove(wtemp, Widen(to))) {
    Status s = LastWin32Failure("rename", to);
    SetFileAttributesW(wtemp.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(wtemp.c_str());
    return s;
  }
  return Status::Success();
}

// The lock's handle is kept as a C runtime descriptor, which owns it and closes it.
HostFileLock::HostFileLock(const std::string& hostPath) {
  std::string lockPath = hostPath + ".lock";
  HANDLE h = CreateFileW(Widen(lockPath).c_str(), GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    status_ = LastWin32Failure("lock", lockPath);
    return;
  }
  OVERLAPPED whole{};
  if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole)) {
    status_ = LastWin32Failure("lock", lockPath);
    CloseHandle(h);
    return;
  }
  fd_ = _open_osfhandle(reinterpret_cast<intptr_t>(h), 0);
  if (fd_ < 0) CloseHandle(h);
}

HostFileLock::~HostFileLock() {
  if (fd_ >= 0) _close(fd_);  // closing the handle releases the lock
}

namespace {

// Opens `hostPath` (links followed) to read its attributes.
HANDLE OpenForAttributes(const std::string& hostPath) {
  return CreateFileW(Widen(hostPath).c_str(), FILE_READ_ATTRIBUTES,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

uint64_t FileIndex(const BY_HANDLE_FILE_INFORMATION& info) {
  return (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
}

uint64_t FileSize(const BY_HANDLE_FILE_INFORMATION& info) {
  return (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
}

// A C runtime descriptor that owns `h`; -1 (and `h` closed) when there is none.
int Descriptor(HANDLE h) {
  if (h == INVALID_HANDLE_VALUE) return -1;
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), 0);
  if (fd < 0) CloseHandle(h);
  return fd;
}

}  // namespace

// Windows: the file is opened only while this object appends to it under the lock, and its
// handles share deletion. A file that a handle holds cannot be replaced (MoveFileExW over it
// fails), so a file kept open for the whole run would refuse another run's crash-safe rewrite;
// between appends it is open to every writer, and the identity and size taken at Open tell
// whether one came.
HostAppendFile::~HostAppendFile() {
  if (fd_ >= 0) _close(fd_);
  if (lockFd_ >= 0) _close(lockFd_);
}

namespace {

HANDLE OpenForAppend(const std::string& hostPath) {
  return CreateFileW(Widen(hostPath).c_str(), GENERIC_WRITE,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

HANDLE Handle(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

}  // namespace

// The file is opened for writing, not for appending only, so that a failed write can be cut
// back; each write goes to the end under the lock.
bool HostAppendFile::Open(const std::string& hostPath) {
  ScopedHandle file(OpenForAppend(hostPath));
  lockFd_ = Descriptor(CreateFileW(Widen(hostPath + ".lock").c_str(), GENERIC_READ | GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!file.Valid() || lockFd_ < 0 || !GetFileInformationByHandle(file.Get(), &info)) return false;
  path_ = hostPath;
  volume_ = info.dwVolumeSerialNumber;
  id_ = FileIndex(info);
  size_ = FileSize(info);
  return true;
}

bool HostAppendFile::Lock() {
  OVERLAPPED whole{};
  return LockFileEx(Handle(lockFd_), LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole) != 0;
}

void HostAppendFile::Unlock() {
  // Closed before the lock is given back: the next holder may rename a new file over it.
  if (fd_ >= 0) _close(fd_);
  fd_ = -1;
  OVERLAPPED whole{};
  UnlockFileEx(Handle(lockFd_), 0, MAXDWORD, MAXDWORD, &whole);
}

bool HostAppendFile::Unchanged() const {
  ScopedHandle h(OpenForAttributes(path_));
  BY_HANDLE_FILE_INFORMATION info{};
  return h.Valid() && GetFileInformationByHandle(h.Get(), &info) &&
         info.dwVolumeSerialNumber == volume_ && FileIndex(info) == id_ &&
         FileSize(info) == size_ && !(info.dwFileAttributes & FILE_ATTRIBUTE_READONLY);
}

namespace {

// A descriptor of the file at `hostPath` when it is still the file of that volume and index;
// -1 otherwise.
int OpenSameFile(const std::string& hostPath, uint64_t volume, uint64_t id) {
  HANDLE h = OpenForAppend(hostPath);
  BY_HANDLE_FILE_INFORMATION info{};
  if (h != INVALID_HANDLE_VALUE && (!GetFileInformationByHandle(h, &info) ||
                                    info.dwVolumeSerialNumber != volume || FileIndex(info) != id)) {
    CloseHandle(h);
    return -1;
  }
  return Descriptor(h);
}

}  // namespace

// Called under the lock after Unchanged: the file stays open until Unlock, for a CutBack.
Status HostAppendFile::Write(std::string_view content) {
  if (fd_ < 0) fd_ = OpenSameFile(path_, volume_, id_);
  if (fd_ < 0) return LastWin32Failure("write", path_);
  HANDLE h = Handle(fd_);
  LARGE_INTEGER end{};
  if (!SetFilePointerEx(h, end, nullptr, FILE_END)) return LastWin32Failure("write", path_);
  Status s = WriteAll(h, content, path_);
  if (s) size_ += content.size();
  return s;
}

bool HostAppendFile::CutBack() {
  int fd = fd_ >= 0 ? fd_ : OpenSameFile(path_, volume_, id_);
  if (fd < 0) return false;
  LARGE_INTEGER at{};
  at.QuadPart = static_cast<LONGLONG>(size_);
  bool cut = SetFilePointerEx(Handle(fd), at, nullptr, FILE_BEGIN) && SetEndOfFile(Handle(fd));
  if (fd != fd_) _close(fd);
  return cut;
}

// Flushing a file writes all of its cached data, whichever handle wrote it. A file that another
// writer has replaced since needs no flush: its replacement was flushed before the rename.
Status HostAppendFile::Flush() {
  int fd = fd_ >= 0 ? fd_ : OpenSameFile(path_, volume_, id_);
  if (fd < 0) return Status::Success();
  bool flushed = FlushFileBuffers(Handle(fd));
  DWORD error = GetLastError();
  if (fd != fd_) _close(fd);
  return flushed ? Status::Success() : Win32Failure("flush", path_, error);
}

// Devices and pipes answer by their handle's type; the rest by the attributes of what a link
// leads to.
FileKind HostFileKind(const std::string& hostPath) {
  if (hostPath.empty()) return FileKind::kMissing;
  ScopedHandle h(OpenForAttributes(hostPath));
  if (!h.Valid()) return FileKind::kMissing;
  switch (GetFileType(h.Get())) {
    case FILE_TYPE_PIPE:
      return FileKind::kPipe;
    case FILE_TYPE_CHAR:
      return FileKind::kDevice;
    case FILE_TYPE_DISK:
      break;
    default:
      return FileKind::kOther;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h.Get(), &info)) return FileKind::kOther;
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return FileKind::kFolder;
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) return FileKind::kDevice;
  return FileKind::kFile;
}

// The final path of the opened file, without the "\\?\" that the system puts before it.
Status RealHostPath(const std::string& hostPath, std::string& real) {
  ScopedHandle h(OpenForAttributes(hostPath));
  if (!h.Valid()) return LastWin32Failure("resolve", hostPath);
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetFinalPathNameByHandleW(h.Get(), path.data(), static_cast<DWORD>(path.size()),
                                        FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0) return LastWin32Failure("resolve", hostPath);
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(n);
  }
  std::wstring_view view(path);
  if (view.substr(0, 8) == L"\\\\?\\UNC\\")
    real = "\\\\" + Narrow(view.substr(8));
  else if (view.substr(0, 4) == L"\\\\?\\")
    real = Narrow(view.substr(4));
  else
    real = Narrow(view);
  return Status::Success();
}

}  // namespace z5
