// z5machine account-set create: makes the account set that the machine's login names (or the one
// of --database) ready for the installer: a new SQLite file with its tables, or the tables in an
// existing PostgreSQL database. A database with tables of others is refused unless
// --other-tables allows them.
#include <iostream>

#include "app/machine/commands.h"
#include "components/account_set_setup.h"
#include "components/login_profile.h"
#include "platform/machine.h"

namespace z5::cli {

namespace {

struct AccountSetOptions {
  std::string database;
  bool otherTables = false;
};

void PrintList(const char* label, const std::vector<std::string>& names) {
  std::cout << label;
  for (size_t i = 0; i < names.size(); ++i) std::cout << (i ? ", " : " ") << names[i];
  std::cout << "\n";
}

int Create(const AccountSetOptions& o) {
  try {
    std::unique_ptr<Machine> machine = Machine::Open(Machine::DefaultRoot());
    std::string props =
        o.database.empty() ? ReadLoginProfile(*machine).PropsString : "Database=" + o.database;
    AccountSetCreation done = CreateAccountSet(ParseAccountSet(props), *machine, o.otherTables);
    std::cout << "Account set: " << done.name << "\n";
    if (done.created.empty())
      std::cout << "Every table was there already; nothing was changed.\n";
    else
      PrintList("Created:", done.created);
    if (!done.foreign.empty()) PrintList("Left as they were (not ours):", done.foreign);
    return 0;
  } catch (const Z5Error& e) {
    std::cerr << "z5machine account-set create: " << e.Description() << "\n";
  } catch (const std::exception& e) {
    std::cerr << "z5machine account-set create: " << e.what() << "\n";
  }
  return 1;
}

}  // namespace

void AddAccountSetCommand(CLI::App& app, int& exitCode) {
  auto* cmd =
      app.add_subcommand("account-set", "Create the login's account set of " + TargetMachine());
  cmd->require_subcommand(1);
  auto o = std::make_shared<AccountSetOptions>();
  auto* create = cmd->add_subcommand(
      "create",
      "Create the account set that the login profile names: a new SQLite file with its tables, "
      "or the tables in an existing PostgreSQL database; tables that are there stay as they are");
  create->add_option(
      "--database", o->database,
      "Another account set: sqlite:<Windows path> or postgresql:<connection string>");
  create->add_flag("--other-tables", o->otherTables,
                   "Add the tables also to a database that holds tables of others");
  create->callback([o, &exitCode] { exitCode = Create(*o); });
}

}  // namespace z5::cli
