// The built-in component catalog behind the two catalog ProgIDs. "MTSAdmin.Catalog" offers the
// top collection "Packages" with "ComponentsInPackage" below each package and installs through a
// collection's utility object; "ComAdmin.COMAdminCatalog" offers "Applications" with "Components"
// below each application and installs into an application named directly. Both work on the same
// store (component_catalog_store.h), read afresh by every Populate.
#pragma once

#include <string>
#include <vector>

#include "components/catalog_objects.h"
#include "platform/component_factory.h"
#include "platform/machine.h"

namespace z5 {

// Makes both catalogs available to `factory` as built-in implementations named by their ProgIDs.
// `machine` must outlive the factory's use.
void AddComponentCatalogBuiltins(ComponentFactory& factory, const Machine& machine);

// The packages that the demo product keeps in its component catalog.
const std::vector<std::string>& DemoCatalogPackages();

// Prepares the catalog of a fresh machine: the empty store, and with `demo` the demo product's
// packages. Throws Z5Error when the store cannot be written.
void InitComponentCatalog(const Machine& machine, bool demo);

}  // namespace z5
