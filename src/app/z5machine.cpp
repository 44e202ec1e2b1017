// z5machine: the administrator's tool for a machine folder.
#include <CLI/CLI.hpp>

#include "app/machine/commands.h"
#include "driver/program_usage.h"
#include "platform/command_line.h"

int main(int argc, char** argv) {
  // The arguments as UTF-8, which every path and text of the commands is, also on Windows.
  z5::CommandLine arguments(argc, argv);
  CLI::App app{"z5machine: make and inspect a machine for z5pavinstall"};
  app.require_subcommand(1);
  app.set_version_flag("--version", z5::ProgramVersionText("z5machine"));
  int exitCode = 0;
  z5::cli::AddInitCommand(app, exitCode);
  z5::cli::AddCatalogCommand(app, exitCode);
  z5::cli::AddRegCommand(app, exitCode);
  z5::cli::AddIniCommand(app, exitCode);
  z5::cli::AddLoginCommand(app, exitCode);
  z5::cli::AddRecordsCommand(app, exitCode);
  z5::cli::AddCheckCommand(app, exitCode);
  z5::cli::AddAccountSetCommand(app, exitCode);
  z5::cli::AddPreviewCommand(app, exitCode);
  try {
    app.parse(arguments.Count(), arguments.Values());
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  }
  return exitCode;
}
