/*
 * Keeps the component catalog as one JSON document on the host, parsed into CatalogPackage values
 * and written back whole. Load reads it without a lock. Every change goes through Update, which
 * checks that the folder can be written, takes the file lock, reloads the store, lets a lambda
 * edit the package list, and then saves atomically. AddPackage, RemovePackage, Install and
 * RemoveByKeys only supply that lambda and their checks. Any exception thrown inside the lambda
 * ends the change before the write.
 */
#include "components/component_catalog_store.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <random>

#include "platform/host_access.h"
#include "platform/host_files.h"
#include "platform/text.h"

namespace z5 {

namespace {

using json = nlohmann::ordered_json;

const char* const kSource = ComponentCatalogStore::kErrorSource;

// Every store error carries kSource, so callers can tell catalog failures from others by their
// source.
Z5Error Refused(int32_t number, const std::string& description) {
  return Z5Error(number, kSource, description);
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Accepts only a JSON string. A missing member or one of another type throws invalid_argument
// naming the place, which Load reports as a damaged store.
std::string Text(const json& object, const char* name, const std::string& where) {
  auto it = object.find(name);
  if (it == object.end() || !it->is_string())
    throw std::invalid_argument(where + " has no text \"" + name + "\"");
  return it->get<std::string>();
}

const json& Array(const json& object, const char* name, const std::string& where) {
  auto it = object.find(name);
  if (it == object.end() || !it->is_array())
    throw std::invalid_argument(where + " has no list \"" + name + "\"");
  return *it;
}

// Members other than the ones read here are ignored, and duplicate names or keys in the file are
// not checked.
std::vector<CatalogPackage> Parse(const std::string& text) {
  json root = json::parse(text);
  if (!root.is_object()) throw std::invalid_argument("the store is not a JSON object");
  std::vector<CatalogPackage> packages;
  for (const json& p : Array(root, "packages", "the store")) {
    // Positions are 1-based: the third component of the second package is named "package 2,
    // component 3".
    std::string where = "package " + std::to_string(packages.size() + 1);
    if (!p.is_object()) throw std::invalid_argument(where + " is not an object");
    CatalogPackage package{Text(p, "name", where), Text(p, "key", where), {}};
    for (const json& c : Array(p, "components", where)) {
      std::string at = where + ", component " + std::to_string(package.Components.size() + 1);
      if (!c.is_object()) throw std::invalid_argument(at + " is not an object");
      package.Components.push_back({Text(c, "key", at), Text(c, "dll", at)});
    }
    packages.push_back(std::move(package));
  }
  return packages;
}

// With ordered_json each object keeps its insertion order, so the file lists name, key,
// components. dump(2) indents by two spaces and a newline ends the file.
std::string Serialize(const std::vector<CatalogPackage>& packages) {
  json list = json::array();
  for (const CatalogPackage& p : packages) {
    json components = json::array();
    for (const CatalogComponent& c : p.Components)
      components.push_back({{"key", c.Key}, {"dll", c.Dll}});
    list.push_back({{"name", p.Name}, {"key", p.Key}, {"components", std::move(components)}});
  }
  return json{{"packages", std::move(list)}}.dump(2) + "\n";
}

auto NamedNoCase(const std::string& name) {
  // The wanted name is upper-cased once, when the predicate is made, not on each comparison.
  return [upper = UCase(name)](const CatalogPackage& p) { return UCase(p.Name) == upper; };
}

void CheckText(const std::string& text, const std::string& what) {
  // A name of blanks only is refused, but an accepted name is stored untrimmed.
  if (TrimBlanks(text).empty()) throw Refused(errnum::kInvalidProcedureCall, what + " is empty");
  if (!IsValidUtf8(text))
    throw Refused(errnum::kInvalidProcedureCall, what + " is not valid UTF-8 text");
}

}  // namespace

// Takes 128 bits from std::random_device as four 32-bit words and forces the version and variant
// bits.
std::string NewCatalogKey() {
  std::random_device random;
  uint32_t words[4];
  for (uint32_t& w : words) w = random();
  // For example, 0x12345678 becomes 0x12344678, which is printed as the groups "1234" and "4678".
  words[1] = (words[1] & 0xFFFF0FFFu) | 0x00004000u;  // version 4: random
  words[2] = (words[2] & 0x3FFFFFFFu) | 0x80000000u;  // variant 1
  char text[40];
  // The result is 38 characters; the 40-byte buffer also holds the terminator.
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%04X-%04X%08X}", words[0], words[1] >> 16,
                words[1] & 0xFFFFu, words[2] >> 16, words[2] & 0xFFFFu, words[3]);
  return text;
}

