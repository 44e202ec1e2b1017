// The members of the component catalog that the installer calls, by the names the catalog gives
// them: the catalog ("MTSAdmin.Catalog", "ComAdmin.COMAdminCatalog"), its collections, the objects
// in them (packages or applications, and components) and the transaction-server component
// installer. Each member throws Z5Error with the catalog's description when it fails.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/variant.h"

namespace z5 {

// The two catalogs: the transaction-server catalog of systems older than Windows 2000, and the
// COM+ catalog from Windows 2000 on.
inline constexpr const char* kTransactionCatalogProgId = "MTSAdmin.Catalog";
inline constexpr const char* kComPlusCatalogProgId = "ComAdmin.COMAdminCatalog";

// A package (application) or a component in a collection.
class CatalogObject : public Object {
 public:
  virtual std::string Name() const = 0;
  virtual std::string Key() const = 0;
  // A named property: "Name" and "ID" of every object, "DLL" (the component file) of a component.
  virtual Variant Value(const std::string& property) const = 0;
};

// Installs component files into the package whose component collection handed it out.
class ComponentUtil : public Object {
 public:
  virtual void InstallComponent(const std::string& dllPath, const std::string& typeLibPath,
                                const std::string& proxyStubPath) = 0;
};

class CatalogCollection : public Object {
 public:
  // The collection `name` below the object of this collection whose key is `parentKey`.
  virtual std::shared_ptr<CatalogCollection> GetCollection(const std::string& name,
                                                           const std::string& parentKey) = 0;
  // Reads the collection's objects from the catalog; a collection is empty until populated.
  virtual void Populate() = 0;
  virtual int32_t Count() const = 0;
  // The object at a 0-based index.
  virtual std::shared_ptr<CatalogObject> Item(int32_t index) const = 0;
  // Takes the object at a 0-based index out of the collection; the catalog keeps it until
  // SaveChanges.
  virtual void Remove(int32_t index) = 0;
  // Writes the collection's pending changes to the catalog; returns how many objects changed.
  virtual int32_t SaveChanges() = 0;
  virtual std::shared_ptr<ComponentUtil> GetUtilInterface() = 0;
};

// The catalog itself: the door to its top collections.
class Catalog : public Object {
 public:
  virtual std::shared_ptr<CatalogCollection> GetCollection(const std::string& name) = 0;
};

// The COM+ catalog also installs a component file into an application named directly.
class ComAdminCatalog : public Catalog {
 public:
  virtual void InstallComponent(const std::string& applicationName, const std::string& dllPath,
                                const std::string& typeLibPath,
                                const std::string& proxyStubPath) = 0;
};

}  // namespace z5
