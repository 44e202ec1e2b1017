// The store of the built-in component catalog: the machine's packages (applications) and the
// component files installed into each, kept in catalog/catalog.json in the machine folder (see
// docs/component-catalog.md). Every change re-reads the store under its lock, applies itself and
// saves the whole store crash-safely. The store is readable by every user and writable by the
// administrators of the machine only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/machine.h"

namespace z5 {

struct CatalogComponent {
  std::string Key;  // identifier given when the file was installed, "{XXXXXXXX-XXXX-...}"
  std::string Dll;  // the component file's Windows path, as it was installed
};

struct CatalogPackage {
  std::string Name;
  std::string Key;
  std::vector<CatalogComponent> Components;
};

class ComponentCatalogStore {
 public:
  static constexpr const char* kRelativePath = "catalog/catalog.json";
  // The source of the errors that the store raises.
  static constexpr const char* kErrorSource = "ComponentCatalog";

  explicit ComponentCatalogStore(const Machine& machine);

  const std::string& HostPath() const { return hostPath_; }

  // The packages in their order; a machine without a store has an empty catalog. Throws Z5Error
  // when the store cannot be read or is damaged.
  std::vector<CatalogPackage> Load() const;

  // Each change throws Z5Error and leaves the store as it was when it fails: 70 when the current
  // user may not change the catalog (not an administrator), 75 for a damaged store.

  // Adds an empty package; refuses an empty name and a name that exists in any letter case (58).
  CatalogPackage AddPackage(const std::string& name);
  // Removes the package of that name (any letter case) with its components; returns it. Refuses
  // a name that no package has (5).
  CatalogPackage RemovePackage(const std::string& name);
  // Installs a component file into the package of that name (any letter case) or of that key.
  // A file that the package holds already (compared without regard to letter case) replaces its
  // registrations in the same change. Refuses a package that does not exist (5) and a component
  // file that does not exist or cannot be read (53, 70, ...).
  CatalogComponent InstallComponentByName(const std::string& packageName,
                                          const std::string& dllPath);
  CatalogComponent InstallComponentByKey(const std::string& packageKey, const std::string& dllPath);
  // Removes the packages and the components that have one of these keys; returns how many were
  // removed (keys that no longer exist are passed over).
  int32_t RemoveByKeys(const std::vector<std::string>& keys);

  // Writes an empty store when the machine has none yet (folder and file readable by everyone,
  // writable by the current user only).
  void CreateIfMissing();

 private:
  using Change = std::function<void(std::vector<CatalogPackage>&)>;
  void Update(const Change& change);
  CatalogComponent Install(const std::function<bool(const CatalogPackage&)>& isTarget,
                           const std::string& missingText, const std::string& dllPath);
  void CheckComponentFile(const std::string& dllPath) const;
  [[noreturn]] void ThrowCannotChange(const Status& failure) const;

  const Machine& machine_;
  std::string hostPath_;
};

// A new catalog key, "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper-case hexadecimal.
std::string NewCatalogKey();

}  // namespace z5
