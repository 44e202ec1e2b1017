#include "platform/machine_registry_setup.h"

#include <filesystem>

#include "components/registry_class_lookup.h"
#include "components/vx_log_trace.h"
#include "platform/cls_registry.h"
#include "platform/host_access.h"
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

}  // namespace

Status InitMachineRegistry(const Machine& machine, bool /*demo*/) {
  auto store = RegistryStore::ForMachine(machine);
  const CodePage& ansi = store->Ansi();
  int32_t st = store->Update([&](RegKey& hive) {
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
    return 0;
  });
  if (st)
    return Status::Failure(st, "write the registry \"" + store->HivePath() + "\": " +
                                   store->LastWriteProblem() + " " + clsRegistry::GetErrorText(st));
  namespace fs = std::filesystem;
  std::error_code ec;
  std::string trace = machine.HostFile(kTraceFolder);
  fs::create_directories(HostFsPath(trace), ec);
  if (!ec) fs::permissions(HostFsPath(trace), fs::perms::all | fs::perms::sticky_bit, ec);
  if (ec) return Status::FromErrno("create folder", trace, ec.value());
  return Status::Success();
}

}  // namespace z5
