#include "app/machine/preview_guard.h"

#include <filesystem>
#include <map>
#include <stdexcept>

#include "app/machine/package_check.h"
#include "components/account_set.h"
#include "components/login_profile.h"
#include "driver/install_log.h"
#include "platform/host_files.h"
#include "platform/host_tree_copy.h"
#include "platform/path_function.h"
#include "platform/profile_store.h"
#include "platform/registry_machine_reader.h"
#include "platform/text.h"
#include "platform/windows_info.h"

namespace z5::cli {

namespace {

namespace fs = std::filesystem;

// The folder of the copy that takes the copies of outside folders.
constexpr const char* kMirror = "host";

bool Inside(const std::string& canonical, const std::string& folder) {
  return canonical == folder || canonical.compare(0, folder.size() + 1, folder + "/") == 0 ||
         folder == "/";
}

[[noreturn]] void Refuse(const std::string& text) {
  throw std::runtime_error(text + "; nothing was previewed");
}

// The copy's [Drives] lines become `drives` (letter -> folder): changed lines in place, new
// letters at the end of the section.
void WriteDrives(const std::string& copyRoot, std::map<char, std::string> drives) {
  const std::string path = copyRoot + "/machine.ini";
  std::string text;
  if (Status s = ReadHostFile(path, text); !s) Refuse(s.Text);
  std::vector<std::string> lines = Split(text, '\n');
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  std::string out;
  bool inDrives = false, sawDrives = false;
  auto newLetters = [&] {
    for (const auto& [letter, folder] : drives) out += std::string(1, letter) + "=" + folder + "\n";
    drives.clear();
  };
  for (const std::string& raw : lines) {
    std::string line = TrimBlanks(raw);
    if (!line.empty() && line.front() == '[') {
      if (inDrives) newLetters();
      inDrives = EqualsNoCase(line, "[Drives]");
      sawDrives = sawDrives || inDrives;
      out += raw + "\n";
      continue;
    }
    size_t eq = line.find('=');
    if (inDrives && eq != std::string::npos) {
      std::string key = UCase(TrimBlanks(line.substr(0, eq)));
      if (key.size() == 1 && drives.count(key[0])) {
        out += key + "=" + drives[key[0]] + "\n";
        drives.erase(key[0]);
        continue;
      }
    }
    out += raw + "\n";
  }
  if (!sawDrives && !drives.empty()) out += "[Drives]\n";
  newLetters();
  if (Status s = WriteHostFileAtomic(path, out); !s) Refuse(s.Text);
}

// Drives and links of the copy that name the real machine folder by its host path would lead the
// run back into the real machine: they are turned to the same place in the copy.
void TurnToCopy(const Machine& real, const std::string& copyRoot) {
  const std::string root = CanonicalHostPath(real.Root());
  std::map<char, std::string> drives;
  for (const auto& [letter, folder] : real.FactSection("Drives")) {
    if (letter.size() != 1 || folder.empty() || folder[0] != '/') continue;
    std::string canonical = CanonicalHostPath(folder);
    if (canonical != "/" && Inside(canonical, root))
      drives[UCase(letter)[0]] =
          canonical == root ? "." : fs::path(canonical).lexically_relative(root).string();
  }
  if (!drives.empty()) WriteDrives(copyRoot, drives);

  std::error_code ec;
  for (fs::recursive_directory_iterator it(copyRoot, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_symlink(ec)) continue;
    fs::path target = fs::read_symlink(it->path(), ec);
    if (ec || !target.is_absolute()) continue;
    std::string canonical = target.lexically_normal().string();
    if (!Inside(canonical, root) && !Inside(canonical, real.Root())) continue;
    const std::string& base = Inside(canonical, root) ? root : real.Root();
    // A folder that the copy shares with the real machine is a link to its own place there.
    if (fs::path(canonical).lexically_relative(base) == it->path().lexically_relative(copyRoot))
      continue;
    fs::path inCopy = fs::path(copyRoot) / fs::path(canonical).lexically_relative(base);
    fs::path link = it->path();
    fs::remove(link, ec);
    fs::create_symlink(inCopy, link, ec);
    if (ec) Refuse("turn the link " + link.string() + " to the copy: " + ec.message());
  }
}

// The machine's own files of the run must lie in the copy: a store that is a link out of the
// machine folder, an install log, knowledge base or SQLite account set outside it cannot be
// copied for the run.
void RequireOwnFilesInside(const Machine& copy, const std::string& copyRoot,
                           const std::string& work, const PackageCheckReport& check) {
  const std::string root = CanonicalHostPath(copyRoot);
  for (const char* store : kMachineStores) {
    std::string canonical = CanonicalHostPath(copyRoot + "/" + store);
    if (!Inside(canonical, root))
      Refuse(std::string("the machine's ") + store + " is a link to " + canonical +
             ", outside the machine folder: a run on a copy would still write there");
  }
  auto requireInside = [&](const std::string& windowsPath, const std::string& what) {
    std::string host = copy.HostOf(windowsPath);
    if (host.empty()) return;  // the run cannot write there either
    std::string canonical = CanonicalHostPath(host);
    if (!Inside(canonical, root))
      Refuse(what + " " + windowsPath + " is the host path " + canonical +
             ", outside the machine folder: a run on a copy would still write there");
  };
  MachineRegistryReader registry(copy);
  requireInside(JoinPath(modWindowsInfo(copy, registry).GetWindowsFolder(), kInstallLogName),
                "the install log");
  if (!check.middlewareFolder.empty())
    requireInside(check.middlewareFolder,
                  "the middleware folder (the knowledge base Z5PAV and PAVInsCOM.ini)");
  try {
    AccountSetLocation at = ParseAccountSet(ReadLoginProfile(copy).PropsString);
    if (at.kind != AccountSetKind::kSqlite) return;
    std::string host = copy.HostOf(at.target);
    if (!host.empty() && !Inside(CanonicalHostPath(host), CanonicalHostPath(work)))
      Refuse("the account set " + at.target + " is the host path " + CanonicalHostPath(host) +
             ", outside the machine folder: a run on a copy would still write there");
  } catch (const Z5Error&) {
    // No usable "Database" entry: the run records nothing anywhere.
  }
}

// A SQLite account set named by a host path (or a Z: path) into the real machine folder is the
// copy's file for the run.
void TurnAccountSetToCopy(const Machine& real, const std::string& copyRoot) {
  std::unique_ptr<Machine> copy = Machine::Open(copyRoot);
  LoginProfile login = ReadLoginProfile(*copy);
  AccountSetLocation at;
  try {
    at = ParseAccountSet(login.PropsString);
  } catch (const Z5Error&) {
    return;
  }
  if (at.kind != AccountSetKind::kSqlite) return;
  const std::string root = CanonicalHostPath(real.Root());
  std::string host = copy->HostOf(at.target);
  if (host.empty()) return;
  std::string canonical = CanonicalHostPath(host);
  if (!Inside(canonical, root)) return;
  std::string inCopy = Machine::ToWindows(copyRoot + canonical.substr(root.size()));
  if (Status s = WriteLoginProfile(
          copyRoot, {{"PropsString", ReplaceAll(login.PropsString, at.target, inCopy)}});
      !s)
    Refuse("name the copy's account set in its login: " + s.Text);
}

// A target in the copy that is a symbolic link to a file outside it would have its permission
// bits changed through the link: for the run it becomes a copy of that file.
void KeepLinkedTargetInside(const Machine& copy, const std::string& target, const std::string& root,
                            const std::string& where, GuardedCopy& guarded) {
  const std::string host = copy.HostOf(target);
  std::error_code ec;
  if (host.empty() || !fs::is_symlink(host, ec)) return;
  const std::string real = CanonicalHostPath(host);
  if (Inside(real, root)) return;
  fs::remove(host, ec);
  if (fs::is_regular_file(real, ec)) {
    if (Status s = CopyHostTree(real, host); !s) Refuse(s.Text);
    guarded.placed.push_back(host);
  }
  guarded.notPreviewed.push_back(
      {where, "the target " + target + " is a link to the host file " + real +
                  ", outside the machine: the entry was installed over a copy of that file; "
                  "the real file was not written"});
}

// A drive letter that the copy does not map yet, for the copies of outside folders.
char FreeLetter(const Machine& copy) {
  for (char letter = 'Y'; letter >= 'D'; --letter)
    if (copy.DriveFolder(letter).empty()) return letter;
  return 0;
}

}  // namespace

std::string CanonicalHostPath(const std::string& host) {
  std::error_code ec;
  std::string path = fs::weakly_canonical(host, ec).string();
  return ec ? fs::path(host).lexically_normal().string() : path;
}

GuardedCopy GuardCopy(const Machine& real, const std::string& copyRoot, const std::string& work,
                      const std::string& listHost, const std::string& listArgument,
                      const std::string& appHost) {
  GuardedCopy guarded{listHost, listArgument, appHost, "", {}, {}};
  TurnToCopy(real, copyRoot);
  TurnAccountSetToCopy(real, copyRoot);
  std::unique_ptr<Machine> copy = Machine::Open(copyRoot);
  PackageCheckReport check = CheckPackage(*copy, listHost, appHost);
  RequireOwnFilesInside(*copy, copyRoot, work, check);

  const std::string root = CanonicalHostPath(copyRoot);
  const std::string mirrorRoot = copyRoot + "/" + kMirror;
  const char letter = FreeLetter(*copy);
  ProfileStore profiles;
  for (const CheckedTarget& t : check.targets) {
    const std::string full = t.folder + t.name;
    // A host path ("/srv/data/") has "/" between its folders.
    const size_t cut = full.find_last_of("\\/");
    if (cut == std::string::npos) continue;
    std::string parent = cut == 0 ? "/" : full.substr(0, cut);
    if (parent.size() == 2 && parent[1] == ':') parent += '\\';
    const std::string parentHost = copy->HostOf(parent);
    if (parentHost.empty()) continue;  // the copy fails on the real machine too
    const std::string canonical = CanonicalHostPath(parentHost);
    if (Inside(canonical, root)) {
      KeepLinkedTargetInside(*copy, full, root, t.where, guarded);
      continue;
    }
    if (!letter)
      Refuse(t.where + ": the target folder " + parent + " lies outside the machine, " +
             "and the copy has no free drive letter for a copy of it");

    // The folder's copy holds the target as it is now; a missing folder stays missing, so that
    // the copy fails as it would.
    const std::string mirror = mirrorRoot + (canonical == "/" ? "" : canonical);
    std::error_code ec;
    if (fs::is_directory(canonical, ec) && !fs::exists(mirror, ec)) {
      fs::create_directories(mirror, ec);
      if (ec) Refuse("create " + mirror + ": " + ec.message());
    }
    const std::string existing = copy->HostOf(full);
    const std::string existingCopy = mirror + "/" + fs::path(existing).filename().string();
    if (!existing.empty() && fs::is_regular_file(existing, ec) && !fs::exists(existingCopy, ec)) {
      if (Status s = CopyHostTree(existing, existingCopy); !s) Refuse(s.Text);
      guarded.placed.push_back(existingCopy);
    }

    // The entry's TargetPath names the folder's copy, in a copy of the list.
    if (guarded.listHost == listHost) {
      fs::create_directories(work + "/list", ec);
      guarded.listHost = work + "/list/" + fs::path(listHost).filename().string();
      if (Status s = CopyHostTree(listHost, guarded.listHost); !s) Refuse(s.Text);
      fs::permissions(guarded.listHost, fs::perms::owner_write, fs::perm_options::add, ec);
      guarded.listArgument = Machine::ToWindows(guarded.listHost);
    }
    std::string redirected = std::string(1, letter) + ":" + ReplaceAll(canonical, "/", "\\");
    redirected = AddBackslash(redirected) + t.folder.substr(std::min(cut + 1, t.folder.size()));
    if (Status s = profiles.WriteString(guarded.listHost, copy->Ansi(), t.section, "TargetPath",
                                        redirected);
        !s)
      Refuse("write the list's copy " + guarded.listHost + ": " + s.Text);
    guarded.notPreviewed.push_back(
        {t.where, "the target folder " + parent + " is the host folder " + canonical +
                      ", outside the machine: the entry was installed into a copy of that "
                      "folder, and its files show under their real paths; the real folder was "
                      "not written"});
  }
  if (guarded.listHost != listHost) {
    WriteDrives(copyRoot, {{letter, kMirror}});
    guarded.mirror = kMirror;
  }
  return guarded;
}

}  // namespace z5::cli
