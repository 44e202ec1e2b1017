// z5pavinstall: installs the deployment package whose install list the command line names, or
// the list beside the program. The exit status tells how the run ended (see docs/install-log.md).
#include <cstdio>
#include <exception>
#include <optional>
#include <string>

#include "driver/install_run.h"
#include "driver/program_usage.h"
#include "platform/command_line.h"
#include "platform/machine.h"
#include "platform/program_location.h"

int main(int systemArgc, char** systemArgv) {
  // The arguments as UTF-8, which every path of the run is, also on Windows.
  z5::CommandLine arguments(systemArgc, systemArgv);
  const int argc = arguments.Count();
  char** argv = arguments.Values();
  // "--help" and "--version" alone print and end, touching no machine and writing no log.
  if (std::optional<std::string> text = z5::InstallerFlagText(argc, argv)) {
    std::fputs(text->c_str(), stdout);
    return 0;
  }
  z5::InstallRun::Options options;
  options.commandLine = z5::JoinArguments(argc, argv);
  try {
    options.machineRoot = z5::Machine::DefaultRoot();
    options.programFolder = z5::ProgramHostFolder(argc > 0 ? argv[0] : "z5pavinstall");
    z5::InstallRun run(options);
    int status = run.Main();
    if (status == static_cast<int>(z5::RunExit::kUnexpectedError)) {
      const z5::ErrRecord& e = run.UnexpectedError();
      std::fprintf(stderr, "z5pavinstall: the install run stopped with error %d (%s): %s\n",
                   e.Number, e.Source.c_str(), e.Description.c_str());
    }
    return status;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "z5pavinstall: %s\n", e.what());
    const int status = static_cast<int>(z5::RunExit::kUnexpectedError);
    if (std::optional<std::string> file = z5::RunReport::FileFromEnvironment()) {
      z5::Status s = z5::RunReport(*file).WriteNotBegun(status, e.what());
      if (!s) std::fprintf(stderr, "z5pavinstall: the run report: %s\n", s.Text.c_str());
    }
    return status;
  }
}
