/*
 * Provides the two built-in component catalogs, transaction server and COM+, both kept in one
 * ComponentCatalogStore on the machine. The CatalogKind constants hold everything that differs
 * between the two: collection names and how components are installed. A catalog hands out its top
 * collection of packages, and that collection hands out per-package component collections. Each
 * collection rereads the store on Populate and queues removals by key until SaveChanges.
 * Components are installed through a component collection's utility object on the transaction
 * catalog, and by application name on the COM+ catalog. Each catalog object shares one store among
 * all its collections and utilities.
 */
#include "components/component_catalog.h"

#include <memory>
#include <optional>

#include "components/catalog_objects.h"
#include "components/component_catalog_store.h"
#include "platform/error.h"
#include "platform/path_function.h"
#include "platform/text.h"

namespace z5 {

namespace {

// What tells the two catalogs apart: the names of their collections, and whether components are
// installed through a component collection's utility object.
struct CatalogKind {
  // Used as the error source when a method is not supported.
  const char* progId;
  const char* top;
  const char* components;
  bool installsThroughUtil;
};
constexpr CatalogKind kTransactionKind{kTransactionCatalogProgId, "Packages", "ComponentsInPackage",
                                       true};
constexpr CatalogKind kComPlusKind{kComPlusCatalogProgId, "Applications", "Components", false};

using StorePtr = std::shared_ptr<ComponentCatalogStore>;

// Every argument error of the built-in catalog uses this number and the store's error source.
[[noreturn]] void ThrowInvalid(const std::string& description) {
  throw Z5Error(errnum::kInvalidProcedureCall, ComponentCatalogStore::kErrorSource, description);
}

// A package (no component file) or a component (with its file), as read by Populate.
class StoredObject : public CatalogObject {
 public:
  StoredObject(std::string name, std::string key, std::optional<std::string> dll)
      : name_(std::move(name)), key_(std::move(key)), dll_(std::move(dll)) {}
  std::string Name() const override { return name_; }
  std::string Key() const override { return key_; }
  Variant Value(const std::string& property) const override {
    // Property names match without regard to case. "DLL" exists only for components, so asking a
    // package for it throws.
    std::string upper = UCase(property);
    if (upper == "NAME") return name_;
    if (upper == "ID") return key_;
    if (upper == "DLL" && dll_) return *dll_;
    ThrowInvalid("the catalog object \"" + name_ + "\" has no property \"" + property + "\"");
  }

 private:
  std::string name_;
  std::string key_;
  std::optional<std::string> dll_;
};

class StoredComponentUtil : public ComponentUtil {
 public:
  StoredComponentUtil(StorePtr store, std::string packageKey)
      : store_(std::move(store)), packageKey_(std::move(packageKey)) {}
  // The built-in catalog keeps no type libraries or proxy-stubs: their paths are not used.
  void InstallComponent(const std::string& dllPath, const std::string&,
                        const std::string&) override {
    // Installs into the package whose key the component collection had when it gave out this
    // object.
    store_->InstallComponentByKey(packageKey_, dllPath);
  }

 private:
  StorePtr store_;
  std::string packageKey_;
};

// The top collection (no parent key) or the components of the package with the parent key.
class StoredCollection : public CatalogCollection {
 public:
  StoredCollection(StorePtr store, const CatalogKind& kind, std::string parentKey)
      : store_(std::move(store)), kind_(kind), parentKey_(std::move(parentKey)) {}

  std::shared_ptr<CatalogCollection> GetCollection(const std::string& name,
                                                   const std::string& parentKey) override {
    // Only the top collection offers a child, and only the kind's component collection by name,
    // for example "Components" on COM+.
    if (!IsTop() || !EqualsNoCase(name, kind_.components))
      ThrowInvalid("the collection \"" + name + "\" is not offered below \"" + OwnName() + "\"");
    // The parent key is checked against a fresh read of the store, so a missing package fails here
    // rather than at Populate; Populate checks it again in case the store changed.
    FindParent(store_->Load(), parentKey);
    return std::make_shared<StoredCollection>(store_, kind_, parentKey);
  }

  // Each call rereads the store and drops any removals not yet saved.
  void Populate() override {
    std::vector<CatalogPackage> packages = store_->Load();
    items_.clear();
    pending_.clear();
    if (IsTop()) {
      for (const CatalogPackage& p : packages)
        items_.push_back(std::make_shared<StoredObject>(p.Name, p.Key, std::nullopt));
      return;
    }
    for (const CatalogComponent& c : FindParent(packages, parentKey_).Components)
      items_.push_back(std::make_shared<StoredObject>(GetFileName(c.Dll), c.Key, c.Dll));
  }

  int32_t Count() const override { return static_cast<int32_t>(items_.size()); }

  std::shared_ptr<CatalogObject> Item(int32_t index) const override {
    CheckIndex(index);
    return items_[static_cast<size_t>(index)];
  }

