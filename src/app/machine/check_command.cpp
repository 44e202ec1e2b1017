// z5machine check LIST: reads an install list with the installer's rules on the machine that
// Z5_MACHINE names and reports every entry that would be skipped or fail, without installing
// anything. Exit status 0 when nothing is wrong, 1 when something is, 2 when the check cannot run.
#include <iostream>
#include <memory>

#include "app/machine/commands.h"
#include "app/machine/package_check.h"
#include "platform/machine.h"

namespace z5::cli {

namespace {

struct CheckOptions {
  std::string list;
  std::string app;
};

void Print(const PackageCheckReport& r) {
  std::cout << "Install list: " << r.listPath << "\n";
  if (!r.version.empty())
    std::cout << "Package " << (r.packName.empty() ? "(no PackName)" : r.packName) << ", version "
              << r.version << "\n";
  if (!r.middlewareFolder.empty())
    std::cout << "Middleware folder " << r.middlewareFolder << "; %APP% is " << r.appFolder << "\n";
  for (const CheckFinding& f : r.findings)
    std::cout << (f.note ? "note: " : "") << f.where << ": " << f.text << "\n";
  int32_t problems = r.Problems();
  std::string entries = std::to_string(r.entries) + (r.entries == 1 ? " entry" : " entries");
  if (problems == 0)
    std::cout << "OK: " << entries << " checked; none would be skipped or fail.\n";
  else
    std::cout << problems << (problems == 1 ? " problem" : " problems") << " found (" << entries
              << " checked).\n";
}

int Run(const CheckOptions& o) {
  std::unique_ptr<Machine> machine;
  try {
    machine = Machine::Open(Machine::DefaultRoot());
  } catch (const std::exception& e) {
    std::cerr << "z5machine check: " << e.what() << "\n";
    return 2;
  }
  try {
    PackageCheckReport report = CheckPackage(*machine, o.list, o.app);
    Print(report);
    return report.Problems() == 0 ? 0 : 1;
  } catch (const std::exception& e) {
    std::cerr << "z5machine check: " << e.what() << "\n";
    return 2;
  }
}

}  // namespace

void AddCheckCommand(CLI::App& app, int& exitCode) {
  auto* cmd = app.add_subcommand(
      "check", "Report the entries of an install list that would be skipped or fail on " +
                   TargetMachine() + ", installing nothing");
  auto o = std::make_shared<CheckOptions>();
  AddListArgument(*cmd, o->list);
  cmd->add_option("--app", o->app,
                  "The folder that %APP% stands for, a Windows or host path (default: the list's "
                  "folder, as when the package installs itself through its Z5PAVInstall link)");
  cmd->callback([o, &exitCode] { exitCode = Run(*o); });
}

}  // namespace z5::cli
