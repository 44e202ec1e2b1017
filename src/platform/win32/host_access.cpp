// Windows: access as the folders' access lists, users from the logon session.
#include "platform/host_access.h"

#include <windows.h>
// After windows.h, which they need.
#include <lmcons.h>
#include <sddl.h>

#include "platform/win32/wide_text.h"

namespace z5 {

namespace {

// Every user of the machine (the built-in Users group) may change what is in the folder; the
// entry is inherited by the files and folders made in it.
constexpr wchar_t kUsersModify[] = L"D:(A;OICI;0x1301bf;;;BU)";

}  // namespace

Status MakeHostFolder(const std::string& hostPath, HostAccess access, bool* created) {
  if (created) *created = false;
  std::wstring path = Widen(hostPath);
  SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, FALSE};
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (access != HostAccess::kOwnerWrites &&
      ConvertStringSecurityDescriptorToSecurityDescriptorW(kUsersModify, SDDL_REVISION_1,
                                                           &descriptor, nullptr))
    attributes.lpSecurityDescriptor = descriptor;
  BOOL ok = CreateDirectoryW(path.c_str(), descriptor ? &attributes : nullptr);
  DWORD err = ok ? 0 : GetLastError();
  if (descriptor) LocalFree(descriptor);
  if (!ok) {
    if (err == ERROR_ALREADY_EXISTS) return Status::Success();
    return Win32Failure("create folder", hostPath, err);
  }
  if (created) *created = true;
  return Status::Success();
}

// Files and folders made in a shared folder inherit its access; nothing is left to change.
Status ShareHostPath(const std::string&, HostAccess) { return Status::Success(); }

Status CanWriteHostFolder(const std::string& hostPath) {
  std::wstring probe =
      Widen(hostPath) + L"\\.z5-write-probe-" + std::to_wstring(GetCurrentProcessId()) + L".tmp";
  HANDLE h = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) return LastWin32Failure("write", hostPath);
  CloseHandle(h);
  return Status::Success();
}

Status ProbeHostFileRead(const std::string& hostPath, const std::string& shownAs) {
  std::wstring path = Widen(hostPath);
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return Win32Failure("open", shownAs, ERROR_ACCESS_DENIED);
  ScopedHandle h(CreateFileW(path.c_str(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h.Valid()) return LastWin32Failure("open", shownAs);
  return Status::Success();
}

std::FILE* OpenHostFileForAppend(const std::string& hostPath) {
  // Binary: lines end as written; "N": not handed on to child processes.
  return _wfopen(Widen(hostPath).c_str(), L"abN");
}

std::string CurrentUserName() {
  wchar_t name[UNLEN + 1];
  DWORD size = UNLEN + 1;
  if (!GetUserNameW(name, &size) || size == 0) return "";
  return Narrow(std::wstring_view(name, size - 1));
}

}  // namespace z5
