/*
 * Builds a MachineSnapshot of a machine in a fixed order: the files first, either by walking the
 * machine folder or from a table the caller already has, without the skipped paths and any ".lock"
 * file, then the values of the local-machine registry hive, the component catalog's packages and
 * files, and the account set's tables, row counts and records. Only the walk throws; a registry,
 * catalog or account set that cannot be read leaves its part of the snapshot empty. WindowsPathOf
 * maps a relative host path back to a drive letter through the machine's drive map.
 */
#include "app/machine/machine_snapshot.h"

#include <stdexcept>

#include "app/machine/reg_value_text.h"
#include "components/account_set.h"
#include "components/account_set_setup.h"
#include "components/component_catalog_store.h"
#include "components/login_profile.h"
#include "components/package_records.h"
#include "platform/registry_store.h"

namespace z5::cli {

namespace {

// The lock files beside the machine's profiles come and go with every reader.
bool LockFile(const std::string& relative) {
  // The size must exceed 5, so a bare ".lock" is kept while "A.lock" is dropped.
  return relative.size() > 5 && relative.compare(relative.size() - 5, 5, ".lock") == 0;
}

void AddFiles(const Machine& machine, const std::set<std::string>& skip, MachineSnapshot& snap) {
  // The first callback is asked about each relative path and returns true for one that `skip`
  // names.
  Status s = ListHostFiles(
      machine.Root(), [&skip](const std::string& relative) { return skip.count(relative) > 0; },
      [&snap](const std::string& relative, const FileFacts& facts) {
        if (!LockFile(relative)) snap.files.emplace(relative, facts);
      });
  if (!s) throw std::runtime_error(s.Text);
}

// The known files but those that `skip` leaves out, with what lies below a skipped folder.
void TakeKnownFiles(FileTable& known, const std::set<std::string>& skip, MachineSnapshot& snap) {
  // The caller's table is moved in, then skipped entries and lock files are erased from it.
  snap.files = std::move(known);
  // Skipping "drive_c/Z5" drops that entry and "drive_c/Z5/A.TXT", but keeps "drive_c/Z5.TXT" ('.'
  // sorts before '/') and "drive_c/Z5X" ('X' sorts after '0').
  for (const std::string& s : skip) {
    snap.files.erase(s);
    // "s/" up to "s0": '0' follows '/'.
    snap.files.erase(snap.files.lower_bound(s + "/"), snap.files.lower_bound(s + "0"));
  }
  for (auto it = snap.files.begin(); it != snap.files.end();)
    it = LockFile(it->first) ? snap.files.erase(it) : std::next(it);
}

void AddKey(const RegKey& key, const std::string& path, const CodePage& ansi,
            MachineSnapshot& snap) {
  // Each value is keyed "path", a tab and its name, so values of one key sort together; the
  // recursion extends the path with "\" and each sub-key's name.
  for (const RegValue& v : key.Values())
    snap.registry[path + "\t" + v.Name] = RegTypeName(v.Type) + "    " + RegDataText(v, ansi);
  for (const RegKey* sub : key.SubKeys()) AddKey(*sub, path + "\\" + sub->Name(), ansi, snap);
}

void AddRegistry(const Machine& machine, MachineSnapshot& snap) {
  auto store = RegistryStore::ForMachine(machine);
  RegKey hive;
  // A nonzero status leaves the registry part empty.
  if (store->Snapshot(regroot::kLocalMachine, hive) != 0) return;
  AddKey(hive, kLocalMachineName, store->Ansi(), snap);
}

void AddCatalog(const Machine& machine, MachineSnapshot& snap) {
  try {
    for (const CatalogPackage& p : ComponentCatalogStore(machine).Load()) {
      snap.catalog.insert(p.Name);
      for (const CatalogComponent& c : p.Components) snap.catalog.insert(p.Name + "\\" + c.Dll);
    }
  } catch (const std::exception&) {
    // A catalog that cannot be read shows as empty on both sides.
  }
}

std::string Quoted(const std::string& name) {
  std::string out = "\"";
  // Doubles each embedded quote, so the table name a"b becomes "a""b" inside the SELECT.
  for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

void AddAccountSet(const Machine& machine, MachineSnapshot& snap) {
  try {
    auto db =
        OpenAccountSet(ReadLoginProfile(machine).PropsString, machine, DatabaseAccess::kReadOnly);
    snap.accountSet = db->Name();
    for (const std::string& table : TableNames(*db)) {
      std::vector<Row> rows = db->Query("SELECT COUNT(*) FROM " + Quoted(table));
      // An empty result counts as 0 rows.
      snap.tableRows[table] = rows.empty() ? 0 : static_cast<int64_t>(rows[0].at(0).ToDouble());
    }
    // Without the package table the snapshot keeps only the name and the row counts.
    if (!db->TableExists(PackageRecords::kPackageTable)) return;
    PackageRecords records(*db, false);
    for (const PackageRow& p : records.Packages()) {
      snap.packageRecords[p.name] = "version " + p.version + ", saved " + p.savedAt;
      for (const FileRow& f : records.Files(p.id))
        snap.fileRecords[p.name + "\\" + f.fileName] =
            f.setupType + ", " +
            (f.contentSize ? std::to_string(*f.contentSize) + " bytes" : "no content") +
            ", recorded " + f.recordedAt;
    }
  } catch (const std::exception&) {
    // An account set that cannot be opened shows as empty.
  }
}

// What a snapshot holds beside the files: registry values, catalog and account set.
void AddStores(const Machine& machine, MachineSnapshot& snap) {
  AddRegistry(machine, snap);
  AddCatalog(machine, snap);
  AddAccountSet(machine, snap);
}

}  // namespace

MachineSnapshot TakeSnapshot(const Machine& machine, const std::set<std::string>& skip) {
  MachineSnapshot snap;
  AddFiles(machine, skip, snap);
  AddStores(machine, snap);
  return snap;
}

MachineSnapshot TakeSnapshot(const Machine& machine, const std::set<std::string>& skip,
                             FileTable known) {
  MachineSnapshot snap;
  TakeKnownFiles(known, skip, snap);
  AddStores(machine, snap);
  return snap;
}

std::string WindowsPathOf(const Machine& machine, const std::string& relative) {
  const std::string full = machine.Root() + "/" + relative;
  // Letters run from A to Y in order and the first drive whose folder holds the file wins. Root
  // "/m" with C at "/m/drive_c/" turns "drive_c/Z5/A.TXT" into "C:\Z5\A.TXT".
  for (char letter = 'A'; letter <= 'Y'; ++letter) {
    std::string folder = machine.DriveFolder(letter);
    if (folder.empty()) continue;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    // Comparing with a trailing "/" keeps "/m/drive_cc/X" from matching a drive at "/m/drive_c".
    if (full.compare(0, folder.size() + 1, folder + "/") != 0) continue;
    std::string rest = full.substr(folder.size() + 1);
    for (char& c : rest)
      if (c == '/') c = '\\';
    return std::string(1, letter) + ":\\" + rest;
  }
  return relative;
}

}  // namespace z5::cli
