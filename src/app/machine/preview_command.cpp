// z5machine preview LIST: installs the list on a throw-away copy of the machine that Z5_MACHINE
// names, unattended, and prints what the package would change there: files, attributes, registry
// values, component catalog, account set and the install log's section. The real machine is only
// read. The exit status is the installer's.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

#include "app/machine/commands.h"
#include "app/machine/machine_snapshot.h"
#include "app/machine/preview_confinement.h"
#include "app/machine/preview_guard.h"
#include "app/machine/preview_shared_folders.h"
#include "components/account_set.h"
#include "components/login_profile.h"
#include "driver/install_log.h"
#include "platform/host_files.h"
#include "platform/host_tree_copy.h"
#include "platform/machine.h"
#include "platform/text.h"

namespace z5::cli {

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// The preview's own failures: it could not begin, as the installer's status 6.
constexpr int kCannotPreview = 6;

// The command line's values: `list` is the install list as typed, taken as a Windows path when its
// second character is ':' and as a host path otherwise; `report` is an optional file that gets a
// copy of the run report; `json` switches the printed result to JSON.
struct PreviewOptions {
  std::string list;
  std::string report;
  bool json = false;
};

// Thrown for the preview's own failures. Run catches it, prints the text after "z5machine preview:
// " and returns kCannotPreview, not an installer status.
struct Failure {
  std::string text;
};

// The folders of the machine's own stores: shown through their own views, or not at all.
const std::set<std::string> kStores = {"registry", "catalog", "shared", "trace", "machine.ini"};

// The "/" added to `folder` stops a sibling with a longer name from matching. For folder
// "registry", "registry" and "registry/a" match, but "registryOld/a" does not.
bool StartsWithFolder(const std::string& path, const std::string& folder) {
  return path == folder || path.compare(0, folder.size() + 1, folder + "/") == 0;
}

// Profile files and databases are written in place (a new key is appended, pages are
// rewritten): they are copied, never linked.
bool LinkableFile(const std::string& relative) {
  // Anything below a store folder or "machine.ini" is never linked, whatever its extension.
  for (const std::string& store : kStores)
    if (StartsWithFolder(relative, store)) return false;
  // For a path without '/', find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is
  // taken as the name. The name is upper-cased, so "app.Ini" and "APP.INI" are treated alike.
  std::string name = UCase(relative.substr(relative.find_last_of('/') + 1));
  size_t dot = name.find_last_of('.');
  std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  // A name without a dot has the extension "", which matches none of these, so such a file is
  // linkable. For "data/users.db-wal", the extension is "DB-WAL", so the file is copied.
  for (const char* profile : {"INI", "LOG", "REV", "LST", "DB", "SQLITE", "SQLITE3", "DB-JOURNAL",
                              "DB-WAL", "DB-SHM", "LOCK"})
    if (ext == profile) return false;
  return true;
}

// The throw-away folder, removed when the preview ends.
class WorkFolder {
 public:
  // mkdtemp replaces the X's in place in the string's buffer, which std::string::data() makes
  // writable. If it fails, the constructor throws before `path_` is set, so no destructor runs and
  // nothing is removed.
  WorkFolder() {
    std::string pattern = (fs::temp_directory_path() / "z5preview.XXXXXX").string();
    if (!mkdtemp(pattern.data()))
      throw Failure{"create a folder in " + fs::temp_directory_path().string() + ": " +
                    std::strerror(errno)};
    path_ = pattern;
  }
  // Folders that the copy made read-only are made writable as their entries go.
  ~WorkFolder() { RemoveHostTree(path_); }
  // Not copyable, so exactly one object removes the folder.
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// Refuses a machine whose copy would not be a copy: drives outside the machine folder (but the
// host's root, Z:), and a PostgreSQL account set.
void CheckCopyable(const Machine& real) {
  // Canonical on both sides: drive folders are compared after weakly_canonical, so symlinks in
  // either path cannot make a folder inside the machine look outside it, or the reverse. If the
  // root does not exist, fs::canonical throws, and Run reports that as a failure.
  const std::string root = fs::canonical(real.Root()).string();
  // An empty folder means the letter is not mapped. "/" is the host root behind Z:, which is
  // allowed because the preview handles outside folders through its own mirror.
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    std::string folder = real.DriveFolder(letter);
    if (folder.empty() || folder == "/") continue;
    std::error_code ec;
    // If weakly_canonical fails, it returns an empty path through `ec`. An empty path starts with
    // no root, so such a drive is refused too.
    std::string canonical = fs::weakly_canonical(folder, ec).string();
    if (!StartsWithFolder(canonical, root))
      throw Failure{std::string("drive ") + letter + ": is the host folder " + folder +
                    ", outside the machine folder: a copy of the machine would still write there"};
  }
  LoginProfile login = ReadLoginProfile(real);
  // An empty login property string means there is no account set to check.
  if (login.PropsString.empty()) return;
  try {
    AccountSetKind kind = ParseAccountSet(login.PropsString).kind;
    // The Failure thrown here is not a Z5Error, so the catch below does not swallow it; it reaches
    // Run. Only a parse failure is ignored.
    if (kind != AccountSetKind::kSqlite)
      throw Failure{std::string("the login's account set is ") +
                    (kind == AccountSetKind::kPostgres ? "a PostgreSQL database"
                                                       : "a database reached through ODBC") +
                    ", which a copy of the machine would still write to: preview on a machine "
                    "whose account set is a SQLite file"};
  } catch (const Z5Error&) {
    // No usable "Database" entry: the run records nothing anywhere.
  }
}

// A SQLite account set outside the machine folder goes into the work folder, and the copy's login
// names it there.
void MoveAccountSetIntoCopy(const Machine& real, const std::string& copyRoot,
                            const std::string& work) {
  // Runs after CopyHostTree, because it rewrites the copy's login profile. A non-SQLite set never
  // gets here, since CheckCopyable refused it before the copy.
  LoginProfile login = ReadLoginProfile(real);
  std::string target;
  try {
    AccountSetLocation at = ParseAccountSet(login.PropsString);
    target = at.target;
  } catch (const Z5Error&) {
    // With no parsable account set, there is nothing to move.
    return;
  }
  std::string host = real.HostOf(target);
  const std::string root = fs::canonical(real.Root()).string();
  std::error_code ec;
  // Three cases are left alone: a target with no host path, a target that does not exist, and a
  // target that already lies inside the machine folder, where the tree copy carries it.
  if (host.empty() || !fs::exists(host, ec) ||
      StartsWithFolder(fs::weakly_canonical(host, ec).string(), root))
    return;
  // A fixed name in the work folder, removed with the rest of it when the preview ends.
  const std::string copy = work + "/account-set.db";
  HostTempFiles temps;
  if (Status s = CopyHostFileAtomic(host, copy, temps); !s) throw Failure{s.Text};
  // Every occurrence of the Windows target in the property string becomes the host path of the
  // copy. Only the copy's profile is written; the real login is left as it was.
  std::string props = ReplaceAll(login.PropsString, target, copy);
  if (Status s = WriteLoginProfile(copyRoot, {{"PropsString", props}}); !s) throw Failure{s.Text};
}

// The Windows path of the machine's SQLite account set; "" for none.
std::string SqliteAccountSet(const Machine& machine) {
  try {
    AccountSetLocation at = ParseAccountSet(ReadLoginProfile(machine).PropsString);
    return at.kind == AccountSetKind::kSqlite ? at.target : "";
  } catch (const Z5Error&) {
    return "";
  }
}

// The installer beside this program.
std::string InstallerPath() {
  // Resolves the link that the Linux /proc filesystem gives for the running program. The installer
  // is expected under the name z5pavinstall in that same folder.
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) throw Failure{"find this program's folder: " + ec.message()};
  return (self.parent_path() / "z5pavinstall").string();
}

