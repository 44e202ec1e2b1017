// z5machine init DIR: a fresh machine; with --product EDITION:VERSION one where that product is
// installed, with a login and a new account set; with --demo the demo product and account set.
// On Windows the host is the machine and init takes no folder: it sets up the program's data
// folder and what is missing in the registry, and with --demo or --product the product on this
// computer, refusing a computer where a product is installed already.
#include <iostream>
#include <optional>

#include "app/machine/commands.h"
#include "components/component_catalog.h"
#include "components/res_loader.h"
#include "driver/demo_product.h"
#include "platform/machine.h"
#include "platform/machine_registry_setup.h"
#include "platform/machine_setup.h"
#include "services/machine_services_setup.h"

namespace z5::cli {

void AddInitCommand(CLI::App& app, int& exitCode) {
  const bool host = Machine::IsHost();
  auto* cmd = app.add_subcommand(
      "init", host ? "Set up this computer (acts on the host): the program's data folder and the "
                     "built-in components' registration; with --demo or --product a product, for "
                     "a test computer"
                   : "Make a fresh machine folder");
  auto dir = std::make_shared<std::string>();
  auto codePage = std::make_shared<int>(936);
  auto demo = std::make_shared<bool>(false);
  auto product = std::make_shared<std::string>();
  if (!host) {
    cmd->add_option("DIR", *dir, "The new machine folder (must not exist, or be empty)")
        ->required();
    cmd->add_option("--code-page", *codePage, "ANSI code page of profile files and registry text")
        ->default_val(936);
  }
  cmd->add_flag(
      "--demo", *demo,
      "Add an installed product, an account set and a login, ready for the example package");
  cmd->add_option("--product", *product,
                  "Install a product: EDITION:VERSION, for example QRA:5.1 (edition QRC: the keys "
                  "without an edition sub-key), with a login (user ADMIN) whose account set is a "
                  "new SQLite database C:\\Z5\\ACCT\\Z5.DB")
      ->excludes("--demo");
  cmd->callback([host, dir, codePage, demo, product, &exitCode] {
    std::optional<ProductSpec> spec;
    if (!product->empty()) {
      std::string why;
      spec = ParseProductSpec(*product, why);
      if (!spec) {
        std::cerr << "z5machine init: " << why << "\n";
        exitCode = 2;
        return;
      }
    }
    const std::string root = host ? Machine::DefaultRoot() : *dir;
    Status s;
    if (host && (*demo || spec)) {
      // Checked before anything is written; a fresh machine folder has nothing to check.
      try {
        s = CheckNoProduct(*Machine::Open(root));
      } catch (const std::exception& e) {
        s = Status::Failure(1, e.what());
      }
    }
    MachineSetupOptions options;
    options.CodePage = *codePage;
    if (s) s = InitMachine(root, options);
    if (!s) {
      std::cerr << "z5machine init: " << s.Text << "\n";
      exitCode = 1;
      return;
    }
    // Each subsystem adds what it keeps in a fresh machine (registry entries, component stores,
    // the demo product) here.
    try {
      std::unique_ptr<Machine> machine = Machine::Open(root);
      s = InitMachineRegistry(*machine, *demo);
      // A copy of the installer in a package folder has no catalogs beside it: it finds them in
      // the program's data folder.
      if (s && host) s = CopyCatalogsToMachine(*machine);
      if (s) InitComponentCatalog(*machine, *demo || spec);
      if (s) s = InitAccountServices(*machine, *demo);
      if (s) s = InitDemoProduct(*machine, *demo);
      if (s && spec) s = InitProduct(*machine, *spec, false);
      if (s && spec) s = InitLogin(*machine, ProductLogin(spec->edition));
    } catch (const std::exception& e) {
      s = Status::Failure(1, e.what());
    }
    if (!s) {
      std::cerr << "z5machine init: " << s.Text << "\n";
      exitCode = 1;
      return;
    }
    std::cout << (host ? "this computer is set up, the program's data in " : "machine ready in ")
              << root
              << (*demo  ? " (demo)"
                  : spec ? " (product " + *product + ")"
                         : "")
              << "\n";
  });
}

}  // namespace z5::cli
