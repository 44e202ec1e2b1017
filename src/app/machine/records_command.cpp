// z5machine records: the packages and files recorded in the account set of the machine's login
// profile (or of --database), read only.
#include <iostream>

#include "app/machine/commands.h"
#include "components/account_set.h"
#include "components/login_profile.h"
#include "components/package_records.h"
#include "platform/machine.h"

namespace z5::cli {

namespace {

// An empty package shows every package; an empty database means the account set named by the login
// profile.
struct RecordsOptions {
  std::string package;
  std::string database;
};

void ShowFile(const FileRow& f) {
  std::cout << "  " << f.fileName << "\n"
            << "    target " << f.targetPath << ", setup type " << f.setupType;
  if (!f.comPackageName.empty()) std::cout << ", component package " << f.comPackageName;
  // A file without content size is shown as "no content" instead of a byte count.
  std::cout << "\n    "
            << (f.contentSize ? std::to_string(*f.contentSize) + " bytes" : "no content")
            << ", recorded " << f.recordedAt << "\n";
}

int Run(const RecordsOptions& o) {
  try {
    std::unique_ptr<Machine> machine = Machine::Open(Machine::DefaultRoot());
    // A --database value is given the "Database=" form so that OpenAccountSet reads it like the
    // login profile's property string.
    std::string props =
        o.database.empty() ? ReadLoginProfile(*machine).PropsString : "Database=" + o.database;
    auto db = OpenAccountSet(props, *machine, DatabaseAccess::kReadOnly);
    PackageRecords records(*db, false);
    std::cout << "Account set: " << db->Name() << "\n";
    std::vector<PackageRow> packages = records.Packages();
    bool shown = false;
    for (const PackageRow& p : packages) {
      // The name must match exactly; a filter that matches nothing is handled after the loop.
      if (!o.package.empty() && p.name != o.package) continue;
      shown = true;
      std::cout << "Package " << p.id << ": " << p.name << ", version " << p.version << ", saved "
                << p.savedAt << "\n";
      std::vector<FileRow> files = records.Files(p.id);
      if (files.empty()) std::cout << "  (no files recorded)\n";
      for (const FileRow& f : files) ShowFile(f);
    }
    // A named package that is absent fails with status 1, while an empty account set without a
    // filter succeeds with a message.
    if (!o.package.empty() && !shown) {
      std::cerr << "z5machine records: there is no package \"" << o.package
                << "\" in the account set\n";
      return 1;
    }
    if (!shown) std::cout << "No package is recorded in this account set.\n";
    return 0;
  } catch (const Z5Error& e) {
    std::cerr << "z5machine records: " << e.Description() << "\n";
  } catch (const std::exception& e) {
    std::cerr << "z5machine records: " << e.what() << "\n";
  }
  return 1;
}

}  // namespace

void AddRecordsCommand(CLI::App& app, int& exitCode) {
  auto* cmd = app.add_subcommand(
      "records",
      "Show (read only) the packages and files recorded in the account set of the "
      "login of " +
          TargetMachine());
  // The options live in a shared_ptr because the callback runs after this function returns, during
  // main's parse.
  auto o = std::make_shared<RecordsOptions>();
  cmd->add_option("--package", o->package, "Only the package of this name");
  cmd->add_option("--database", o->database,
                  "Another account set: sqlite:<Windows path> or postgresql:<connection string>");
  // exitCode must outlive parsing; main's local variable does.
  cmd->callback([o, &exitCode] { exitCode = Run(*o); });
}

}  // namespace z5::cli
