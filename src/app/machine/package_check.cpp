#include "app/machine/package_check.h"

#include "registration/com_pack_name.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <stdexcept>

#include "components/account_set.h"
#include "components/component_catalog_store.h"
#include "components/login_profile.h"
#include "deploy/entry_names.h"
#include "deploy/install_services.h"
#include "deploy/placeholders.h"
#include "platform/cls_ini.h"
#include "platform/collection.h"
#include "platform/file_system.h"
#include "platform/host_access.h"
#include "platform/host_files.h"
#include "platform/numbered_walk.h"
#include "platform/path_function.h"
#include "platform/profile_store.h"
#include "platform/registry_machine_reader.h"
#include "platform/text.h"
#include "platform/windows_info.h"
#include "ui/frontend_factory.h"

namespace z5::cli {

int32_t PackageCheckReport::Problems() const {
  return static_cast<int32_t>(std::count_if(findings.begin(), findings.end(),
                                            [](const CheckFinding& f) { return !f.note; }));
}

namespace {

// What the installer's readers yield for a missing value.
constexpr const char* kNoVersion = "TORVIK";
constexpr const char* kNoFile = "NOFILE";
// The markers of product discovery.
constexpr const char* kVersionError = "VERSION ERROR";
constexpr const char* kPathNotFound = "PATH NOT FOUND";

struct ProductPart {
  const char* key;
  const char* name;
  Placeholder placeholder;
};
// The installed product's parts in the order of the product folder table.
constexpr std::array<ProductPart, 6> kProductParts = {{
    {"SOFTWARE\\VORANTE\\VXMIDDLEWARE", "middleware", Placeholder::kMiddleware},
    {"SOFTWARE\\VORANTE\\VXPRODUCT", "client", Placeholder::kProduct},
    {"SOFTWARE\\VORANTE\\VXWEBSERVER", "web server", Placeholder::kWebServer},
    {"SOFTWARE\\VORANTE\\VXPAV", "PAV", Placeholder::kPav},
    {"SOFTWARE\\VORANTE\\Z5NetSite", "net site", Placeholder::kNetSite},
    {"SOFTWARE\\VORANTE\\Z5NetClient", "net client", Placeholder::kNetClient},
}};

// The position of a product placeholder in the product folder table; -1 for the others.
int ProductIndex(Placeholder p) {
  for (size_t i = 0; i < kProductParts.size(); ++i)
    if (kProductParts[i].placeholder == p) return static_cast<int>(i);
  return -1;
}

std::string PlaceholderName(Placeholder p) {
  for (const auto& [name, placeholder] : kPlaceholders)
    if (placeholder == p) return std::string(name);
  return "";
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The number of a key of [Files] as the installer asks for it ("File " and the number in decimal
// without leading zeros, compared without regard to case); nullopt for a key it never asks for.
std::optional<int32_t> EntryNumber(const std::string& key) {
  std::string k = UCase(TrimBlanks(key));
  if (!StartsWith(k, "FILE ")) return std::nullopt;
  std::string digits = k.substr(5);
  if (digits.empty() || digits.size() > 10 || digits[0] == '0') return std::nullopt;
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  long long n = std::stoll(digits);
  if (n > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(n);
}

// How the installer handles an entry, by setup type first and then by its flags.
enum class Branch { kMetadata, kFunction, kRecordOnly, kComponent, kCopy };

struct Entry {
  std::string where;
  std::string setupType, sourcePath, targetPath, sourceName, targetName, comPackName;
  int32_t overWrite = 0;
  bool selfRegisted = false, registedCOM = false, registedVBR = false;

  Branch Route() const {
    if (setupType == "METADATA") return Branch::kMetadata;
    if (setupType == "FUNCTION") return Branch::kFunction;
    if (registedVBR) return Branch::kRecordOnly;
    if (registedCOM) return Branch::kComponent;
    if (selfRegisted) return Branch::kRecordOnly;
    return Branch::kCopy;
  }
};

// The unattended answer of an overwrite question: yes when Z5_ANSWER says yes.
bool AnswerYes() {
  const char* answer = std::getenv("Z5_ANSWER");
  try {
    return ParseUnattendedAnswer(answer ? answer : "");
  } catch (const std::invalid_argument&) {
    return false;  // the installer refuses to start with it (status 6)
  }
}

class PackageChecker {
 public:
  PackageChecker(const Machine& machine, PackageCheckReport& report)
      : machine_(machine),
        files_(machine),
        registry_(machine),
        windows_(machine, registry_),
        ini_(machine, profiles_),
        report_(report) {}

  void Run() {
    CheckLogin();
    if (!ReadCommon() || !DiscoverProduct()) return;
    int32_t last = WalkNumbered([this](int32_t n) {
      ini_.SectionKey("Files");
      ini_.Default(kNoFile);
      ini_.ValueKey("File " + std::to_string(n));
      std::string section = ini_.Value();
      if (section == kNoFile) return WalkStep::kMissing;
      ++report_.entries;
      CheckEntry(n, section);
      return WalkStep::kPresent;
    });
    CheckFileKeys(last);
  }

 private:
  void Problem(const std::string& where, const std::string& text) {
    report_.findings.push_back({where, text, false});
  }
  void Note(const std::string& where, const std::string& text) {
    report_.findings.push_back({where, text, true});
  }

  std::string ListError() const {
    std::string text = ini_.ErrorDescription();
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text == clsINI::kUnknownErrorText ? "" : text;
  }

  // The login and its account set, opened read only as the installer will open them: without
  // them the run ends at the login (status 5), or copies every file but records nothing and runs
  // no script.
  void CheckLogin() {
    LoginProfile login = ReadLoginProfile(machine_);
    if (login.UserName.empty()) {
      Problem("[Login]",
              "the machine's login profile has no UserName: the login fails and the "
              "installer ends with status 5");
      return;
    }
    if (PropsHoldPassword(login.PropsString))
      Problem("[Login]",
              "PropsString holds a password, which every user can read in machine.ini: "
              "move it to ~/.pgpass");
    try {
      OpenAccountSet(login.PropsString, machine_, DatabaseAccess::kReadOnly);
    } catch (const std::exception& ex) {
      Problem("[Login]", std::string("the account set cannot be opened: ") + ex.what() +
                             ": the installer copies files but records nothing, publishes "
                             "nothing and runs no script");
    }
  }

  // The list itself: readable, with a "Version".
  bool ReadCommon() {
    const std::string& list = report_.listPath;
    // Only an ordinary file is read: a FIFO would hold the check until another process writes
    // to it, a device may never end.
    if (const FileKind kind = HostFileKind(machine_.HostOf(list)); kind != FileKind::kFile) {
      Problem("[Common]", "the install list " + list + " " + NoFileText(kind) +
                              ": the installer refuses it and installs nothing");
      return false;
    }
    if (std::string why = UnreadableText(list); !why.empty()) {
      Problem("[Common]", "the install list " + list + " " + why +
                              "; the installer refuses it and installs nothing");
      return false;
    }
    ini_.Filename(list);
    ini_.SectionKey("Common");
    ini_.ValueKey("Version");
    ini_.Default(kNoVersion);
    report_.version = ini_.Value();
    if (report_.version == kNoVersion) {
      report_.version.clear();
      std::string why = ListError();
      Problem("[Common]", "\"Version\" is missing or empty" +
                              (why.empty() ? "" : " (" + why + ")") +
                              ": the installer refuses the list and installs nothing");
      return false;
    }
    ini_.ValueKey("PackName");
    ini_.Default("");
    report_.packName = ini_.Value();
    if (!report_.packName.empty() && !IsPlainName(report_.packName)) {
      Problem("[Common]", "\"PackName\" " + Quoted(report_.packName) +
                              " is not one folder name: the installer refuses the list and "
                              "installs nothing");
      return false;
    }
    return true;
  }

  // The installed product's folders, found as the installer finds them: the edition of the
  // login (editions QRA and QRB have a sub-key of their own), each part's "Version" compared
  // with the list's "Version", then its "Path".
  bool DiscoverProduct() {
    std::string edition =
        UCase(LoginPropsEntry(ReadLoginProfile(machine_).PropsString, "Z5Version"));
    bool subKey = edition == "QRA" || edition == "QRB";
    std::string installedVersion;
    for (size_t i = 0; i < kProductParts.size(); ++i) {
      keys_[i] = std::string("HKEY_LOCAL_MACHINE\\") + kProductParts[i].key +
                 (subKey ? "\\" + edition : "");
      std::string version = registry_.Read(keys_[i], "Version", "NOVERSION");
      std::string installed = Trim(edition + "_" + Trim(version));
      if (i == 0) installedVersion = version == "NOVERSION" ? "" : installed;
      paths_[i] = UCase(report_.version) == UCase(installed)
                      ? registry_.Read(keys_[i], "Path", kPathNotFound)
                      : kVersionError;
    }
    if (paths_[0] == kVersionError) {
      Problem("[Common]", "the machine would be refused: " +
                              (installedVersion.empty()
                                   ? "it has no middleware of edition " + Quoted(edition) +
                                         " (no Version in " + keys_[0] + ")"
                                   : "its middleware is " + installedVersion + " (" + keys_[0] +
                                         "), the package is built for " + report_.version));
      return false;
    }
    if (paths_[0] == kPathNotFound) {
      Problem("[Common]", "the machine would be refused: " + keys_[0] + " has no Path");
      return false;
    }
    report_.middlewareFolder = paths_[0];
    return true;
  }

  // What a list that is no ordinary file is, for the finding that refuses it.
  static std::string NoFileText(FileKind kind) {
    switch (kind) {
      case FileKind::kMissing:
        return "does not exist";
      case FileKind::kFolder:
        return "is a folder, not an ordinary file";
      case FileKind::kPipe:
        return "is a FIFO (named pipe), not an ordinary file";
      case FileKind::kDevice:
        return "is a device, not an ordinary file";
      case FileKind::kFile:
      case FileKind::kOther:
        break;
    }
    return "is a special file, not an ordinary file";
  }

  // Why the installer cannot read the list as profile text in the machine's code page: UTF-16
  // text (with or without its byte-order mark) and NUL bytes make every value read as missing.
  // Empty when the text is fine.
  std::string UnreadableText(const std::string& list) const {
    std::string bytes;
    if (!ReadHostFile(machine_.HostOf(list), bytes)) return "";
    bool bom = StartsWith(bytes, "\xFF\xFE") || StartsWith(bytes, "\xFE\xFF");
    size_t nul = bytes.find('\0');
    std::string codePage = "the machine's code page " + std::to_string(machine_.Ansi().Number());
    if (bom || (nul != std::string::npos && nul < 2))
      return "is UTF-16 text" + std::string(bom ? " (it begins with a byte-order mark)" : "") +
             "; the installer reads lists in " + codePage + ": save it as ANSI text in " + codePage;
    if (nul != std::string::npos)
      return "holds a NUL byte at offset " + std::to_string(nul) +
             ": the installer reads no profile text from a file with NUL bytes";
    return "";
  }

  std::string Read(const char* key) {
    ini_.ValueKey(key);
    return ini_.Value();
  }

  // A flag: true exactly for TRUE in any case; other texts than TRUE and FALSE earn a note.
  bool ReadFlag(const Entry& e, const char* key) {
    std::string text = UCase(Trim(Read(key)));
    if (!text.empty() && text != "TRUE" && text != "FALSE")
      Note(e.where, std::string(key) + " " + Quoted(text) + " reads as False (only TRUE sets it)");
    return text == "TRUE";
  }

  void CheckEntry(int32_t n, const std::string& section) {
    Entry e;
    e.where = "[" + section + "] (File " + std::to_string(n) + ")";
    ini_.SectionKey(section);
    ini_.Default("");
    std::vector<std::string> keys, values;
    int32_t count = 0;
    ini_.ReadSection(keys, values, count);
    if (count == 0) {
      Problem(e.where, "there is no section [" + section +
                           "], or it has no keys: the entry is "
                           "skipped");
      return;
    }
    ini_.SectionKey(section);
    ini_.Default("");
    e.setupType = UCase(Read("SetupType"));
    e.sourcePath = UCase(Read("SourcePath"));
    e.targetPath = UCase(Read("TargetPath"));
    std::string sourceName = Read("SourceName");
    std::string targetName = Read("TargetName");
    std::string overWrite = Trim(Read("OverWrite"));
    e.sourceName = UCase(sourceName);
    e.targetName = Trim(UCase(targetName));
    if (e.targetName.empty()) e.targetName = e.sourceName;

    std::vector<std::string> missing;
    const std::pair<const char*, const std::string*> required[] = {
        {"SetupType", &e.setupType}, {"SourcePath", &e.sourcePath}, {"TargetPath", &e.targetPath}};
    for (const auto& [name, value] : required)
      if (value->empty()) missing.push_back(name);
    if (!missing.empty()) {
      std::string list;
      for (const std::string& m : missing) list += (list.empty() ? "" : ", ") + m;
      Problem(e.where, list + (missing.size() == 1 ? " is" : " are") +
                           " missing or empty: the entry is skipped");
      return;
    }
    if (e.sourceName.empty()) {
      Problem(e.where,
              "SourceName is missing or empty: the entry is installed without a file name and "
              "fails");
      return;
    }
    if (overWrite.size() == 1 && overWrite[0] >= '1' && overWrite[0] <= '4')
      e.overWrite = overWrite[0] - '0';
    else if (!overWrite.empty() && overWrite != "0")
      Note(e.where, "OverWrite " + Quoted(overWrite) +
                        " is not 0, 1, 2, 3 or 4: the installer asks before replacing (0)");
    e.selfRegisted = ReadFlag(e, "SelfRegisted");
    e.registedCOM = ReadFlag(e, "RegistedCOM");
    e.registedVBR = ReadFlag(e, "RegistedVBR");
    e.comPackName = Trim(Read("ComPackName"));

    bool namesOk = CheckName(e, "SourceName", sourceName);
    if (!Trim(targetName).empty()) namesOk = CheckName(e, "TargetName", targetName) && namesOk;

    Branch route = e.Route();
    std::optional<std::string> source = Resolve(e, "SourcePath", e.sourcePath);
    std::optional<std::string> target = Resolve(e, "TargetPath", e.targetPath);
    bool sourceOk = source && namesOk && CheckSource(e, route, *source + e.sourceName);
    if (target && (route == Branch::kCopy || route == Branch::kComponent)) {
      // The installer writes there whatever the name holds.
      report_.targets.push_back({e.where, section, *target, e.targetName});
      if (namesOk) CheckTarget(e, route, sourceOk ? *source + e.sourceName : "", *target);
    }
    if (route == Branch::kComponent) CheckComponentPackage(e);
  }

  // A name is a file name: a folder in it breaks the copy and the archive in the knowledge base.
  bool CheckName(const Entry& e, const char* key, const std::string& name) {
    if (name.find_first_of("\\/") == std::string::npos) return true;
    Problem(e.where, std::string(key) + " " + Quoted(name) +
                         " holds a folder: names are file names, folders belong in " +
                         (std::string(key) == "SourceName" ? "SourcePath" : "TargetPath"));
    return false;
  }

  std::string FolderOf(Placeholder p) const {
    if (int i = ProductIndex(p); i >= 0) return paths_[i];
    switch (p) {
      case Placeholder::kApp:
        return report_.appFolder;
      case Placeholder::kCommon:
        return windows_.GetSpecialFolder(csidl::kProgramFilesCommon);
      case Placeholder::kProgram:
        return windows_.GetSpecialFolder(csidl::kProgramFiles);
      case Placeholder::kSystem:
        return windows_.GetSystemFolder();
      case Placeholder::kWindows:
        return windows_.GetWindowsFolder();
      case Placeholder::kTemp:
        return windows_.GetTempFolder();
      default:
        return "";
    }
  }

  // The folder a path key resolves to, or nullopt after reporting why it resolves to nothing
  // useful.
  std::optional<std::string> Resolve(const Entry& e, const char* key, const std::string& text) {
    std::optional<Placeholder> used;
    std::string resolved = ResolvePlaceholders(text, [&](Placeholder p) {
      used = p;
      return FolderOf(p);
    });
    if (!used && !text.empty() && text[0] == '%') {
      size_t close = text.find('%', 1);
      std::string name = close == std::string::npos ? text : text.substr(0, close + 1);
      Problem(e.where, std::string(key) + " " + Quoted(text) + " begins with " +
                           (name == "%" || name.size() < 3 ? "a lone \"%\""
                                                           : "the unknown placeholder " + name) +
                           ": it resolves to nothing");
      return std::nullopt;
    }
    if (used) {
      std::string folder = FolderOf(*used);
      int i = ProductIndex(*used);
      if (i >= 0 && (folder.empty() || folder == kVersionError || folder == kPathNotFound)) {
        Problem(e.where, std::string(key) + " " + Quoted(text) + ": " + PlaceholderName(*used) +
                             " stands for the " + kProductParts[i].name + " folder, which " +
                             keys_[i] + " does not give for " + report_.version + " (" +
                             (folder.empty() ? "empty" : folder) + ")");
        return std::nullopt;
      }
      if (folder.empty()) {
        Problem(e.where, std::string(key) + " " + Quoted(text) + ": " + PlaceholderName(*used) +
                             " stands for a folder that this machine does not have");
        return std::nullopt;
      }
    }
    return resolved;
  }

  // True when the source is there (a metadata file: and loads).
  bool CheckSource(const Entry& e, Branch route, const std::string& path) {
    if (files_.FolderExists(path)) {
      Problem(e.where, "the source " + path + " is a folder, not a file");
      return false;
    }
    if (!files_.FileExists(path)) {
      Problem(e.where, "the source file " + path + " does not exist");
      return false;
    }
    if (route != Branch::kMetadata) return true;
    Collection metadata;
    Status s = metadata.LoadFromHostFile(machine_.HostOf(path));
    if (!s) Problem(e.where, "the metadata file " + path + " cannot be loaded: " + s.Text);
    return static_cast<bool>(s);
  }

  // The target's folder must exist, since nothing creates it. An existing target of a plain copy
  // goes through the overwrite policy, which may keep it: that is noted, since the entry then
  // reports a failed copy (a component keeps the file in place and is registered from it).
  void CheckTarget(const Entry& e, Branch route, const std::string& source,
                   const std::string& folder) {
    std::string path = folder + e.targetName;
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/')
      Note(e.where, "TargetPath " + Quoted(e.targetPath) +
                        " does not end with \"\\\": the name is appended directly, giving " + path);
    // A host path ("/srv/data/") has "/" between its folders.
    size_t cut = path.find_last_of("\\/");
    if (cut == std::string::npos) {
      Problem(e.where, "the target " + Quoted(path) + " has no folder");
      return;
    }
    std::string parent = cut == 0 ? "/" : path.substr(0, cut);
    if (parent.size() == 2 && parent[1] == ':') parent += '\\';
    if (!files_.FolderExists(parent)) {
      Problem(e.where, "the target folder " + parent +
                           " does not exist (the installer creates no folders): the copy fails");
      return;
    }
    if (route != Branch::kCopy || !files_.FileExists(path)) return;
    std::time_t sourceTime = 0, targetTime = 0;
    bool older = !source.empty() && files_.FileTime(source, sourceTime) &&
                 files_.FileTime(path, targetTime) && sourceTime <= targetTime;
    // A kept target fails the entry, and the run then ends with status 1.
    if (e.overWrite == 0 && !answerYes_)
      Problem(e.where, "the target " + path +
                           " exists: the installer asks before replacing it, and the answer no "
                           "(an unattended run's Z5_ANSWER, by default no) keeps it and fails "
                           "the entry");
    else if (e.overWrite == 2)
      Problem(e.where, "the target " + path + " exists: OverWrite 2 keeps it and fails the entry");
    else if (e.overWrite == 3 && older)
      Problem(e.where, "the target " + path +
                           " is not older than the source: OverWrite 3 keeps it and fails the "
                           "entry");
  }

  // A component file needs its component package: the first package of the component package
  // list that names the file, else the entry's own ComPackName; and that package must be in the
  // machine's component catalog.
  void CheckComponentPackage(const Entry& e) {
    std::string packageList = JoinPath(paths_[0], kComPackageListName);
    std::string package = GetComPackName(machine_, profiles_, paths_[0], e.targetName);
    if (package.empty()) package = e.comPackName;
    if (package.empty()) {
      Problem(e.where, "RegistedCOM is TRUE, but " + e.targetName + " is in no package of " +
                           packageList +
                           " and the entry has no ComPackName: it cannot be "
                           "registered");
      return;
    }
    std::vector<CatalogPackage> catalog;
    try {
      catalog = ComponentCatalogStore(machine_).Load();
    } catch (const std::exception& ex) {
      Problem(e.where, std::string("the component catalog cannot be read: ") + ex.what());
      return;
    }
    bool known = std::any_of(catalog.begin(), catalog.end(), [&](const CatalogPackage& p) {
      return EqualsNoCase(p.Name, package);
    });
    if (!known)
      Problem(e.where, "the component package " + Quoted(package) +
                           " is not in the machine's component catalog: registering fails");
  }

  // The keys of [Files] that the walk never reads: keys of another form, a number given twice,
  // and numbers after ten missing numbers in a row (`last` is the number the walk stopped at).
  void CheckFileKeys(int32_t last) {
    ini_.SectionKey("Files");
    std::vector<std::string> keys, values;
    int32_t count = 0;
    ini_.ReadSection(keys, values, count);
    std::set<int32_t> seen;
    for (int32_t k = 0; k < count; ++k) {
      std::string key = TrimBlanks(keys[k]);
      std::string where = "[Files] " + key;
      std::string section = TrimBlanks(values[k]);
      std::optional<int32_t> n = EntryNumber(key);
      if (!n) {
        Problem(where,
                "the installer never reads this key: entry keys are \"File \" (one blank) "
                "and the number without leading zeros");
        continue;
      }
      if (!seen.insert(*n).second) {
        Problem(where, "File " + std::to_string(*n) + " is there twice: only the first counts");
        continue;
      }
      if (*n > last && !section.empty())
        Problem("[" + section + "] (File " + std::to_string(*n) + ")",
                "never reached: File " + std::to_string(last - kMaxConsecutiveMisses + 1) +
                    " to File " + std::to_string(last) +
                    " are missing, and the installer stops after ten missing numbers in "
                    "a row");
    }
  }

  const Machine& machine_;
  FileSystem files_;
  MachineRegistryReader registry_;
  modWindowsInfo windows_;
  ProfileStore profiles_;
  clsINI ini_;
  PackageCheckReport& report_;
  // The unattended answer of an overwrite question: Z5_ANSWER=yes replaces.
  bool answerYes_ = AnswerYes();
  ProductPathTable paths_;
  std::array<std::string, 6> keys_;
};

// The list's path as the check reads it, and the Windows folder it lies in.
void LocateList(const std::string& given, PackageCheckReport& report) {
  bool windowsPath = given.size() >= 2 && (given[1] == ':' || StartsWith(given, "\\\\"));
  if (windowsPath) {
    report.listPath = given;
    size_t cut = given.find_last_of('\\');
    report.appFolder = cut == std::string::npos ? given.substr(0, 2) : given.substr(0, cut);
    return;
  }
  std::filesystem::path host = std::filesystem::absolute(HostFsPath(given)).lexically_normal();
  report.listPath = HostPathText(host);
  report.appFolder = Machine::ToWindows(HostPathText(host.parent_path()));
}

}  // namespace

PackageCheckReport CheckPackage(const Machine& machine, const std::string& listPath,
                                const std::string& appFolder) {
  PackageCheckReport report;
  LocateList(listPath, report);
  if (!appFolder.empty())
    report.appFolder = appFolder[0] == '/' ? Machine::ToWindows(appFolder) : appFolder;
  PackageChecker(machine, report).Run();
  return report;
}

}  // namespace z5::cli
