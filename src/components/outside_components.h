// The installer's component interfaces over outside components reached by late binding (COM
// classes on Windows): each member the installer calls becomes a call by member name, with the
// arguments by reference where the installer passes variables of its own, and the component's
// values handed back into them.
#pragma once

#include <memory>
#include <string>

#include "platform/late_bound.h"
#include "platform/variant.h"

namespace z5 {

// The object the installer calls for a component created as `progId`: the interface that the
// installer uses for that ProgID over `object`, or `object` itself for a ProgID it calls nothing
// of.
ObjectRef WrapOutsideComponent(const std::string& progId, std::shared_ptr<LateBoundObject> object);

// The catalog interfaces over the system's component catalog "MTSAdmin.Catalog" or
// "ComAdmin.COMAdminCatalog" (outside_catalog.cpp).
ObjectRef WrapOutsideCatalog(const std::string& progId, std::shared_ptr<LateBoundObject> catalog);

}  // namespace z5
