// Windows: file stamps from the file's attributes by name, and from its handle for a file that
// changed lately.
#include "platform/host_file_stamp.h"

#include <winternl.h>

#include <algorithm>
#include <chrono>

#include "platform/win32/wide_text.h"

namespace z5 {

namespace {

// 100-nanosecond ticks since 1601 to nanoseconds since 1970.
int64_t Nanoseconds(LARGE_INTEGER ticks) { return (ticks.QuadPart - 116444736000000000LL) * 100; }

// A file changed this recently may be changed again within the same tick of the file times (the
// system clock's, 15.6 ms on Windows) by another writer, keeping its size: its stamp then needs
// the file's identity, which only an open handle gives.
constexpr int64_t kSettledNs = 2'000'000'000;

// The ntdll functions that read a file's times, size and attributes by its name, without opening
// it: one call (and no round trip to Wine's server), where an open handle costs three.
struct AttributesByName {
  using ToNtPath = BOOLEAN(NTAPI*)(PCWSTR, PUNICODE_STRING, PCWSTR*, void*);
  using FreeText = VOID(NTAPI*)(PUNICODE_STRING);
  using Query = NTSTATUS(NTAPI*)(POBJECT_ATTRIBUTES, FILE_NETWORK_OPEN_INFORMATION*);
  ToNtPath toNtPath = nullptr;
  FreeText freeText = nullptr;
  Query query = nullptr;

  static const AttributesByName& Get() {
    static const AttributesByName functions = [] {
      AttributesByName f;
      if (HMODULE ntdll = GetModuleHandleW(L"ntdll.dll")) {
        auto find = [ntdll](const char* name) {
          return reinterpret_cast<void*>(GetProcAddress(ntdll, name));
        };
        f.toNtPath = reinterpret_cast<ToNtPath>(find("RtlDosPathNameToNtPathName_U"));
        f.freeText = reinterpret_cast<FreeText>(find("RtlFreeUnicodeString"));
        f.query = reinterpret_cast<Query>(find("NtQueryFullAttributesFile"));
      }
      return f;
    }();
    return functions;
  }
};

// The attributes of the file at `wide`; false when they cannot be read this way (the caller then
// opens the file, which also gives the failure's exact code).
bool QueryByName(const std::wstring& wide, FILE_NETWORK_OPEN_INFORMATION& info) {
  const AttributesByName& f = AttributesByName::Get();
  if (!f.toNtPath || !f.freeText || !f.query) return false;
  UNICODE_STRING ntPath{};
  if (!f.toNtPath(wide.c_str(), &ntPath, nullptr, nullptr)) return false;
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &ntPath, OBJ_CASE_INSENSITIVE, nullptr, nullptr);
  NTSTATUS status = f.query(&attributes, &info);
  f.freeText(&ntPath);
  return status >= 0;
}

bool Settled(const FILE_NETWORK_OPEN_INFORMATION& info) {
  int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                    std::chrono::system_clock::now().time_since_epoch())
                    .count();
  int64_t latest = std::max(Nanoseconds(info.LastWriteTime), Nanoseconds(info.ChangeTime));
  return now - latest > kSettledNs;
}

// The stamp's times, size and kind.
void SetState(HostFileStamp& stamp, int64_t size, LARGE_INTEGER lastWrite, LARGE_INTEGER change,
              DWORD attributes) {
  stamp.size = size;
  stamp.modifiedNs = Nanoseconds(lastWrite);
  stamp.changedNs = Nanoseconds(change);
  stamp.coarseTime = lastWrite.QuadPart % 10000000 == 0;
  stamp.folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  stamp.readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

}  // namespace

Status StampHostFile(const std::string& hostPath, HostFileStamp& stamp) {
  std::wstring wide = Widen(hostPath);
  FILE_NETWORK_OPEN_INFORMATION byName{};
  if (QueryByName(wide, byName) && Settled(byName)) {
    // A settled file: its times and size tell its states apart. A file renamed over it, copied
    // over it or written in place since then has newer times. The identity stays 0.
    stamp = HostFileStamp{};
    SetState(stamp, byName.EndOfFile.QuadPart, byName.LastWriteTime, byName.ChangeTime,
             byName.FileAttributes);
    return Status::Success();
  }
  ScopedHandle h(CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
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
  SetState(
      stamp,
      static_cast<int64_t>((static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow),
      basic.LastWriteTime, basic.ChangeTime, info.dwFileAttributes);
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