ComponentCatalogStore::ComponentCatalogStore(const Machine& machine)
    : machine_(machine), hostPath_(machine.HostFile(kRelativePath)) {}

std::vector<CatalogPackage> ComponentCatalogStore::Load() const {
  std::string text;
  Status s = ReadHostFile(hostPath_, text);
  if (!s) {
    // Only these codes count as "no store yet", and not when the errno says a part of the path is
    // not a folder. Any other read failure throws.
    if ((s.Win32 == 2 || s.Win32 == 3) && s.Errno != ENOTDIR) return {};  // no catalog yet
    throw Refused(s.ErrNumber(), "cannot read the component catalog: " + s.Text);
  }
  try {
    // Both JSON syntax errors and the invalid_argument errors from Parse end up here.
    return Parse(text);
  } catch (const std::exception& e) {
    throw Refused(errnum::kPathFileAccessError,
                  "the component catalog " + Quoted(hostPath_) + " is damaged: " + e.what());
  }
}

void ComponentCatalogStore::ThrowCannotChange(const Status& failure) const {
  std::string description =
      "cannot change the component catalog " + Quoted(hostPath_) + ": " + failure.Text;
  // Adds an administrator hint only for this one failure code; the error number still comes from
  // the Status.
  if (failure.Win32 == 5) description += "; only an administrator of this machine may change it";
  throw Refused(failure.ErrNumber(), description);
}

void ComponentCatalogStore::Update(const Change& change) {
  // A user who may not write the store's folder is refused before the lock is taken, so that
  // such a user never holds up an administrator's change.
  std::string folder = HostDirName(hostPath_);
  if (Status s = MakeHostFolder(folder, HostAccess::kOwnerWrites); !s) ThrowCannotChange(s);
  if (Status s = CanWriteHostFolder(folder); !s) ThrowCannotChange(s);

  // Everything from here to the write runs under the file lock, so two processes' changes never
  // overwrite each other.
  HostFileLock lock(hostPath_);
  if (!lock.Result()) ThrowCannotChange(lock.Result());
  std::error_code ec;
  // Existence is taken before the write, so that only a store that this call creates gets the
  // shared access below.
  bool isNew = !std::filesystem::exists(HostFsPath(hostPath_), ec);
  // Reloading under the lock makes each change apply to the latest saved catalog, not to an older
  // copy that the caller read.
  std::vector<CatalogPackage> packages = Load();
  // When the change throws, nothing is written and the store keeps its former content.
  change(packages);
  if (Status s = WriteHostFileAtomic(hostPath_, Serialize(packages)); !s) ThrowCannotChange(s);
  if (isNew) ShareHostPath(hostPath_, HostAccess::kOwnerWrites);
}

// The unlocked existence test only saves work. Update reloads under the lock, so a store that
// another process created in the meantime is rewritten unchanged.
void ComponentCatalogStore::CreateIfMissing() {
  std::error_code ec;
  if (!std::filesystem::exists(HostFsPath(hostPath_), ec))
    Update([](std::vector<CatalogPackage>&) {});
}

CatalogPackage ComponentCatalogStore::AddPackage(const std::string& name) {
  CheckText(name, "the package name");
  // The key is made before locking, so the lambda does no random work while the lock is held.
  CatalogPackage added{name, NewCatalogKey(), {}};
  Update([&](std::vector<CatalogPackage>& packages) {
    // The duplicate test runs on the reloaded list, so a package that another process just added
    // is also found.
    if (std::any_of(packages.begin(), packages.end(), NamedNoCase(name)))
      throw Refused(errnum::kFileAlreadyExists,
                    "the component catalog has a package " + Quoted(name) + " already");
    packages.push_back(added);
  });
  return added;
}