// The installer's status when the kernel's confinement could not be set up in the child.
constexpr int kNotConfined = 126;

// Runs the installer on the copy as the package's own link would start it, so that %APP% is the
// package's folder, confined to writes below the work folder as far as the kernel can; its
// output goes to standard error. Returns its exit status.
int RunInstaller(const std::string& copyRoot, const std::string& work, const GuardedCopy& run,
                 const std::string& reportFile, bool json, ConfinementSupport confinement) {
  const std::string installer = InstallerPath();
  const std::string argv0 = run.appHost + "/Z5PAVInstall";
  // Pointing TMPDIR here keeps the installer's temporary files below the work folder, where
  // confinement allows writes and where they are removed with the rest.
  const std::string temp = work + "/tmp";
  if (mkdir(temp.c_str(), 0700) != 0) throw Failure{"create " + temp + ": " + std::strerror(errno)};
  pid_t pid = fork();
  if (pid < 0) throw Failure{std::string("start the installer: ") + std::strerror(errno)};
  // Everything up to execv runs only in the child, so the setenv calls and the dup2 never touch
  // the preview's own process.
  if (pid == 0) {
    setenv("Z5_MACHINE", copyRoot.c_str(), 1);
    setenv("Z5_UI", "silent", 1);
    setenv("Z5_REPORT", reportFile.c_str(), 1);
    setenv("TMPDIR", temp.c_str(), 1);
    // In JSON mode, the installer's standard output goes to standard error, so the preview's
    // standard output holds nothing but the JSON document.
    if (json) dup2(STDERR_FILENO, STDOUT_FILENO);
    // Confinement is set up before execv, so it already holds for the installer from its first
    // instruction. A failure ends the child with kNotConfined, which the parent turns into a
    // Failure.
    if (confinement.Writes())
      if (std::string why = ConfineToFolder(work, confinement); !why.empty()) {
        std::fprintf(stderr, "z5machine preview: %s\n", why.c_str());
        _exit(kNotConfined);
      }
    // The link path is passed as argv[0], just as the package's own link would start the
    // installer.
    const char* args[] = {argv0.c_str(), run.listArgument.c_str(), nullptr};
    execv(installer.c_str(), const_cast<char* const*>(args));
    std::fprintf(stderr, "z5machine preview: start %s: %s\n", installer.c_str(),
                 std::strerror(errno));
    // execv returns only on failure. Status 127 then tells the parent that the installer never
    // started.
    _exit(127);
  }
  int status = 0;
  // Retries only when a signal interrupts the wait. Any other waitpid error leaves `status` at 0,
  // which then reads as exit 0.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == kNotConfined)
    throw Failure{"the run could not be confined to the copy"};
  // Statuses 126 and 127 are reserved for the child's own failures. A signal or a stop also ends
  // up in the Failure below.
  if (WIFEXITED(status) && WEXITSTATUS(status) != 127) return WEXITSTATUS(status);
  throw Failure{"the installer did not end normally"};
}

