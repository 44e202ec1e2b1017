/*
 * Answers questions about the machine's Windows version, service pack, product type and standard
 * folders, with no system calls of its own. Version numbers and folders come from the machine's
 * "Windows" facts, and the product type and program-files folders come from the registry reader.
 * Each query reads afresh and keeps no state. GetWindowsVersion and GetServicePack both go through
 * GetVersionEx and give 0 when it fails. GetSpecialFolder and the program-files getters share
 * RegistryFolder, which falls back on a path built from the drive of GetWindowsFolder.
 */
#include "platform/windows_info.h"

#include <charconv>

#include "platform/context.h"
#include "platform/path_function.h"
#include "platform/text.h"

namespace z5 {

namespace {

constexpr char kSection[] = "Windows";
constexpr int32_t kPlatformWin32s = 0;
constexpr int32_t kPlatformWindows = 1;
constexpr int32_t kPlatformNt = 2;

// Surrounding blanks are allowed but the rest must be all digits of one number, so "12 " parses
// while "12a" and "" fail.
bool ParseNumber(const std::string& text, int32_t& number) {
  std::string t = TrimBlanks(text);
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), number);
  return ec == std::errc() && end == t.data() + t.size() && !t.empty();
}

}  // namespace

modWindowsInfo::modWindowsInfo(const Context& ctx) : modWindowsInfo(ctx.machine, ctx.registry) {}

bool modWindowsInfo::GetVersionEx(OsVersionInfo& info) const {
  std::string build = machine_.Fact(kSection, "BuildNumber", "0");
  // A build number that is present but empty is parsed as "0"; the other three fields must each be
  // numeric or the whole record fails.
  if (!ParseNumber(machine_.Fact(kSection, "PlatformId"), info.PlatformId) ||
      !ParseNumber(machine_.Fact(kSection, "MajorVersion"), info.MajorVersion) ||
      !ParseNumber(machine_.Fact(kSection, "MinorVersion"), info.MinorVersion) ||
      !ParseNumber(build.empty() ? "0" : build, info.BuildNumber))
    return false;
  info.CSDVersion = machine_.Fact(kSection, "CSDVersion");
  return true;
}

int32_t modWindowsInfo::GetWindowsVersion() const {
  OsVersionInfo v;
  if (!GetVersionEx(v)) return 0;
  // For example, platform 1 version 4.10 gives 3, platform 2 version 5.1 gives 7, platform 2
  // version 6.0 gives 9, and platform 1 version 4.50 gives 0.
  switch (v.PlatformId) {
    case kPlatformWin32s:
      return 0;
    case kPlatformWindows:
      if (v.MajorVersion != 4) return 0;
      if (v.MinorVersion < 10) return 1;
      if (v.MinorVersion == 10) return 3;
      if (v.MinorVersion >= 90) return 4;
      return 0;
    case kPlatformNt:
      if (v.MajorVersion == 3) return 2;
      if (v.MajorVersion == 4) return 5;
      if (v.MajorVersion == 5) {
        if (v.MinorVersion == 0) return 6;
        if (v.MinorVersion == 1) return 7;
        if (v.MinorVersion == 2) return 8;
      }
      return 9;
    default:
      return 9;
  }
}

int32_t modWindowsInfo::GetServicePack() const {
  OsVersionInfo v;
  if (!GetVersionEx(v)) return 0;
  // Only an exact match after trimming and upper-casing counts, so "service pack 3" gives 3 while
  // "Service Pack 3a" gives 0.
  std::string text = UCase(TrimNull(v.CSDVersion));
  for (int32_t n = 1; n <= 6; ++n)
    if (text == "SERVICE PACK " + std::to_string(n)) return n;
  return 0;
}

int32_t modWindowsInfo::GetWindowsType() const {
  std::string type = UCase(registry_.Read(
      "HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Control\\ProductOptions", "ProductType", ""));
  // A missing product type reads as "" and gives 0.
  if (type == "WINNT") return 1;
  if (type == "SERVERNT") return 2;
  if (type == "LANMANNT") return 3;
  return 0;
}

std::string modWindowsInfo::GetWindowsFolder() const {
  std::string result = TrimNull(machine_.Fact(kSection, "WindowsDir"));
  // On a 64-bit system the folder of its 32-bit system files takes the place of the Windows
  // folder.
  std::string wow64 = TrimNull(machine_.Fact(kSection, "SystemWow64Dir"));
  // A non-empty SystemWow64Dir fact always replaces WindowsDir.
  if (!wow64.empty()) result = wow64;
  return result;
}

std::string modWindowsInfo::GetSystemFolder() const {
  return TrimNull(machine_.Fact(kSection, "SystemDir"));
}

std::string modWindowsInfo::GetTempFolder() const {
  return AddBackslash(TrimNull(machine_.Fact(kSection, "TempDir")));
}

std::string modWindowsInfo::GetSpecialFolder(int32_t folder) const {
  std::string result;
  switch (folder) {
    case csidl::kWindows:
      // This reads WindowsDir directly, unlike GetWindowsFolder, which prefers the 32-bit system
      // folder.
      result = machine_.Fact(kSection, "WindowsDir");
      break;
    case csidl::kSystem:
      result = machine_.Fact(kSection, "SystemDir");
      break;
    case csidl::kProgramFiles:
      result = machine_.Fact(kSection, "ProgramFilesDir");
      break;
    case csidl::kProgramFilesCommon:
      result = machine_.Fact(kSection, "CommonFilesDir");
      break;
    default:
      break;
  }
  result = TrimNull(result);
  // Only numbers 38 and 43 fall back to the registry; any other number without a fact gives "".
  if (folder == csidl::kProgramFilesCommon && result.empty()) result = GetCommonFilesFolder();
  if (folder == csidl::kProgramFiles && result.empty()) result = GetProgramFilesFolder();
  return result;
}

std::string modWindowsInfo::GetCommonFilesFolder() const {
  return RegistryFolder("CommonFilesDir", "Program Files\\Common Files");
}

std::string modWindowsInfo::GetProgramFilesFolder() const {
  return RegistryFolder("ProgramFilesDir", "Program Files");
}

// The folder in the registry value, or `fallback` on the drive root of the Windows folder.
std::string modWindowsInfo::RegistryFolder(const char* valueName, const char* fallback) const {
  std::string result;
  try {
    result = registry_.Read("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
                            valueName, "");
  } catch (...) {
    // Any exception from the registry read is treated as an absent value.
    result.clear();
  }
  // The first three characters give the drive root, so "C:\Windows" becomes "C:\Program Files"; a
  // shorter Windows folder contributes only what it has.
  if (result.empty()) result = GetWindowsFolder().substr(0, 3) + fallback;
  return result;
}

}  // namespace z5