  void Remove(int32_t index) override {
    CheckIndex(index);
    // The key is taken before the erase. Later items shift down one place, so calling Remove(0)
    // twice on [A, B, C] queues A and B and leaves [C].
    pending_.push_back(items_[static_cast<size_t>(index)]->Key());
    items_.erase(items_.begin() + index);
  }

  int32_t SaveChanges() override {
    // With nothing queued the store is not touched.
    if (pending_.empty()) return 0;
    int32_t changed = store_->RemoveByKeys(pending_);
    pending_.clear();
    return changed;
  }

  std::shared_ptr<ComponentUtil> GetUtilInterface() override {
    // Only a component collection of the transaction kind hands out a utility; the top collection,
    // and every COM+ collection, raise "doesn't support".
    if (IsTop() || !kind_.installsThroughUtil)
      throw Z5Error(errnum::kObjectDoesNotSupport, kind_.progId,
                    "Object doesn't support this property or method: GetUtilInterface of \"" +
                        OwnName() + "\"");
    return std::make_shared<StoredComponentUtil>(store_, parentKey_);
  }

 private:
  // An empty parent key marks the top collection, so a package key is never expected to be empty.
  bool IsTop() const { return parentKey_.empty(); }
  std::string OwnName() const { return IsTop() ? kind_.top : kind_.components; }

  static const CatalogPackage& FindParent(const std::vector<CatalogPackage>& packages,
                                          const std::string& key) {
    for (const CatalogPackage& p : packages)
      if (p.Key == key) return p;
    ThrowInvalid("there is no package with the key \"" + key + "\" in the component catalog");
  }

  void CheckIndex(int32_t index) const {
    // Indexes are 0-based: with 3 items, index 3 is refused and the message says it holds 3.
    if (index < 0 || index >= Count())
      throw Z5Error(errnum::kSubscriptOutOfRange, ComponentCatalogStore::kErrorSource,
                    "Subscript out of range: " + std::to_string(index) + " in \"" + OwnName() +
                        "\", which holds " + std::to_string(Count()));
  }

  StorePtr store_;
  // Refers to one of the two constexpr kinds above, which live for the whole program.
  const CatalogKind& kind_;
  std::string parentKey_;
  std::vector<std::shared_ptr<StoredObject>> items_;
  // Lost on Populate without ever reaching the store.
  std::vector<std::string> pending_;  // keys removed since the last Populate or SaveChanges
};

// Templated on the interface so the COM+ catalog can derive from ComAdminCatalog and gain its
// extra method.
template <typename Interface>
class StoredCatalog : public Interface {
 public:
  StoredCatalog(const Machine& machine, const CatalogKind& kind)
      : store_(std::make_shared<ComponentCatalogStore>(machine)), kind_(kind) {}

  // A catalog whose store cannot be read offers no collection.
  std::shared_ptr<CatalogCollection> GetCollection(const std::string& name) override {
    if (!EqualsNoCase(name, kind_.top))
      ThrowInvalid("the catalog " + std::string(kind_.progId) + " has no collection \"" + name +
                   "\"; its top collection is \"" + kind_.top + "\"");
    // The loaded packages are thrown away; the read serves only to raise an error now. The
    // returned collection stays empty until Populate.
    store_->Load();
    return std::make_shared<StoredCollection>(store_, kind_, "");
  }

 protected:
  StorePtr store_;
  const CatalogKind& kind_;
};

class TransactionCatalog final : public StoredCatalog<Catalog> {
 public:
  explicit TransactionCatalog(const Machine& machine) : StoredCatalog(machine, kTransactionKind) {}
};

class ComPlusCatalog final : public StoredCatalog<ComAdminCatalog> {
 public:
  explicit ComPlusCatalog(const Machine& machine) : StoredCatalog(machine, kComPlusKind) {}
  void InstallComponent(const std::string& applicationName, const std::string& dllPath,
                        const std::string&, const std::string&) override {
    // Type library and proxy-stub paths are ignored, as with the utility object.
    store_->InstallComponentByName(applicationName, dllPath);
  }
};

}  // namespace

void AddComponentCatalogBuiltins(ComponentFactory& factory, const Machine& machine) {
  // The machine is captured by reference, so it must outlive the factory and every catalog made.
  // Each creation gets a new catalog with a store of its own.
  factory.AddBuiltin(kTransactionCatalogProgId,
                     [&machine] { return std::make_shared<TransactionCatalog>(machine); });
  factory.AddBuiltin(kComPlusCatalogProgId,
                     [&machine] { return std::make_shared<ComPlusCatalog>(machine); });
}

const std::vector<std::string>& DemoCatalogPackages() {
  static const std::vector<std::string> packages{"Z5Middleware"};
  return packages;
}

void InitComponentCatalog(const Machine& machine, bool demo) {
  ComponentCatalogStore store(machine);
  // The store is created when missing; demo packages are added only when `demo` is set.
  store.CreateIfMissing();
  if (!demo) return;
  for (const std::string& name : DemoCatalogPackages()) store.AddPackage(name);
}

}  // namespace z5