std::string TimeText(int64_t t) {
  return DateTime::FromTimeT(static_cast<std::time_t>(t)).GeneralText();
}

// The Windows path of a file of the copy; a file of the copy of an outside folder (below
// `mirror`) by its real host path through the Z: drive.
std::string ShownPath(const Machine& m, const std::string& mirror, const std::string& relative) {
  // `mirror` is the copy's folder of outside folders. For mirror "ext", the path
  // "ext/home/u/a.txt" keeps "/home/u/a.txt", which Machine::ToWindows turns into a Windows path.
  if (!mirror.empty() && relative.compare(0, mirror.size() + 1, mirror + "/") == 0)
    return Machine::ToWindows(relative.substr(mirror.size()));
  return WindowsPathOf(m, relative);
}

// A Windows path that the run wrote through the drive of the copies of outside folders, as the
// real path through the Z: drive (the component catalog names installed files so).
std::string ShownWindowsPath(const Machine& m, const std::string& mirror, const std::string& path) {
  if (mirror.empty()) return path;
  // Z is left out because it is the host root. The first letter whose folder is the mirror wins,
  // and its "X:\" is replaced by "Z:\" anywhere in the path.
  for (char letter = 'A'; letter <= 'Y'; ++letter)
    if (m.DriveFolder(letter) == m.Root() + "/" + mirror)
      return ReplaceAll(path, std::string(1, letter) + ":\\", "Z:\\");
  return path;
}

Json FileJson(const Machine& m, const std::string& mirror, const std::string& relative,
              const FileFacts* before, const FileFacts* after) {
  Json j;
  j["path"] = ShownPath(m, mirror, relative);
  auto facts = [](const FileFacts* f) {
    // A missing side becomes JSON null, which Facts prints as "-".
    return f ? Json{{"size", f->size}, {"time", TimeText(f->mtime)}} : Json(nullptr);
  };
  j["before"] = facts(before);
  j["after"] = facts(after);
  return j;
}

