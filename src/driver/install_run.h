// The install run of z5pavinstall: it owns the machine, every service of the run, the program-wide
// state and the driver, for as long as the program runs.
#pragma once

#include <memory>
#include <string>

#include "deploy/install_services.h"
#include "driver/mod_main.h"
#include "driver/run_report.h"
#include "driver/run_state.h"
#include "platform/component_factory.h"
#include "platform/context.h"
#include "platform/frontend.h"
#include "platform/log_bridge.h"
#include "platform/machine.h"
#include "platform/profile_store.h"
#include "platform/registry_machine_reader.h"
#include "platform/windows_info.h"
#include "registration/mod_kill_process.h"
#include "registration/mod_z5_install.h"
#include "services/mmts.h"

namespace z5 {

// The program's arguments as the platform hands over its command line: joined by single spaces.
std::string JoinArguments(int argc, const char* const* argv);

class InstallRun {
 public:
  struct Options {
    // The machine folder (Machine::DefaultRoot()).
    std::string machineRoot;
    // The program's own folder, a host path.
    std::string programFolder;
    // The command line (JoinArguments).
    std::string commandLine;
  };

  // Opens the machine and chooses the front end from Z5_UI and Z5_ANSWER. Throws
  // std::runtime_error for a machine that cannot be opened and std::invalid_argument for a
  // setting that the front ends do not know.
  explicit InstallRun(const Options& options);
  InstallRun(const InstallRun&) = delete;
  InstallRun& operator=(const InstallRun&) = delete;

  // Runs the installation; the exit status (RunExit). With Z5_REPORT set, writes the run report
  // (a failure to write it is told on standard error and changes no status).
  int Main();
  const ErrRecord& UnexpectedError() const { return main_.UnexpectedError(); }

 private:
  std::unique_ptr<Machine> machine_;
  ProfileStore profiles_;
  ComponentFactory factory_;
  MachineRegistryReader registry_;
  // The front end localises its button captions through MMTS, made right after it; it only
  // keeps the reference until it shows something.
  std::unique_ptr<Frontend> ui_;
  MMTS mmts_;
  modVXLogMsg trace_;
  RunState state_;
  Context ctx_;
  modWindowsInfo windowsInfo_;
  modZ5Install comPlus_;
  modKillProcess processes_;
  InstallServices services_;
  // The run report, when Z5_REPORT names a file.
  std::unique_ptr<RunReport> report_;
  modMain main_;
};

}  // namespace z5
