// GetPrivateProfileStringA and WritePrivateProfileStringA, called as the engine's callers call the
// engine: a 255-byte buffer per read, one call per written key.
#include "platform_profile.h"

#include <windows.h>

namespace z5::bench {

bool PlatformProfileAvailable() { return true; }

std::string PlatformProfileGet(const std::string& file, const std::string& section,
                               const std::string& key) {
  char buffer[255];
  DWORD n = GetPrivateProfileStringA(section.c_str(), key.c_str(), "", buffer, sizeof buffer,
                                     file.c_str());
  return std::string(buffer, n);
}

bool PlatformProfileWrite(const std::string& file, const std::string& section,
                          const std::string& key, const std::string& value) {
  return WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), file.c_str()) !=
         FALSE;
}

}  // namespace z5::bench
