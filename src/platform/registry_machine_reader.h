// The registry reader of the shared object library over the machine's registry.
#pragma once

#include <memory>
#include <string>

#include "platform/machine.h"
#include "platform/registry_reader.h"
#include "platform/registry_store.h"

namespace z5 {

// Reads values by their full key path ("HKEY_LOCAL_MACHINE\SOFTWARE\..." or "HKLM\SOFTWARE\...").
// Texts come back as clsRegistry reads them (REG_EXPAND_SZ expanded, REG_MULTI_SZ its first
// string), DWORDs as decimal text; a missing key or value, an unknown root and binary data give
// the default.
class MachineRegistryReader : public RegistryReader {
 public:
  explicit MachineRegistryReader(const Machine& machine);
  explicit MachineRegistryReader(std::shared_ptr<RegistryStore> store);

  std::string Read(const std::string& keyPath, const std::string& valueName,
                   const std::string& defaultText) const override;

 private:
  std::shared_ptr<RegistryStore> store_;
};

}  // namespace z5
