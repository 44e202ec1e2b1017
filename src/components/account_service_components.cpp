/*
 * Registers the six account-service components with a component factory, each under its ProgID.
 * Each entry is a factory function that builds a fresh component on every call. The functions hold
 * pointers to the machine and front end, and a copy of the catalog folder. Every ShareProps the
 * factory makes shares one object table, created here once per registration. AccountServiceProgIds
 * lists the same names for callers that need them without a factory.
 */
#include "components/account_service_components.h"

#include <memory>

#include "components/form_res_loader.h"
#include "components/login_component.h"
#include "components/pack_components.h"
#include "components/shared_props.h"

namespace z5 {

void AddAccountServiceComponents(ComponentFactory& factory, const Machine& machine, Frontend& ui,
                                 const std::string& catalogFolder) {
  // Raw pointers are captured so the lambdas stay copyable and cheap; they dangle if the machine
  // or front end dies before the factory stops making components.
  const Machine* m = &machine;
  Frontend* u = &ui;
  // One table per AddAccountServiceComponents call: the ShareProps lambda keeps it alive, so it
  // lasts as long as the factory holds that lambda.
  auto objects = std::make_shared<SharedObjectTable>();
  factory.AddBuiltin("VXLogin.clsLogin", [m, u] { return std::make_shared<clsLogin>(*m, *u); });
  factory.AddBuiltin("PropsMgr.ShareProps",
                     [m, objects] { return std::make_shared<ShareProps>(*m, objects); });
  factory.AddBuiltin("Z5ResLoader.Loader",
                     [catalogFolder] { return std::make_shared<Loader>(catalogFolder); });
  factory.AddBuiltin("FrmRes.FrmResLoader", [] { return std::make_shared<FrmResLoader>(); });
  factory.AddBuiltin("Z5MPAVInstall.clsPackUpdate",
                     [m] { return std::make_shared<clsPackUpdate>(*m); });
  factory.AddBuiltin("Z5MPAVInstall.clsPackInfo",
                     [m] { return std::make_shared<clsPackInfo>(*m); });
}

const std::vector<std::string>& AccountServiceProgIds() {
  // Must name exactly the ProgIDs passed to AddBuiltin above; adding a component there without
  // adding it here leaves callers of this list unaware of it.
  static const std::vector<std::string> ids = {
      "VXLogin.clsLogin",    "PropsMgr.ShareProps",         "Z5ResLoader.Loader",
      "FrmRes.FrmResLoader", "Z5MPAVInstall.clsPackUpdate", "Z5MPAVInstall.clsPackInfo"};
  return ids;
}

}  // namespace z5
