// z5machine catalog: the machine's component catalog (packages and their component files), seen
// and prepared by an administrator. The machine is the one that Z5_MACHINE names.
#include <functional>
#include <iostream>
#include <memory>

#include "app/machine/commands.h"
#include "components/component_catalog_store.h"
#include "platform/machine.h"

namespace z5::cli {

namespace {

using CatalogAction = std::function<void(ComponentCatalogStore&)>;

// The callback that opens the machine's catalog and runs `action` on it, reporting any failure.
std::function<void()> OnCatalog(int& exitCode, CatalogAction action) {
  // exitCode is captured by reference, so it must outlive the parse; only a thrown exception
  // changes it (to 1), and success leaves its earlier value.
  return [&exitCode, action = std::move(action)] {
    try {
      auto machine = Machine::Open(Machine::DefaultRoot());
      // The store works on the opened machine, which lives only until the end of this try block.
      ComponentCatalogStore store(*machine);
      action(store);
    } catch (const std::exception& e) {
      std::cerr << "z5machine catalog: " << e.what() << "\n";
      exitCode = 1;
    }
  };
}

void PrintCatalog(ComponentCatalogStore& store) {
  std::vector<CatalogPackage> packages = store.Load();
  // An empty catalog prints one line and the loop below then prints nothing.
  if (packages.empty()) std::cout << "The component catalog has no packages.\n";
  for (const CatalogPackage& p : packages) {
    std::cout << p.Name << "\n";
    if (p.Components.empty()) std::cout << "  (no component files)\n";
    for (const CatalogComponent& c : p.Components) std::cout << "  " << c.Dll << "\n";
  }
}

}  // namespace

void AddCatalogCommand(CLI::App& app, int& exitCode) {
  auto* cmd =
      app.add_subcommand("catalog", "See and prepare the component catalog of " + TargetMachine());
  cmd->require_subcommand(1);
  // Shared by add-package and remove-package; require_subcommand(1) lets exactly one of them run,
  // so it holds that one's NAME.
  auto name = std::make_shared<std::string>();

  cmd->add_subcommand("list", "List each package with its component files below it")
      ->callback(OnCatalog(exitCode, PrintCatalog));

  auto* add = cmd->add_subcommand("add-package", "Add an empty package");
  add->add_option("NAME", *name, "The package's name")->required();
  add->callback(OnCatalog(exitCode, [name](ComponentCatalogStore& store) {
    store.AddPackage(*name);
    std::cout << "package " << *name << " added\n";
  }));

  auto* remove = cmd->add_subcommand("remove-package", "Remove a package with its component files");
  remove->add_option("NAME", *name, "The package's name (any letter case)")->required();
  remove->callback(OnCatalog(exitCode, [name](ComponentCatalogStore& store) {
    // The name printed is the one the store returns, which can differ in letter case from the NAME
    // typed.
    CatalogPackage removed = store.RemovePackage(*name);
    std::cout << "package " << removed.Name << " removed with " << removed.Components.size()
              << " component file(s)\n";
  }));
}

}  // namespace z5::cli
