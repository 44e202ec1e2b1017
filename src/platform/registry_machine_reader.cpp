/*
 * Splits the full key path into a root and sub-path, then reads one value through a clsRegistry
 * over the shared machine store. Text and 32-bit integer values come back as text; anything else
 * gives the default.
 */
#include "platform/registry_machine_reader.h"

#include "platform/cls_registry.h"

namespace z5 {

MachineRegistryReader::MachineRegistryReader(const Machine& machine)
    : store_(RegistryStore::ForMachine(machine)) {}

MachineRegistryReader::MachineRegistryReader(std::shared_ptr<RegistryStore> store)
    : store_(std::move(store)) {}

std::string MachineRegistryReader::Read(const std::string& keyPath, const std::string& valueName,
                                        const std::string& defaultText) const {
  int32_t root = 0;
  std::string subPath;
  // A path whose root cannot be parsed gives the default before the store is touched.
  if (!ParseRootKeyPath(keyPath, root, subPath)) return defaultText;
  clsRegistry reg(store_);
  reg.ClassKey(root);
  reg.SectionKey(subPath);
  reg.ValueKey(valueName);
  reg.Default(defaultText);
  Variant value = reg.Value();
  if (value.IsText()) return value.Get<std::string>();
  // A 32-bit integer becomes decimal text, so 1 gives "1".
  if (value.Holds<int32_t>()) return std::to_string(value.Get<int32_t>());
  return defaultText;
}

}  // namespace z5
