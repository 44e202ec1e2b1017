// The catalog interfaces over the system's component catalog, called by member name: the catalog,
// its collections, the objects in them and the transaction-server component installer.
#include <memory>

#include "components/catalog_objects.h"
#include "components/outside_components.h"
#include "platform/error.h"
#include "platform/text.h"

namespace z5 {

namespace {

using LateRef = std::shared_ptr<LateBoundObject>;

// The late-bound object that a member returned; a catalog member that answers no object is an
// error of the catalog's.
LateRef ObjectResult(const Variant& result, const std::string& member) {
  // A non-object, an object of another kind and a null object all end up null here, and so all
  // raise the same error.
  auto object =
      result.IsObject() ? std::dynamic_pointer_cast<LateBoundObject>(result.ToObject()) : nullptr;
  if (!object)
    throw Z5Error(
        errnum::kObjectVariableNotSet, member,
        "Object variable not set: the component catalog's " + member + " returned no object");
  return object;
}

// Each accessor makes a fresh late-bound call, so values are read from the catalog item each time
// rather than kept.
class OutsideCatalogObject : public CatalogObject {
 public:
  explicit OutsideCatalogObject(LateRef object) : object_(std::move(object)) {}
  std::string Name() const override { return object_->Get("Name").ToText(); }
  std::string Key() const override { return object_->Get("Key").ToText(); }
  // The property name is passed by value, and the item's answer comes back without conversion.
  Variant Value(const std::string& property) const override {
    return object_->Get("Value", {CallArg::ByVal(property)});
  }

 private:
  LateRef object_;
};

// Wraps the utility interface that a collection's GetUtilInterface returns; the three paths are
// passed by value in the order given.
class OutsideComponentUtil : public ComponentUtil {
 public:
  explicit OutsideComponentUtil(LateRef object) : object_(std::move(object)) {}
  void InstallComponent(const std::string& dllPath, const std::string& typeLibPath,
                        const std::string& proxyStubPath) override {
    object_->Call("InstallComponent", {CallArg::ByVal(dllPath), CallArg::ByVal(typeLibPath),
                                       CallArg::ByVal(proxyStubPath)});
  }

 private:
  LateRef object_;
};

// Every child collection, item and utility interface this adapter returns is wrapped in turn, so
// callers only see the catalog interfaces.
class OutsideCollection : public CatalogCollection {
 public:
  explicit OutsideCollection(LateRef object) : object_(std::move(object)) {}

  std::shared_ptr<CatalogCollection> GetCollection(const std::string& name,
                                                   const std::string& parentKey) override {
    Variant result =
        object_->Call("GetCollection", {CallArg::ByVal(name), CallArg::ByVal(parentKey)});
    // A result that is not an object throws a Z5Error naming GetCollection, rather than yielding a
    // null collection.
    return std::make_shared<OutsideCollection>(ObjectResult(result, "GetCollection"));
  }
  void Populate() override { object_->Call("Populate"); }
  // Count and Item are read as properties with Get, while Populate, Remove and SaveChanges are
  // called as methods.
  int32_t Count() const override { return object_->Get("Count").ToLong(); }
  std::shared_ptr<CatalogObject> Item(int32_t index) const override {
    Variant result = object_->Get("Item", {CallArg::ByVal(index)});
    return std::make_shared<OutsideCatalogObject>(ObjectResult(result, "Item"));
  }
  void Remove(int32_t index) override { object_->Call("Remove", {CallArg::ByVal(index)}); }
  int32_t SaveChanges() override {
    Variant changed = object_->Call("SaveChanges");
    // An Empty result, as from a member that returns nothing, counts as zero changes.
    return changed.IsEmpty() ? 0 : changed.ToLong();
  }
  std::shared_ptr<ComponentUtil> GetUtilInterface() override {
    Variant result = object_->Call("GetUtilInterface");
    return std::make_shared<OutsideComponentUtil>(ObjectResult(result, "GetUtilInterface"));
  }

 private:
  LateRef object_;
};

// Shared by both catalog kinds: a top-level collection is asked for by name alone, while a child
// collection also passes its parent's key.
std::shared_ptr<CatalogCollection> TopCollection(LateBoundObject& catalog,
                                                 const std::string& name) {
  Variant result = catalog.Call("GetCollection", {CallArg::ByVal(name)});
  return std::make_shared<OutsideCollection>(ObjectResult(result, "GetCollection"));
}

// The plain catalog adapter offers collections only and has no component installation.
class OutsideTransactionCatalog : public Catalog {
 public:
  explicit OutsideTransactionCatalog(LateRef object) : object_(std::move(object)) {}
  std::shared_ptr<CatalogCollection> GetCollection(const std::string& name) override {
    return TopCollection(*object_, name);
  }

 private:
  LateRef object_;
};

// This catalog adds InstallComponent, which passes the application's name ahead of the three
// paths.
class OutsideComAdminCatalog : public ComAdminCatalog {
 public:
  explicit OutsideComAdminCatalog(LateRef object) : object_(std::move(object)) {}
  std::shared_ptr<CatalogCollection> GetCollection(const std::string& name) override {
    return TopCollection(*object_, name);
  }
  void InstallComponent(const std::string& applicationName, const std::string& dllPath,
                        const std::string& typeLibPath, const std::string& proxyStubPath) override {
    object_->Call("InstallComponent", {CallArg::ByVal(applicationName), CallArg::ByVal(dllPath),
                                       CallArg::ByVal(typeLibPath), CallArg::ByVal(proxyStubPath)});
  }

 private:
  LateRef object_;
};

}  // namespace

ObjectRef WrapOutsideCatalog(const std::string& progId, std::shared_ptr<LateBoundObject> catalog) {
  // The ProgID is compared without regard to case. Any other ID, the transaction catalog's
  // included, gets the plain adapter.
  if (EqualsNoCase(progId, kComPlusCatalogProgId))
    return std::make_shared<OutsideComAdminCatalog>(std::move(catalog));
  return std::make_shared<OutsideTransactionCatalog>(std::move(catalog));
}

}  // namespace z5