CatalogPackage ComponentCatalogStore::RemovePackage(const std::string& name) {
  CatalogPackage removed;
  Update([&](std::vector<CatalogPackage>& packages) {
    auto it = std::find_if(packages.begin(), packages.end(), NamedNoCase(name));
    if (it == packages.end())
      throw Refused(errnum::kInvalidProcedureCall,
                    "there is no package " + Quoted(name) + " in the component catalog");
    // The package is moved out before erase, so the caller receives it with its components.
    removed = std::move(*it);
    packages.erase(it);
  });
  return removed;
}

CatalogComponent ComponentCatalogStore::InstallComponentByName(const std::string& packageName,
                                                               const std::string& dllPath) {
  return Install(
      NamedNoCase(packageName),
      "there is no package (application) " + Quoted(packageName) + " in the component catalog",
      dllPath);
}

CatalogComponent ComponentCatalogStore::InstallComponentByKey(const std::string& packageKey,
                                                              const std::string& dllPath) {
  return Install(
      [&](const CatalogPackage& p) { return p.Key == packageKey; },
      "the package with the key " + packageKey + " is no longer in the component catalog", dllPath);
}

void ComponentCatalogStore::CheckComponentFile(const std::string& dllPath) const {
  std::string host;
  Status s = machine_.ToHost(dllPath, host);
  // The Windows path is mapped to the host through the machine first, and a failure in either step
  // gives the same refusal with that step's error number.
  if (s) s = ProbeHostFileRead(host, dllPath);
  if (!s)
    throw Refused(s.ErrNumber(), "cannot install the component file " + Quoted(dllPath) +
                                     " into the component catalog: " + s.Text);
}

CatalogComponent ComponentCatalogStore::Install(
    const std::function<bool(const CatalogPackage&)>& isTarget, const std::string& missingText,
    const std::string& dllPath) {
  CheckText(dllPath, "the component file's path");
  CatalogComponent added{NewCatalogKey(), dllPath};
  Update([&](std::vector<CatalogPackage>& packages) {
    auto package = std::find_if(packages.begin(), packages.end(), isTarget);
    if (package == packages.end()) throw Refused(errnum::kInvalidProcedureCall, missingText);
    // The package is looked up first, so a missing package is reported before an unreadable file.
    CheckComponentFile(dllPath);
    // A file that the package holds already is installed anew: its old registrations go and the
    // new one comes in this one change, so that another process sees the old registration or
    // the new one, and two runs that replace the same file never refuse each other.
    std::erase_if(package->Components, [upper = UCase(dllPath)](const CatalogComponent& c) {
      return UCase(c.Dll) == upper;
    });
    package->Components.push_back(added);
  });
  return added;
}

int32_t ComponentCatalogStore::RemoveByKeys(const std::vector<std::string>& keys) {
  // A linear search in `keys` for each package and component; duplicates in `keys` change nothing.
  auto listed = [&](const std::string& key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
  };
  int32_t removed = 0;
  Update([&](std::vector<CatalogPackage>& packages) {
    removed = 0;
    // Counts what erase_if took out of one list, packages or one package's components.
    auto count = [&](auto& list, auto keyOf) {
      size_t before = list.size();
      std::erase_if(list, [&](const auto& item) { return listed(keyOf(item)); });
      removed += static_cast<int32_t>(before - list.size());
    };
    // Packages go first, so components of a removed package are not counted. Keys {P, C}, with C
    // inside package P, remove both but return 1.
    count(packages, [](const CatalogPackage& p) { return p.Key; });
    for (CatalogPackage& p : packages)
      count(p.Components, [](const CatalogComponent& c) { return c.Key; });
  });
  return removed;
}

}  // namespace z5
