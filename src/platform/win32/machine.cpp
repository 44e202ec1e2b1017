// Windows back end of the machine: the host is the machine. Its drives and folders are the real
// ones, a Windows path is a host path, and the [Windows] facts come from the system; the login
// profile login.ini in the program's data folder adds the one section that the system does not
// hold ([Login]).
#include "platform/machine.h"

#include <shlobj.h>

#include <cstdlib>
#include <stdexcept>

#include "platform/host_files.h"
#include "platform/text.h"
#include "platform/win32/machine_folder.h"
#include "platform/win32/wide_text.h"
#include "platform/windows_path.h"

namespace z5 {

namespace {

using FactList = std::vector<std::pair<std::string, std::string>>;

std::string SystemFolder(UINT (*get)(wchar_t*, UINT)) {
  wchar_t buffer[MAX_PATH + 1];
  UINT n = get(buffer, MAX_PATH + 1);
  return n > 0 && n <= MAX_PATH ? Narrow(std::wstring_view(buffer, n)) : "";
}

std::string TempFolder() {
  wchar_t buffer[MAX_PATH + 2];
  DWORD n = GetTempPathW(MAX_PATH + 2, buffer);
  return n > 0 && n <= MAX_PATH + 1 ? Narrow(std::wstring_view(buffer, n)) : "";
}

std::string KnownFolder(int csidl) {
  wchar_t buffer[MAX_PATH];
  if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buffer))) return "";
  return Narrow(buffer);
}

// The version record as the kernel reports it: GetVersionExW is bound to the version the
// program declares, RtlGetVersion tells the truth.
OSVERSIONINFOEXW VersionRecord() {
  OSVERSIONINFOEXW info{};
  info.dwOSVersionInfoSize = sizeof info;
  using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOEXW*);
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  auto rtl = ntdll ? reinterpret_cast<RtlGetVersionFn>(
                         reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")))
                   : nullptr;
  if (!rtl || rtl(&info) != 0) {
    info = {};
    info.dwOSVersionInfoSize = sizeof info;
    GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info));
  }
  return info;
}

FactList WindowsFacts() {
  OSVERSIONINFOEXW v = VersionRecord();
  return {
      {"PlatformId", std::to_string(v.dwPlatformId)},
      {"MajorVersion", std::to_string(v.dwMajorVersion)},
      {"MinorVersion", std::to_string(v.dwMinorVersion)},
      {"BuildNumber", std::to_string(v.dwBuildNumber)},
      {"CSDVersion", Narrow(v.szCSDVersion)},
      {"ProductType", std::to_string(v.wProductType)},
      {"WindowsDir", SystemFolder(GetWindowsDirectoryW)},
      {"SystemDir", SystemFolder(GetSystemDirectoryW)},
      {"SystemWow64Dir", SystemFolder(GetSystemWow64DirectoryW)},
      {"TempDir", TempFolder()},
      {"ProgramFilesDir", KnownFolder(CSIDL_PROGRAM_FILES)},
      {"CommonFilesDir", KnownFolder(CSIDL_PROGRAM_FILES_COMMON)},
      {"CodePage", std::to_string(GetACP())},
      {"SystemLocale", std::to_string(GetSystemDefaultLCID())},
  };
}

std::string CurrentFolder() {
  DWORD n = GetCurrentDirectoryW(0, nullptr);
  std::wstring buffer(n, L'\0');
  n = GetCurrentDirectoryW(n, buffer.data());
  buffer.resize(n);
  return Narrow(buffer);
}

std::string Join(std::string base, const std::string& part) {
  if (!base.empty() && base.back() != '\\') base += '\\';
  return base + part;
}

}  // namespace

std::string Machine::DefaultRoot() {
  if (const char* m = std::getenv("Z5_MACHINE"); m && *m) return m;
  std::string data = KnownFolder(CSIDL_COMMON_APPDATA);
  return Join(data.empty() ? "C:\\ProgramData" : data, "Z5PAV");
}

bool Machine::IsHost() { return true; }

std::string Machine::LoginFileOf(const std::string& root) { return Join(root, "login.ini"); }

std::string Machine::HostFile(const std::string& relative) const {
  return Join(root_, ToWindows(relative));
}

std::unique_ptr<Machine> Machine::Open(const std::string& rootIn) {
  std::string root = ToWindows(rootIn);
  while (root.size() > 3 && root.back() == '\\') root.pop_back();
  std::unique_ptr<Machine> m(new Machine());
  m->root_ = root;
  // The login profile is the one section the program keeps itself (a missing file: no login
  // yet); every other fact is the system's.
  std::string text;
  if (ReadHostFile(LoginFileOf(root), text)) {
    auto profile = ParseMachineIni(text);
    if (auto login = profile.find("LOGIN"); login != profile.end())
      m->facts_["LOGIN"] = std::move(login->second);
  }
  m->facts_["WINDOWS"] = WindowsFacts();
  DWORD drives = GetLogicalDrives();
  for (int i = 0; i < 26; ++i)
    if (drives & (1u << i))
      m->drives_[static_cast<char>('A' + i)] = std::string(1, 'A' + i) + ":\\";
  int number = static_cast<int>(GetACP());
  if (!CodePage::IsKnown(number))
    throw std::runtime_error("machine \"" + root + "\": the system's code page " +
                             std::to_string(number) + " is not supported");
  m->ansi_ = std::make_unique<CodePage>(number);
  return m;
}

Status Machine::ToHost(const std::string& windowsPath, std::string& hostPath) const {
  WindowsPath p = ParseWindowsPath(windowsPath);
  if (p.kind == WindowsPath::Kind::kInvalid)
    return Status::Failure(123, "resolve \"" + windowsPath + "\": " + p.problem);
  if (p.kind == WindowsPath::Kind::kRelative) {
    hostPath = Join(CurrentFolder(), windowsPath);
    return Status::Success();
  }
  if (folderMachine_ && !IsInMachineFolder(windowsPath, root_)) {
    // A machine folder's drives are the folders of its drive map, as on Linux; the machine
    // folder itself, where its own files are, is reached as it is.
    if (p.kind == WindowsPath::Kind::kUnc)
      return Status::Failure(53, "resolve \"" + windowsPath + "\": " + p.problem);
    if (p.kind == WindowsPath::Kind::kDriveAbsolute) {
      std::string folder = DriveFolder(p.drive);
      if (folder.empty())
        return Status::Failure(3, "resolve \"" + windowsPath + "\": there is no drive " +
                                      std::string(1, p.drive) + ": on this machine");
      for (const std::string& part : p.parts) folder = Join(folder, part);
      hostPath = folder;
      return Status::Success();
    }
  }
  // A drive path, a network path and a path from the current drive's root are host paths as
  // they stand: the system finds each name without regard to case.
  hostPath = windowsPath;
  return Status::Success();
}

// Resolving costs no look at the disk here: there is nothing to remember.
Status Machine::ToHostRemembered(const std::string& windowsPath, std::string& hostPath,
                                 bool& fromMemory) const {
  fromMemory = false;
  return ToHost(windowsPath, hostPath);
}

// ToHost keeps no folder names here (the system finds names without regard to case): there is
// nothing to take in.
void Machine::NoteCreated(const std::string&) const {}
void Machine::NoteRemoved(const std::string&) const {}

std::string Machine::ToWindows(const std::string& hostPath) {
  std::string out = hostPath;
  for (char& c : out)
    if (c == '/') c = '\\';
  return out;
}

}  // namespace z5