// Every change between the two snapshots of the copy, as JSON.
Json Changes(const Machine& copy, const std::string& mirror, const MachineSnapshot& before,
             const MachineSnapshot& after, const Json& report) {
  Json changes;
  Json added = Json::array(), replaced = Json::array(), kept = Json::array(),
       writable = Json::array(), removed = Json::array();
  // Both snapshots are maps keyed by path relative to the copy's root, so one lookup per path
  // sorts each file into added or existing.
  for (const auto& [path, now] : after.files) {
    auto was = before.files.find(path);
    if (was == before.files.end()) {
      added.push_back(FileJson(copy, mirror, path, nullptr, &now));
      continue;
    }
    const FileFacts& old = was->second;
    // The inode is compared as well as size and time. This catches a file replaced through a new
    // file (a rename over a link, for example) that keeps its size and time.
    if (old.inode != now.inode || old.size != now.size || old.mtime != now.mtime)
      replaced.push_back(FileJson(copy, mirror, path, &old, &now));
    // Tests only the owner's write bit, 0200. A file can be listed both as replaced and as made
    // writable.
    if (!(old.mode & 0200) && (now.mode & 0200)) writable.push_back(ShownPath(copy, mirror, path));
  }
  for (const auto& [path, old] : before.files)
    if (!after.files.count(path)) removed.push_back(FileJson(copy, mirror, path, &old, nullptr));
  // Targets that the overwrite policy kept, from the run report.
  if (report.contains("entries"))
    for (const Json& e : report["entries"])
      if (e["outcome"] == "kept" && e["target"].is_string()) {
        std::string host = copy.HostOf(e["target"].get<std::string>());
        std::string relative = fs::path(host).lexically_relative(copy.Root()).generic_string();
        auto facts = after.files.find(relative);
        Json k =
            FileJson(copy, mirror, relative, facts == after.files.end() ? nullptr : &facts->second,
                     facts == after.files.end() ? nullptr : &facts->second);
        k["entry"] = e["key"];
        kept.push_back(std::move(k));
      }
  changes["files"] = Json{{"added", added},
                          {"replaced", replaced},
                          {"kept", kept},
                          {"removed", removed},
                          {"madeWritable", writable}};

  Json regAdded = Json::array(), regChanged = Json::array(), regRemoved = Json::array();
  auto regJson = [](const std::string& id) {
    // Registry ids are "key\tname". Without a tab, both substr calls start at 0 (npos + 1 wraps to
    // 0), so key and name both hold the whole id.
    size_t tab = id.find('\t');
    return Json{{"key", id.substr(0, tab)}, {"name", id.substr(tab + 1)}};
  };
  for (const auto& [id, value] : after.registry) {
    auto was = before.registry.find(id);
    Json v = regJson(id);
    if (was == before.registry.end()) {
      v["value"] = value;
      regAdded.push_back(v);
    } else if (was->second != value) {
      v["before"] = was->second;
      v["after"] = value;
      regChanged.push_back(v);
    }
  }
  for (const auto& [id, value] : before.registry)
    if (!after.registry.count(id)) {
      Json v = regJson(id);
      v["value"] = value;
      regRemoved.push_back(v);
    }
  changes["registry"] = Json{{"added", regAdded}, {"changed", regChanged}, {"removed", regRemoved}};

  Json catAdded = Json::array(), catRemoved = Json::array();
  for (const std::string& c : after.catalog)
    if (!before.catalog.count(c)) catAdded.push_back(ShownWindowsPath(copy, mirror, c));
  for (const std::string& c : before.catalog)
    if (!after.catalog.count(c)) catRemoved.push_back(ShownWindowsPath(copy, mirror, c));
  changes["catalog"] = Json{{"added", catAdded}, {"removed", catRemoved}};

  Json tablesCreated = Json::array(), rowsAdded = Json::object();
  for (const auto& [table, rows] : after.tableRows) {
    auto was = before.tableRows.find(table);
    // A table that is new with 0 rows is listed as created but not in rowsAdded.
    if (was == before.tableRows.end()) tablesCreated.push_back(table);
    // The delta can be negative when rows disappeared. Example: 5 rows before and 3 after give -2
    // under rowsAdded.
    int64_t delta = rows - (was == before.tableRows.end() ? 0 : was->second);
    if (delta != 0) rowsAdded[table] = delta;
  }
  // Walks only the after map, so a record that the run removed is not reported. Only added or
  // changed records appear.
  auto recordChanges = [](const std::map<std::string, std::string>& b,
                          const std::map<std::string, std::string>& a) {
    Json out = Json::array();
    for (const auto& [name, text] : a) {
      auto was = b.find(name);
      if (was == b.end())
        out.push_back(Json{{"name", name}, {"change", "added"}, {"record", text}});
      else if (was->second != text)
        out.push_back(Json{{"name", name}, {"change", "updated"}, {"record", text}});
    }
    return out;
  };
  changes["accountSet"] =
      Json{{"name", after.accountSet.empty() ? Json(nullptr) : Json(after.accountSet)},
           {"tablesCreated", tablesCreated},
           {"rowsAdded", rowsAdded},
           {"packageRecords", recordChanges(before.packageRecords, after.packageRecords)},
           {"fileRecords", recordChanges(before.fileRecords, after.fileRecords)}};
  // The log's section is taken from the run report, not from the snapshots, because the log file
  // is skipped there.
  changes["log"] = report.contains("log") ? report["log"] : Json(nullptr);
  return changes;
}

