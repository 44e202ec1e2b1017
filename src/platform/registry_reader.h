// The registry reader of the shared object library: one value read by its full key path.
#pragma once

#include <string>

namespace z5 {

class RegistryReader {
 public:
  virtual ~RegistryReader() = default;
  // `keyPath` begins with the root-key name, as in
  // "HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion". Returns the stored value as
  // text, or `defaultText` when the key or value is missing.
  virtual std::string Read(const std::string& keyPath, const std::string& valueName,
                           const std::string& defaultText) const = 0;
};

}  // namespace z5
