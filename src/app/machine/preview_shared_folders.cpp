/*
 * Builds, from the real machine and a package check of the list, two sets of folders relative to
 * the machine folder: written_ holds folders the run puts files into plus every parent of each
 * added folder, and whole_ holds folders below which the run may write anywhere. Of fills both
 * sets through AddFolder and AddWhole, which canonicalize each path against root_ and drop paths
 * outside the machine folder. Shareable then answers for one folder, and "" in whole_ stands for
 * the whole machine, which makes nothing shareable.
 */
#include "app/machine/preview_shared_folders.h"

#include <filesystem>

#include "app/machine/package_check.h"
#include "app/machine/preview_guard.h"
#include "components/account_set.h"
#include "components/login_profile.h"
#include "platform/path_function.h"
#include "platform/registry_machine_reader.h"
#include "platform/windows_info.h"

namespace z5::cli {

namespace fs = std::filesystem;

WrittenFolders WrittenFolders::Of(const Machine& real, const std::string& listHost,
                                  const std::string& appHost) {
  WrittenFolders folders;
  // root_ must be set before any Add call, because Relative compares every later path against it.
  folders.root_ = CanonicalHostPath(real.Root());
  for (const char* store : kMachineStores) folders.AddWhole(real.Root() + "/" + store);
  // The package's own folders: the list, and what "%APP%" stands for.
  folders.AddWhole(fs::path(listHost).parent_path().string());
  folders.AddWhole(appHost);
  MachineRegistryReader registry(real);
  // The install log, in the Windows folder.
  folders.AddWhole(real.HostOf(modWindowsInfo(real, registry).GetWindowsFolder()));
  const PackageCheckReport check = CheckPackage(real, listHost, appHost);
  if (!check.middlewareFolder.empty()) {
    // PAVInsCOM.ini in the middleware folder, the knowledge base below it.
    folders.AddFolder(real, check.middlewareFolder);
    folders.AddWhole(real.HostOf(JoinPath(check.middlewareFolder, "Z5PAV")));
  }
  for (const CheckedTarget& t : check.targets) {
    // A name that holds a folder leads the copy anywhere: nothing is shared.
    if (t.name.find_first_of("\\/") != std::string::npos) folders.whole_.insert("");
    folders.AddFolder(real, t.folder);
  }
  try {
    AccountSetLocation at = ParseAccountSet(ReadLoginProfile(real).PropsString);
    if (at.kind == AccountSetKind::kSqlite) {
      const std::string host = real.HostOf(at.target);
      // The database and its journal beside it.
      if (!host.empty()) folders.AddWhole(fs::path(host).parent_path().string());
    }
  } catch (const Z5Error&) {
    // No usable "Database" entry: the run records nothing anywhere.
  }
  return folders;
}

bool WrittenFolders::Shareable(const std::string& relative) const {
  if (written_.count(relative)) return false;
  // Checks each prefix that ends before a "/": for "drive_c/windows/system" it looks up "drive_c"
  // and then "drive_c/windows" in whole_.
  for (size_t cut = relative.find('/'); cut != std::string::npos; cut = relative.find('/', cut + 1))
    if (whole_.count(relative.substr(0, cut))) return false;
  // A folder that is only a parent of a written folder is already refused through written_, since
  // its copy must hold the real child.
  return !whole_.count(relative) && !whole_.count("");
}

bool WrittenFolders::Relative(const std::string& hostPath, std::string& relative) const {
  if (hostPath.empty()) return false;
  std::string canonical = CanonicalHostPath(hostPath);
  while (canonical.size() > 1 && canonical.back() == '/') canonical.pop_back();
  if (canonical == root_) {
    relative.clear();
    return true;
  }
  // The prefix includes the "/", so with root_ "/m/root" the path "/m/root2/x" is outside and
  // "/m/root/x" gives "x".
  if (canonical.compare(0, root_.size() + 1, root_ + "/") != 0) return false;
  relative = canonical.substr(root_.size() + 1);
  return true;
}

void WrittenFolders::AddFolder(const Machine& real, const std::string& windowsPath) {
  std::string relative;
  // The Windows path is first turned into a host path; a folder outside the machine folder is left
  // out of both sets.
  if (!Relative(real.HostOf(windowsPath), relative)) return;
  written_.insert(relative);
  AddParents(relative);
}

void WrittenFolders::AddWhole(const std::string& hostPath) {
  std::string relative;
  if (!Relative(hostPath, relative)) return;
  whole_.insert(relative);
  AddParents(relative);
}

void WrittenFolders::AddParents(const std::string& relative) {
  // For "a/b/c" this inserts "a" and "a/b" but not "a/b/c", which the caller has already put into
  // written_ or whole_.
  for (size_t cut = relative.find('/'); cut != std::string::npos; cut = relative.find('/', cut + 1))
    written_.insert(relative.substr(0, cut));
}

}  // namespace z5::cli
