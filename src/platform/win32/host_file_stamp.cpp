// Windows: file stamps from the file's handle information.
#include "platform/host_file_stamp.h"

#include "platform/win32/wide_text.h"

namespace z5 {

namespace {

// 100-nanosecond ticks since 1601 to nanoseconds since 1970.
int64_t Nanoseconds(LARGE_INTEGER ticks) { return (ticks.QuadPart - 116444736000000000LL) * 100; }

}  // namespace

Status StampHostFile(const std::string& hostPath, HostFileStamp& stamp) {
  ScopedHandle h(CreateFileW(Widen(hostPath).c_str(), FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!h.Valid()) return LastWin32Failure("open", hostPath);
  BY_HANDLE_FILE_INFORMATION info{};
  FILE_BASIC_INFO basic{};
  if (!GetFileInformationByHandle(h.Get(), &info) ||
      !GetFileInformationByHandleEx(h.Get(), FileBasicInfo, &basic, sizeof basic))
    return LastWin32Failure("stat", hostPath);
  stamp.volume = info.dwVolumeSerialNumber;
  stamp.file = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  stamp.size =
      static_cast<int64_t>((static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
  stamp.modifiedNs = Nanoseconds(basic.LastWriteTime);
  stamp.changedNs = Nanoseconds(basic.ChangeTime);
  stamp.coarseTime = basic.LastWriteTime.QuadPart % 10000000 == 0;
  stamp.folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  stamp.readOnly = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
  return Status::Success();
}

Status TruncateHostFile(const std::string& hostPath, uint64_t size) {
  ScopedHandle h(CreateFileW(Widen(hostPath).c_str(), GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h.Valid()) return LastWin32Failure("truncate", hostPath);
  LARGE_INTEGER end;
  end.QuadPart = static_cast<LONGLONG>(size);
  if (!SetFilePointerEx(h.Get(), end, nullptr, FILE_BEGIN) || !SetEndOfFile(h.Get()))
    return LastWin32Failure("truncate", hostPath);
  return Status::Success();
}

}  // namespace z5
