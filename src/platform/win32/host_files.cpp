// Windows implementation of the host file layer: the W functions on UTF-16 paths.
#include "platform/host_files.h"

#include <io.h>

#include <atomic>

#include "platform/win32/wide_text.h"

namespace z5 {

namespace {

std::atomic<unsigned> g_temp_counter{0};

std::string TempNameBeside(const std::string& hostPath) {
  return HostDirName(hostPath) + "\\.z5tmp-" + std::to_string(GetCurrentProcessId()) + "-" +
         std::to_string(g_temp_counter.fetch_add(1)) + ".tmp";
}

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

// Flushes the temporary file and puts it in the target's place; the move is written through, so
// that after it returns the new file is on disk under the target's name.
Status Commit(ScopedHandle& temp, const std::string& tempPath, const std::string& target) {
  std::wstring wtemp = Widen(tempPath);
  if (!FlushFileBuffers(temp.Get())) {
    Status s = LastWin32Failure("flush", tempPath);
    temp.Reset();
    DeleteFileW(wtemp.c_str());
    return s;
  }
  temp.Reset();
  if (!MoveFileExW(wtemp.c_str(), Widen(target).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    Status s = LastWin32Failure("rename", target);
    DeleteFileW(wtemp.c_str());
    return s;
  }
  return Status::Success();
}

}  // namespace

std::string HostDirName(const std::string& hostPath) {
  size_t pos = hostPath.find_last_of("\\/");
  if (pos == std::string::npos)
    return hostPath.size() >= 2 && hostPath[1] == ':' ? hostPath.substr(0, 2) : ".";
  if (pos == 0) return hostPath.substr(0, 1);
  if (pos == 2 && hostPath[1] == ':') return hostPath.substr(0, 3);  // "C:\": the drive's root
  return hostPath.substr(0, pos);
}

Status ReadHostFile(const std::string& hostPath, std::string& content) {
  ScopedHandle h(CreateFileW(Widen(hostPath).c_str(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h.Valid()) return LastWin32Failure("open", hostPath);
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

Status WriteHostFileAtomic(const std::string& hostPath, std::string_view content) {
  std::string temp = TempNameBeside(hostPath);
  ScopedHandle h(CreateFileW(Widen(temp).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h.Valid()) return LastWin32Failure("create", temp);
  if (Status s = WriteAll(h.Get(), content, temp); !s) {
    h.Reset();
    DeleteFileW(Widen(temp).c_str());
    return s;
  }
  return Commit(h, temp, hostPath);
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

Status CopyHostFileAtomic(const std::string& from, const std::string& to) {
  std::wstring wfrom = Widen(from);
  DWORD attributes = GetFileAttributesW(wfrom.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return LastWin32Failure("open", from);
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return Win32Failure("open", from, ERROR_ACCESS_DENIED);
  std::string temp = TempNameBeside(to);
  std::wstring wtemp = Widen(temp);
  // The system's copy keeps the source's times and attributes.
  if (!CopyFileExW(wfrom.c_str(), wtemp.c_str(), nullptr, nullptr, nullptr,
                   COPY_FILE_FAIL_IF_EXISTS))
    return LastWin32Failure("copy", from);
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
  if (!MoveFileExW(wtemp.c_str(), Widen(to).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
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

}  // namespace z5
