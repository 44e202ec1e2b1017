#include "platform/machine_registry_setup.h"

#include "components/registry_class_lookup.h"
#include "components/vx_log_trace.h"
#include "platform/cls_registry.h"
#include "platform/registry_store.h"

namespace z5 {

namespace {

RegKey& KeyAt(RegKey& hive, std::string_view path) {
  std::vector<std::string> parts;
  SplitKeyPath(path, parts);
  RegKey* key = &hive;
  for (const std::string& part : parts) key = &key->AddKey(part);
  return *key;
}

// What a fresh machine's HKEY_LOCAL_MACHINE holds.
RegKey InitialKeys(const Machine& machine, const CodePage& ansi) {
  RegKey hive;
  KeyAt(hive, "SYSTEM\\CurrentControlSet\\Control\\ProductOptions")
      .SetValue(TextValue("ProductType", regtype::kSz, "ServerNT", ansi));
  KeyAt(hive, "SYSTEM\\CurrentControlSet\\Services");
  RegKey& current = KeyAt(hive, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion");
  for (const char* name : {"ProgramFilesDir", "CommonFilesDir"}) {
    std::string folder = machine.Fact("Windows", name);
    if (!folder.empty()) current.SetValue(TextValue(name, regtype::kSz, folder, ansi));
  }
  RegisterBuiltinClasses(hive, ansi);
  int32_t root = 0;
  std::string traceKey;
  ParseRootKeyPath(kTraceSwitchKey, root, traceKey);
  KeyAt(hive, traceKey).SetValue(DwordValue(kTraceSwitchValue, 0));
  return hive;
}

// Adds the keys of `wanted` below `path` to `into`. A key that holds values is added only when the
// registry does not have it yet: a key that is there belongs to the system or to an earlier
// set-up (the host's product type and folders, a class that the system registers, a trace switch
// an administrator turned on) and keeps what it holds.
void AddMissingKeys(const RegistryStore& store, const RegKey& wanted, const std::string& path,
                    RegKey& into) {
  if (!wanted.Values().empty() &&
      store.OpenKey(regroot::kLocalMachine, path, regaccess::kQueryValue) != 0)
    for (const RegValue& value : wanted.Values()) into.SetValue(value);
  for (const RegKey* sub : wanted.SubKeys())
    AddMissingKeys(store, *sub, path.empty() ? sub->Name() : path + "\\" + sub->Name(),
                   into.AddKey(sub->Name()));
}

void Merge(const RegKey& from, RegKey& into) {
  for (const RegValue& value : from.Values()) into.SetValue(value);
  for (const RegKey* sub : from.SubKeys()) Merge(*sub, into.AddKey(sub->Name()));
}

}  // namespace

Status InitMachineRegistry(const Machine& machine, bool /*demo*/) {
  auto store = RegistryStore::ForMachine(machine);
  RegKey missing;
  AddMissingKeys(*store, InitialKeys(machine, store->Ansi()), "", missing);
  int32_t st = store->Update([&](RegKey& hive) {
    Merge(missing, hive);
    return 0;
  });
  if (st)
    return Status::Failure(st, "write the registry \"" + store->HivePath() + "\": " +
                                   store->LastWriteProblem() + " " + clsRegistry::GetErrorText(st));
  return PrepareTraceFolder(machine);
}

}  // namespace z5
