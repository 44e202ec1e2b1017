// The built-in components of the account-set services, each added to a component factory under
// its ProgID as the implementation name: "VXLogin.clsLogin", "PropsMgr.ShareProps",
// "Z5ResLoader.Loader", "FrmRes.FrmResLoader", "Z5MPAVInstall.clsPackUpdate" and
// "Z5MPAVInstall.clsPackInfo". A machine's registry makes them creatable by naming these
// implementations under HKEY_LOCAL_MACHINE\SOFTWARE\Classes\<ProgID>.
#pragma once

#include <string>
#include <vector>

#include "components/res_loader.h"
#include "platform/component_factory.h"
#include "platform/frontend.h"
#include "platform/machine.h"

namespace z5 {

// The machine, the front end and the factory must outlive every component made. The object
// values of the shared properties are kept for the life of the factory.
void AddAccountServiceComponents(ComponentFactory& factory, const Machine& machine, Frontend& ui,
                                 const std::string& catalogFolder = DefaultCatalogFolder());

// The ProgIDs that AddAccountServiceComponents makes available.
const std::vector<std::string>& AccountServiceProgIds();

}  // namespace z5