void PrintList(const char* title, const Json& items,
               const std::function<std::string(const Json&)>& line) {
  // An empty list prints nothing, not even its title.
  if (items.empty()) return;
  std::cout << title << "\n";
  for (const Json& item : items) std::cout << "  " << line(item) << "\n";
}

std::string Facts(const Json& f) {
  return f.is_null()
             ? "-"
             : std::to_string(f["size"].get<int64_t>()) + " bytes, " + f["time"].get<std::string>();
}

void PrintText(const Json& result) {
  const Json& c = result["changes"];
  std::cout << "Preview of " << result["list"].get<std::string>() << " on a copy of "
            << result["machine"].get<std::string>() << "\n";
  const Json& files = c["files"];
  PrintList("Files added:", files["added"], [](const Json& f) {
    return f["path"].get<std::string>() + " (" + Facts(f["after"]) + ")";
  });
  PrintList("Files replaced:", files["replaced"], [](const Json& f) {
    return f["path"].get<std::string>() + " (" + Facts(f["before"]) + " -> " + Facts(f["after"]) +
           ")";
  });
  PrintList("Files kept by the overwrite policy:", files["kept"], [](const Json& f) {
    return f["path"].get<std::string>() + " (" + Facts(f["after"]) + "; " +
           f["entry"].get<std::string>() + ")";
  });
  PrintList("Files removed:", files["removed"],
            [](const Json& f) { return f["path"].get<std::string>(); });
  PrintList("Made writable:", files["madeWritable"],
            [](const Json& p) { return p.get<std::string>(); });
  const Json& reg = c["registry"];
  // Added and removed values carry "value"; changed values carry "before" and "after". That is why
  // one line format serves all three lists.
  auto regLine = [](const Json& v) {
    return v["key"].get<std::string>() + " \"" + v["name"].get<std::string>() + "\" " +
           (v.contains("value")
                ? v["value"].get<std::string>()
                : v["before"].get<std::string>() + " -> " + v["after"].get<std::string>());
  };
  PrintList("Registry values added:", reg["added"], regLine);
  PrintList("Registry values changed:", reg["changed"], regLine);
  PrintList("Registry values removed:", reg["removed"], regLine);
  PrintList("Component catalog, added:", c["catalog"]["added"],
            [](const Json& p) { return p.get<std::string>(); });
  PrintList("Component catalog, removed:", c["catalog"]["removed"],
            [](const Json& p) { return p.get<std::string>(); });
  const Json& acct = c["accountSet"];
  // The account set block is printed only when the copy names an account set.
  if (!acct["name"].is_null()) {
    std::cout << "Account set " << acct["name"].get<std::string>() << ":\n";
    for (const Json& t : acct["tablesCreated"])
      std::cout << "  table created: " << t.get<std::string>() << "\n";
    for (const auto& [table, rows] : acct["rowsAdded"].items())
      std::cout << "  rows added to " << table << ": " << rows.get<int64_t>() << "\n";
    for (const char* kind : {"packageRecords", "fileRecords"})
      for (const Json& r : acct[kind])
        std::cout << "  " << (std::string(kind) == "packageRecords" ? "package" : "file")
                  << " record " << r["change"].get<std::string>() << ": "
                  << r["name"].get<std::string>() << " (" << r["record"].get<std::string>()
                  << ")\n";
  }
  // The log line needs both a "section" string and a "file" entry in the report's log object.
  if (c["log"].is_object() && c["log"]["section"].is_string())
    std::cout << "Install log: section [" << c["log"]["section"].get<std::string>() << "] of "
              << c["log"]["file"].get<std::string>() << "\n";
  PrintList("Not previewed as the real run would do it:", result["notPreviewed"],
            [](const Json& n) {
              return n["where"].get<std::string>() + ": " + n["why"].get<std::string>();
            });
  // The exit status comes from the report when it has one; otherwise it is the raw status with an
  // empty meaning.
  std::cout << "Exit status " << result["exit"]["status"].get<int>() << ": "
            << result["exit"]["meaning"].get<std::string>() << "\n";
}

