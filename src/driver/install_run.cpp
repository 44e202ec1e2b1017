/*
 * Builds and runs one install: it constructs the machine, registry, MMTS, context and services
 * that modMain works with, and registers the component builtins with the factory. It then runs
 * modMain and, when the environment names a report file, writes a run report.
 */
#include "driver/install_run.h"

#include <cstdio>

#include "components/account_service_components.h"
#include "components/component_catalog.h"
#include "components/publishing_components.h"
#include "components/registry_class_lookup.h"
#include "components/vx_log_trace.h"
#include "deploy/publishing_session.h"
#include "driver/install_entry.h"
#include "ui/frontend_factory.h"

namespace z5 {

// Skips argv[0] and joins the rest with single spaces, without quoting. For example,
// {"prog","/a","b c"} gives "/a b c".
std::string JoinArguments(int argc, const char* const* argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return line;
}

namespace {

std::unique_ptr<RunReport> ReportOf(const std::optional<std::string>& file) {
  // No report file means no report object, and modMain is then given a default EntryStep instead
  // of the report's observer of InstallEntry.
  return file ? std::make_unique<RunReport>(*file) : nullptr;
}

}  // namespace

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
      report_(ReportOf(RunReport::FileFromEnvironment())),
      main_(
          services_, state_, options.commandLine,
          report_ ? report_->Observe(&InstallEntry, services_, state_.Log) : modMain::EntryStep()) {
  factory_.SetLookup(MachineClassLookup(*machine_));
  AddAccountServiceComponents(factory_, *machine_, *ui_);
  AddComponentCatalogBuiltins(factory_, *machine_);
  AddVXLogBuiltin(factory_, *machine_);
  AddPublishingComponents(factory_, *machine_, mmts_, RunPublishingSession(mmts_));
  // MMTS and the trace both record their errors into the context's error record ctx_.Err.
  mmts_.UseErrorRecord(ctx_.Err);
  trace_.UseErrRecord(ctx_.Err);
}

int InstallRun::Main() {
  int status = main_.Main();
  if (report_) {
    std::string error;
    // Only an unexpected-error exit carries a description into the report; other exits pass an
    // empty error.
    if (status == static_cast<int>(RunExit::kUnexpectedError))
      error = main_.UnexpectedError().Description;
    // A report that cannot be written is noted on stderr, and the exit status stays the same.
    if (Status s = report_->Write(status, services_, state_, main_.InstallListPath(), error); !s)
      std::fprintf(stderr, "z5pavinstall: the run report: %s\n", s.Text.c_str());
  }
  return status;
}

}  // namespace z5
