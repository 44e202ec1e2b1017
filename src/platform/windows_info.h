// modWindowsInfo: what the program asks about the machine: the Windows version and service pack
// as small codes, workstation or server, and the Windows, system, temporary, program-files and
// shared program-files folders. Nothing is kept between calls; each asks the machine afresh: the
// version record and folders of machine.ini [Windows], the product type and folder fallbacks in
// the registry.
#pragma once

#include <cstdint>
#include <string>

#include "platform/machine.h"
#include "platform/registry_reader.h"

namespace z5 {

struct Context;

// Special-folder numbers that the program asks for.
namespace csidl {
inline constexpr int32_t kWindows = 36;
inline constexpr int32_t kSystem = 37;
inline constexpr int32_t kProgramFiles = 38;
inline constexpr int32_t kProgramFilesCommon = 43;
}  // namespace csidl

// The platform's version record.
struct OsVersionInfo {
  int32_t PlatformId = 0;  // 0 Win32s, 1 Windows 95 family, 2 NT family
  int32_t MajorVersion = 0;
  int32_t MinorVersion = 0;
  int32_t BuildNumber = 0;
  std::string CSDVersion;  // the service-pack text
};

class modWindowsInfo {
 public:
  modWindowsInfo(const Machine& machine, const RegistryReader& registry)
      : machine_(machine), registry_(registry) {}
  explicit modWindowsInfo(const Context& ctx);

  // 1 workstation ("WINNT"), 2 server ("SERVERNT"), 3 domain controller ("LANMANNT"), 0 anything
  // else or no product type.
  int32_t GetWindowsType() const;
  // 1 to 6 for "Service Pack 1" to "Service Pack 6" (any case), else 0.
  int32_t GetServicePack() const;
  // 0 to 9: 0 unknown, 1 Windows 95, 2 NT 3.51, 3 Windows 98, 4 Windows ME, 5 NT 4.0,
  // 6 Windows 2000, 7 XP, 8 Server 2003, 9 any later NT version.
  int32_t GetWindowsVersion() const;
  // The Windows folder, or on a 64-bit system the folder of its 32-bit system files.
  std::string GetWindowsFolder() const;
  std::string GetSystemFolder() const;
  // Ends with a backslash, as the platform returns it.
  std::string GetTempFolder() const;
  // The special folder of that number, "" for one the machine does not have (38 and 43 fall
  // back to the program-files folders below).
  std::string GetSpecialFolder(int32_t folder) const;
  std::string GetCommonFilesFolder() const;
  std::string GetProgramFilesFolder() const;

  // The version record from machine.ini; false when it is missing or not numeric.
  bool GetVersionEx(OsVersionInfo& info) const;

 private:
  std::string RegistryFolder(const char* valueName, const char* fallback) const;
  const Machine& machine_;
  const RegistryReader& registry_;
};

}  // namespace z5