int Run(const PreviewOptions& o) {
  // `work` is declared inside this try, so its folder is removed before either handler runs,
  // whether the preview ends normally or through a throw.
  try {
    const std::string realRoot = Machine::DefaultRoot();
    std::unique_ptr<Machine> real;
    try {
      real = Machine::Open(realRoot);
    } catch (const std::exception& e) {
      throw Failure{e.what()};
    }
    // Checked before anything is copied, so a machine that cannot be copied costs no copy.
    CheckCopyable(*real);
    // "C:\pkg\a.lst" is read as a Windows path of the machine. "./a.lst" or "/tmp/a.lst" is read
    // as a host path relative to the current folder.
    bool windowsPath = o.list.size() >= 2 && o.list[1] == ':';
    std::string listHost = windowsPath ? real->HostOf(o.list) : fs::absolute(o.list).string();
    if (listHost.empty() || !fs::is_regular_file(listHost))
      throw Failure{"the install list " + o.list + " does not exist"};

    // Probed before the copy, because it decides whether folders may be shared by link rather than
    // copied.
    const ConfinementSupport confinement = ProbeConfinement();
    WorkFolder work;
    const std::string copyRoot = work.Path() + "/machine";
    TreeCopyOptions copying;
    copying.linkable = &LinkableFile;
    // The copy's files as the copy made them: the snapshot before the run, without a walk.
    FileTable copied;
    // Each file the tree copy writes or links is recorded with its facts, so the snapshot before
    // the run needs no second walk of the copy.
    copying.seen = [&copied](const std::string& relative, const FileFacts& facts) {
      copied.emplace(relative, facts);
    };
    // The folders that the run only reads stay the real machine's, behind links; without the
    // kernel's confinement, which refuses a write through them, everything is copied.
    std::optional<WrittenFolders> written;
    if (confinement.Writes()) {
      // Derived from the real machine and the list's folder, before the copy exists. The callback
      // captures `written` by reference, so it must outlive CopyHostTree.
      written = WrittenFolders::Of(*real, listHost, fs::path(listHost).parent_path().string());
      copying.shared = [&written](const std::string& relative) {
        return written->Shareable(relative);
      };
    }
    if (Status s = CopyHostTree(realRoot, copyRoot, copying); !s) throw Failure{s.Text};
    MoveAccountSetIntoCopy(*real, copyRoot, work.Path());
    // A list inside the machine is installed from the copy, so that "%APP%" is the copy's
    // folder too.
    std::string listArgument = o.list;
    const std::string shownList = windowsPath ? o.list : Machine::ToWindows(listHost);
    if (windowsPath) {
      // The copy has the same drive mapping, so the same Windows path resolves inside the copy. If
      // it does not resolve, listHost keeps the real path.
      std::string inCopy = Machine::Open(copyRoot)->HostOf(o.list);
      if (!inCopy.empty()) listHost = inCopy;
    } else {
      std::error_code ec;
      const std::string root = fs::canonical(realRoot).string();
      std::string canonical = fs::weakly_canonical(listHost, ec).string();
      // For root "/m" and list "/m/drive_c/p/a.lst", this gives "<work>/machine/drive_c/p/a.lst".
      // A list outside the machine stays where it is and is passed through its host path.
      if (!ec && StartsWithFolder(canonical, root))
        listHost = copyRoot + canonical.substr(root.size());
      listArgument = Machine::ToWindows(listHost);
    }
    GuardedCopy run;
    try {
      run = GuardCopy(*real, copyRoot, work.Path(), listHost, listArgument,
                      fs::path(listHost).parent_path().string());
    } catch (const std::runtime_error& e) {
      throw Failure{e.what()};
    }
    // The two notes are exclusive. Without write confinement, the signal limit is not mentioned.
    if (!confinement.Writes())
      run.notPreviewed.push_back(
          {"(the run)",
           "this kernel cannot confine the run (no Landlock): a write that the preview's checks "
           "do not foresee is not kept from the host"});
    else if (!confinement.Signals())
      run.notPreviewed.push_back(
          {"(the run)",
           "this kernel cannot keep the run's signals in (Landlock before version 6): a "
           "component entry stops the host's processes VXSVRMGR.EXE and DLLHOST.EXE, if any "
           "run"});
    std::unique_ptr<Machine> copy = Machine::Open(copyRoot);

    // The guard's own copies into the copy are there before the run too.
    for (const std::string& host : run.placed)
      if (FileFacts facts; ReadHostFileFacts(host, facts))
        copied[fs::path(host).lexically_relative(copyRoot).generic_string()] = facts;
    std::set<std::string> skip(kStores.begin(), kStores.end());
    // `skip` holds the stores only at this point. The log and account set are added after the run,
    // once the report names them.
    MachineSnapshot before = TakeSnapshot(*copy, skip, std::move(copied));
    const std::string reportFile = work.Path() + "/report.json";
    int status = RunInstaller(copyRoot, work.Path(), run, reportFile, o.json, confinement);
    Json report;
    std::string reportText;
    // A missing report leaves `report` null, and contains() on null is false. Text that is not
    // valid JSON is parsed without throwing into a discarded value, which becomes an empty object.
    if (ReadHostFile(reportFile, reportText)) report = Json::parse(reportText, nullptr, false);
    if (report.is_discarded()) report = Json::object();
    // The account set and the install log are shown through their own views.
    if (report.contains("log") && report["log"]["file"].is_string()) {
      std::string log = copy->HostOf(report["log"]["file"].get<std::string>());
      skip.insert(fs::path(log).lexically_relative(copyRoot).generic_string());
    }
    std::string acct = copy->HostOf(SqliteAccountSet(*copy));
    if (!acct.empty()) {
      std::string relative = fs::path(acct).lexically_relative(copyRoot).generic_string();
      // SQLite keeps its journal, WAL and shared-memory files beside the database under these
      // suffixes, so all of them are skipped.
      for (const char* suffix : {"", "-journal", "-wal", "-shm"}) skip.insert(relative + suffix);
    }
    MachineSnapshot after = TakeSnapshot(*copy, skip);
    // Skipped paths are also erased from the before table, because `copied` had recorded them.
    // Without this, they would show as removed.
    for (const std::string& s : skip) before.files.erase(s);

    Json result;
    result["list"] = shownList;
    result["machine"] = realRoot;
    result["exit"] =
        report.contains("exit") ? report["exit"] : Json{{"status", status}, {"meaning", ""}};
    result["changes"] = Changes(*copy, run.mirror, before, after, report);
    result["notPreviewed"] = Json::array();
    for (const NotPreviewed& n : run.notPreviewed)
      result["notPreviewed"].push_back(Json{{"where", n.where}, {"why", n.why}});
    // The report file is written only when the run produced report text.
    if (!o.report.empty() && !reportText.empty()) {
      if (Status s = WriteHostFileAtomic(o.report, reportText); !s)
        std::cerr << "z5machine preview: the run report: " << s.Text << "\n";
    }
    if (o.json)
      std::cout << result.dump(2) << "\n";
    else
      PrintText(result);
    // The installer's status, and not kCannotPreview, even when the install itself failed.
    return status;
  } catch (const Failure& f) {
    std::cerr << "z5machine preview: " << f.text << "\n";
  } catch (const std::exception& e) {
    std::cerr << "z5machine preview: " << e.what() << "\n";
  }
  return kCannotPreview;
}

}  // namespace

// The options live in a shared_ptr that the callback captures, so they outlive this function.
// `exitCode` is captured by reference and must outlive the parse that runs the callback.
void AddPreviewCommand(CLI::App& app, int& exitCode) {
  auto* cmd = app.add_subcommand(
      "preview",
      "Install a list on a throw-away copy of the machine (Z5_MACHINE) and show what it would "
      "change; the machine itself is only read");
  auto o = std::make_shared<PreviewOptions>();
  AddListArgument(*cmd, o->list);
  cmd->add_option("--report", o->report, "Also write the run report (JSON) to this file");
  cmd->add_flag("--json", o->json, "Print the changes as JSON");
  cmd->callback([o, &exitCode] { exitCode = Run(*o); });
}

}  // namespace z5::cli
