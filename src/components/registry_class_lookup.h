// Which component a ProgID creates, from the machine's registry, under the key
// HKEY_LOCAL_MACHINE\SOFTWARE\Classes\<ProgID>:
// - a key with a sub-key "CLSID" registers an outside class (a COM class): it is created by the
//   system and called by member name (outside_components.h);
// - otherwise a default (unnamed) value registers the built-in implementation that it names, which
//   is the ProgID itself;
// - anything else (no key, a key without either) leaves the ProgID unregistered.
#pragma once

#include <string>
#include <vector>

#include "platform/component_factory.h"
#include "platform/machine.h"
#include "platform/registry_hive.h"

namespace z5 {

// The key of a ProgID below HKEY_LOCAL_MACHINE.
std::string ClassKeyPath(const std::string& progId);

// The ProgIDs of the program's built-in components, which a fresh machine registers.
const std::vector<std::string>& BuiltinProgIds();

// The factory's lookup on the machine's registry.
ComponentFactory::ClassLookup MachineClassLookup(const Machine& machine);

// Adds the registration of every built-in ProgID to a hive (HKEY_LOCAL_MACHINE).
void RegisterBuiltinClasses(RegKey& hive, const CodePage& ansi);

}  // namespace z5
