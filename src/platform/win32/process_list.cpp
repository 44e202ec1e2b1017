// Windows: processes through psapi (the process ids and their modules) and toolhelp (the
// snapshot of every process with its executable's name).
#include "platform/process_list.h"

#include <windows.h>
// After windows.h, which they need.
#include <psapi.h>
#include <tlhelp32.h>

#include <algorithm>

#include "platform/win32/wide_text.h"

namespace z5 {

// Keeps the text after the last "\" or "/": "C:\dir\app.exe" gives "app.exe", and a name with
// neither separator comes back unchanged.
std::string ImageFileName(const std::string& exePath) {
  size_t cut = exePath.find_last_of("\\/");
  return cut == std::string::npos ? exePath : exePath.substr(cut + 1);
}

std::vector<uint32_t> ListProcessIds() {
  std::vector<DWORD> ids(1024);
  for (;;) {
    DWORD bytes = 0;
    // A failed enumeration gives an empty list rather than a partial one.
    if (!EnumProcesses(ids.data(), static_cast<DWORD>(ids.size() * sizeof(DWORD)), &bytes))
      return {};
    // EnumProcesses reports only the bytes it filled, so only a short fill is taken as complete.
    // For example, 300 ids in 1024 slots are kept as 300, while all 1024 filled doubles the room
    // to 2048 and asks again.
    if (bytes < ids.size() * sizeof(DWORD)) {
      ids.resize(bytes / sizeof(DWORD));
      break;
    }
    ids.resize(ids.size() * 2);  // the list may have been cut: ask again with more room
  }
  std::vector<uint32_t> out(ids.begin(), ids.end());
  // The ids come back in ascending order, whatever order the system lists them in.
  std::sort(out.begin(), out.end());
  return out;
}

bool CanOpenProcess(uint32_t processId) {
  ScopedHandle h(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId));
  // True only when query and read rights are granted, the same rights ProcessImagePath asks for.
  return h.Valid();
}

std::optional<std::string> ProcessImagePath(uint32_t processId) {
  ScopedHandle h(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId));
  if (!h.Valid()) return std::nullopt;
  HMODULE first = nullptr;
  DWORD needed = 0;
  // Only the first module handle is asked for, which is the executable's own module.
  if (!EnumProcessModules(h.Get(), &first, sizeof first, &needed) || !first) return std::nullopt;
  wchar_t buffer[MAX_PATH * 4];
  DWORD n = GetModuleFileNameExW(h.Get(), first, buffer, sizeof buffer / sizeof buffer[0]);
  // When the full path cannot be had, the base name is used, so the result may lack its folders.
  if (n == 0) n = GetModuleBaseNameW(h.Get(), first, buffer, sizeof buffer / sizeof buffer[0]);
  if (n == 0) return std::nullopt;
  return Narrow(std::wstring_view(buffer, n));
}

std::vector<ProcessSnapshotEntry> TakeProcessSnapshot() {
  std::vector<ProcessSnapshotEntry> entries;
  ScopedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  // A snapshot that cannot be taken gives an empty list.
  if (!snapshot.Valid()) return entries;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more;
       more = Process32NextW(snapshot.Get(), &entry))
    entries.push_back({entry.th32ProcessID, ImageFileName(Narrow(entry.szExeFile))});
  return entries;
}

uint32_t CurrentProcessId() { return GetCurrentProcessId(); }

bool EndProcessNow(uint32_t processId) {
  // Id 0 is refused before any open. A process that is ended gets exit code 1.
  if (processId == 0) return false;
  ScopedHandle h(OpenProcess(PROCESS_TERMINATE, FALSE, processId));
  return h.Valid() && TerminateProcess(h.Get(), 1);
}

}  // namespace z5
