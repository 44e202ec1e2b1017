/*
 * Decides, from one machine's registry, how a component named by ProgID is created, and lists the
 * built-in ProgIDs. A class key with a CLSID subkey means an outside COM class, created by late
 * binding and wrapped. Otherwise, the key's default value names a built-in implementation, which
 * RegisterBuiltinClasses writes as the ProgID itself.
 */
#include "components/registry_class_lookup.h"

#include "components/outside_components.h"
#include "platform/late_bound.h"
#include "platform/registry_machine_reader.h"

namespace z5 {

std::string ClassKeyPath(const std::string& progId) { return "SOFTWARE\\Classes\\" + progId; }

const std::vector<std::string>& BuiltinProgIds() {
  static const std::vector<std::string> ids = {
      "VXLogin.clsLogin",
      "PropsMgr.ShareProps",
      "Z5ResLoader.Loader",
      "FrmRes.FrmResLoader",
      "Z5MPAVInstall.clsPackUpdate",
      "Z5MPAVInstall.clsPackInfo",
      "Z5MClass.ClassDefineUpdate",
      "Z5ClassDeploy.ClsDeploywizard",
      "Z5MClass.ClassUpdate",
      "VXLogMsg.Log",
      "ComAdmin.COMAdminCatalog",
      "MTSAdmin.Catalog",
  };
  return ids;
}

ComponentFactory::ClassLookup MachineClassLookup(const Machine& machine) {
  std::shared_ptr<RegistryStore> store = RegistryStore::ForMachine(machine);
  auto reader = std::make_shared<MachineRegistryReader>(store);
  // The store and reader are captured as shared pointers, so they live as long as the returned
  // lookup.
  return [store, reader](const std::string& progId) -> std::optional<ClassRegistration> {
    // A ProgID is one key name: a path would reach some other key.
    if (progId.empty() || progId.find('\\') != std::string::npos) return std::nullopt;
    // The CLSID check comes first, so a ProgID registered both ways is created as the outside COM
    // class.
    if (store->OpenKey(regroot::kLocalMachine, ClassKeyPath(progId) + "\\CLSID",
                       regaccess::kQueryValue) == regstatus::kSuccess)
      return ClassRegistration::Outside(
          [progId] { return WrapOutsideComponent(progId, CreateComObject(progId)); });
    std::string implementation =
        reader->Read(std::string(kLocalMachineName) + "\\" + ClassKeyPath(progId), "", "");
    // A key whose default value reads as "" gives no registration, so that ProgID cannot be
    // created.
    if (implementation.empty()) return std::nullopt;
    return implementation;
  };
}

void RegisterBuiltinClasses(RegKey& hive, const CodePage& ansi) {
  RegKey& classes = hive.AddKey("SOFTWARE").AddKey("Classes");
  for (const std::string& progId : BuiltinProgIds())
    classes.AddKey(progId).SetValue(TextValue("", regtype::kSz, progId, ansi));
}

}  // namespace z5
