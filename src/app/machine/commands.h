// The sub-commands of z5machine, one file each.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

#include "platform/machine.h"

namespace z5::cli {

// The machine a sub-command works on, as its help names it: the machine folder that Z5_MACHINE
// names, or on Windows this computer itself.
inline std::string TargetMachine() {
  return Machine::IsHost() ? "this computer (acts on the host)"
                           : "the machine that Z5_MACHINE names";
}

// The required argument LIST of the commands that read an install list.
inline CLI::Option* AddListArgument(CLI::App& cmd, std::string& list) {
  return cmd
      .add_option("LIST", list, "The install list: a host path, or a Windows path of the machine")
      ->required();
}

// Each adds its sub-command to the tool; the command runs inside CLI11's callback and reports its
// exit status through `exitCode`.
void AddInitCommand(CLI::App& app, int& exitCode);
void AddCatalogCommand(CLI::App& app, int& exitCode);
void AddRegCommand(CLI::App& app, int& exitCode);
void AddIniCommand(CLI::App& app, int& exitCode);
// z5machine login: show and change the machine's login profile.
void AddLoginCommand(CLI::App& app, int& exitCode);
// z5machine records: the package and file records of the login's account set, read only.
void AddRecordsCommand(CLI::App& app, int& exitCode);
// z5machine check LIST: the entries of an install list that would be skipped or fail.
void AddCheckCommand(CLI::App& app, int& exitCode);
// z5machine preview LIST: the changes of an install on a throw-away copy of the machine.
void AddPreviewCommand(CLI::App& app, int& exitCode);
// z5machine account-set create: the tables of the login's account set.
void AddAccountSetCommand(CLI::App& app, int& exitCode);

}  // namespace z5::cli
