#include "driver/install_run.h"

#include "components/account_service_components.h"
#include "components/component_catalog.h"
#include "components/publishing_components.h"
#include "components/registry_class_lookup.h"
#include "components/vx_log_trace.h"
#include "deploy/publishing_session.h"
#include "ui/frontend_factory.h"

namespace z5 {

std::string JoinArguments(int argc, const char* const* argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return line;
}

InstallRun::InstallRun(const Options& options)
    : machine_(Machine::Open(options.machineRoot)),
      registry_(*machine_),
      ui_(MakeFrontend(mmts_)),
      mmts_(factory_, *ui_),
      trace_(factory_),
      state_(*machine_, profiles_, *ui_),
      ctx_(*machine_, factory_, registry_, *ui_, mmts_, state_.Log, trace_, profiles_,
           Machine::ToWindows(options.programFolder)),
      windowsInfo_(ctx_),
      comPlus_(ctx_, [this] { return windowsInfo_.GetWindowsVersion(); }),
      processes_([this] { return windowsInfo_.GetWindowsVersion(); }),
      services_{ctx_,
                state_.InstallListIni,
                state_.ProductPaths,
                mmts_,
                windowsInfo_,
                comPlus_,
                processes_,
                kDefaultPackName + state_.PackageDate},
      main_(services_, state_, options.commandLine) {
  factory_.SetLookup(MachineClassLookup(*machine_));
  AddAccountServiceComponents(factory_, *machine_, *ui_);
  AddComponentCatalogBuiltins(factory_, *machine_);
  AddVXLogBuiltin(factory_, *machine_);
  AddPublishingComponents(factory_, *machine_, mmts_, RunPublishingSession(mmts_));
  mmts_.UseErrorRecord(ctx_.Err);
  trace_.UseErrRecord(ctx_.Err);
}

}  // namespace z5
