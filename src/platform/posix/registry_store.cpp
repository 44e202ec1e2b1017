// Linux back end of the machine's registry: the HKEY_LOCAL_MACHINE hive is the REGEDIT4 file
// registry/HKLM.reg of the machine folder.
#include "platform/registry_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <optional>

#include "platform/host_files.h"
#include "platform/registry_file.h"

namespace z5 {

namespace {

// What tells one version of the hive file from another. Every change replaces the file by a
// rename, so a change always shows as a new inode even within one clock tick.
struct FileIdentity {
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  long mtimeSec = 0, mtimeNsec = 0, ctimeSec = 0, ctimeNsec = 0;
  bool operator==(const FileIdentity&) const = default;
};

FileIdentity IdentityOf(const std::string& path) {
  FileIdentity id;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return id;
  id.exists = true;
  id.dev = st.st_dev;
  id.ino = st.st_ino;
  id.size = st.st_size;
  id.mtimeSec = st.st_mtim.tv_sec;
  id.mtimeNsec = st.st_mtim.tv_nsec;
  id.ctimeSec = st.st_ctim.tv_sec;
  id.ctimeNsec = st.st_ctim.tv_nsec;
  return id;
}

bool HasLineBreak(std::string_view name) { return name.find_first_of("\r\n") != name.npos; }

using Change = std::function<int32_t(RegKey& hive, bool& changed)>;

}  // namespace

struct RegistryStore::Impl {
  Impl(std::string path, int codePage) : hive(std::move(path)), ansi(codePage) {}

  std::string hive;
  CodePage ansi;
  std::mutex lock;
  RegKey root{kLocalMachineName};
  std::optional<FileIdentity> loaded;  // the file version that `root` holds; none: read again
  int32_t loadStatus = 0;
  std::string loadProblem;
  std::string writeProblem;
  HostTempFiles temps;  // the hive's temporary files (used with `lock` held)

  // Reads the hive file again when it is not the version in memory. Called with `lock` held.
  int32_t Refresh() {
    FileIdentity id = IdentityOf(hive);
    if (loaded && *loaded == id) return loadStatus;
    root = RegKey(kLocalMachineName);
    loaded = id;
    loadStatus = 0;
    loadProblem.clear();
    if (!id.exists) return 0;  // a machine without a hive has an empty HKEY_LOCAL_MACHINE
    std::string text;
    if (Status s = ReadHostFile(hive, text); !s) {
      loadStatus = s.Win32 == regstatus::kAccessDenied ? s.Win32 : regstatus::kRegistryCorrupt;
      loadProblem = s.Text;
      return loadStatus;
    }
    std::vector<RegFileEntry> entries;
    RegFileProblem problem;
    if (!ParseRegFile(text, ansi, entries, problem)) {
      loadStatus = regstatus::kRegistryCorrupt;
      loadProblem = "\"" + hive + "\" " + problem.Text();
      return loadStatus;
    }
    ApplyRegFile(entries, root);
    return 0;
  }

  // 0 when the current user may write the hive: its folder (the file is replaced by a rename)
  // and the file itself.
  int32_t WriteAccess() const {
    std::string dir = HostDirName(hive);
    if (faccessat(AT_FDCWD, dir.c_str(), W_OK, AT_EACCESS) != 0)
      return Status::FromErrno("write", dir, errno).Win32;
    if (faccessat(AT_FDCWD, hive.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT)
      return Status::FromErrno("write", hive, errno).Win32;
    return 0;
  }

  // Resolves a root and key path to the names of the key below HKEY_LOCAL_MACHINE.
  int32_t Resolve(int32_t rootKey, std::string_view path, std::vector<std::string>& parts) const {
    if (rootKey != regroot::kLocalMachine) return regstatus::kInvalidHandle;
    if (!SplitKeyPath(path, parts)) return regstatus::kBadPathName;
    for (std::string& part : parts) {
      part = NormalizeRegName(part, ansi);
      if (part.empty()) return regstatus::kBadPathName;
      if (HasLineBreak(part)) return regstatus::kInvalidParameter;
    }
    return 0;
  }

  // Runs a read on the hive as it is now.
  template <typename Read>
  int32_t Reading(int32_t rootKey, std::string_view path, Read read) {
    std::vector<std::string> parts;
    if (int32_t st = Resolve(rootKey, path, parts)) return st;
    std::lock_guard guard(lock);
    if (int32_t st = Refresh()) return st;
    const RegKey* key = root.Find(parts);
    if (!key) return regstatus::kNotFound;
    return read(*key);
  }

  // Makes a change under the lock between processes, on the hive as it is on disk now, and
  // writes it crash-safely when `change` says that it changed something.
  int32_t Changing(const Change& change) {
    if (int32_t st = WriteAccess()) return st;
    HostFileLock fileLock(hive);
    if (!fileLock.Result()) {
      writeProblem = fileLock.Result().Text;
      return fileLock.Result().Win32;
    }
    std::lock_guard guard(lock);
    if (int32_t st = Refresh()) return st;
    bool changed = false;
    int32_t st = change(root, changed);
    if (st != 0 || !changed) {
      if (changed) loaded.reset();
      return st;
    }
    bool isNew = !loaded->exists;
    Status s = WriteHostFileAtomic(hive, WriteRegFile(root, kLocalMachineName, ansi), temps);
    if (!s) {
      loaded.reset();  // forget the change that could not be written
      writeProblem = s.Text;
      return s.Win32;
    }
    if (isNew) chmod(hive.c_str(), 0644);  // administrators write the hive, every user reads it
    loaded = IdentityOf(hive);
    return 0;
  }

  // A change to the key at `path`, which must exist.
  int32_t ChangingKey(int32_t rootKey, std::string_view path,
                      const std::function<int32_t(RegKey& key, bool& changed)>& change) {
    std::vector<std::string> parts;
    if (int32_t st = Resolve(rootKey, path, parts)) return st;
    // A missing key is "not found" for every user, before any access is checked.
    if (int32_t st = Reading(rootKey, path, [](const RegKey&) { return 0; })) return st;
    return Changing([&](RegKey& hive, bool& changed) {
      RegKey* key = hive.Find(parts);
      return key ? change(*key, changed) : regstatus::kNotFound;
    });
  }

  // Deletes the key at `path` (never the root key), refusing one with sub-keys unless `tree`.
  int32_t Deleting(int32_t rootKey, std::string_view path, bool tree) {
    std::vector<std::string> parts;
    if (int32_t st = Resolve(rootKey, path, parts)) return st;
    if (parts.empty()) return regstatus::kAccessDenied;
    std::string name = parts.back();
    parts.pop_back();
    if (int32_t st = Reading(rootKey, path, [](const RegKey&) { return 0; })) return st;
    return Changing([&](RegKey& hive, bool& changed) {
      RegKey* parent = hive.Find(parts);
      const RegKey* key = parent ? parent->FindKey(name) : nullptr;
      if (!key) return regstatus::kNotFound;
      if (!tree && key->SubKeyCount() > 0) return regstatus::kAccessDenied;
      parent->DeleteKey(name);
      changed = true;
      return 0;
    });
  }
};

std::shared_ptr<RegistryStore> RegistryStore::ForMachine(const Machine& machine) {
  static std::mutex guard;
  static std::map<std::string, std::shared_ptr<RegistryStore>> stores;
  std::string hive = machine.HostFile("registry/HKLM.reg");
  int codePage = machine.Ansi().Number();
  std::string id = hive + "|" + std::to_string(codePage);
  std::lock_guard lock(guard);
  if (auto it = stores.find(id); it != stores.end()) return it->second;
  if (stores.size() >= 16) {  // keep the memory of machines that are no longer in use bounded
    for (auto it = stores.begin(); it != stores.end();)
      it = it->second.use_count() == 1 ? stores.erase(it) : std::next(it);
  }
  auto store = std::make_shared<RegistryStore>(hive, codePage);
  stores.emplace(id, store);
  return store;
}

RegistryStore::RegistryStore(std::string hivePath, int codePage)
    : impl_(std::make_unique<Impl>(std::move(hivePath), codePage)) {}

RegistryStore::~RegistryStore() = default;

const std::string& RegistryStore::HivePath() const { return impl_->hive; }
const CodePage& RegistryStore::Ansi() const { return impl_->ansi; }

int32_t RegistryStore::OpenKey(int32_t root, std::string_view path, uint32_t access) const {
  int32_t st = impl_->Reading(root, path, [](const RegKey&) { return 0; });
  if (st == 0 && (access & regaccess::kWriteRights)) st = impl_->WriteAccess();
  return st;
}

int32_t RegistryStore::CreateKey(int32_t root, std::string_view path) {
  std::vector<std::string> parts;
  if (int32_t st = impl_->Resolve(root, path, parts)) return st;
  return impl_->Changing([&](RegKey& hive, bool& changed) {
    RegKey* key = &hive;
    for (const std::string& part : parts) {
      RegKey* next = key->FindKey(part);
      if (!next) {
        next = &key->AddKey(part);
        changed = true;
      }
      key = next;
    }
    return 0;
  });
}

int32_t RegistryStore::DeleteKey(int32_t root, std::string_view path) {
  return impl_->Deleting(root, path, false);
}

int32_t RegistryStore::DeleteTree(int32_t root, std::string_view path) {
  return impl_->Deleting(root, path, true);
}

int32_t RegistryStore::QueryValue(int32_t root, std::string_view path, std::string_view name,
                                  RegValue& value) const {
  std::string wanted = NormalizeRegName(name, impl_->ansi);
  return impl_->Reading(root, path, [&](const RegKey& key) {
    const RegValue* found = key.FindValue(wanted);
    if (!found) return regstatus::kNotFound;
    value = *found;
    return 0;
  });
}

int32_t RegistryStore::SetValue(int32_t root, std::string_view path, RegValue value) {
  value.Name = NormalizeRegName(value.Name, impl_->ansi);
  if (HasLineBreak(value.Name)) return regstatus::kInvalidParameter;
  return impl_->ChangingKey(root, path, [&](RegKey& key, bool& changed) {
    const RegValue* old = key.FindValue(value.Name);
    changed = !old || old->Type != value.Type || old->Data != value.Data;
    if (changed) key.SetValue(std::move(value));
    return 0;
  });
}

int32_t RegistryStore::DeleteValue(int32_t root, std::string_view path, std::string_view name) {
  std::string wanted = NormalizeRegName(name, impl_->ansi);
  return impl_->ChangingKey(root, path, [&](RegKey& key, bool& changed) {
    changed = key.DeleteValue(wanted);
    return changed ? 0 : regstatus::kNotFound;
  });
}

int32_t RegistryStore::ValueNames(int32_t root, std::string_view path,
                                  std::vector<std::string>& names) const {
  names.clear();
  return impl_->Reading(root, path, [&](const RegKey& key) {
    for (const RegValue& v : key.Values()) names.push_back(v.Name);
    return 0;
  });
}

int32_t RegistryStore::SubKeyNames(int32_t root, std::string_view path,
                                   std::vector<std::string>& names) const {
  names.clear();
  return impl_->Reading(root, path, [&](const RegKey& key) {
    for (const RegKey* sub : key.SubKeys()) names.push_back(sub->Name());
    return 0;
  });
}

int32_t RegistryStore::Snapshot(int32_t root, RegKey& hive) const {
  return impl_->Reading(root, "", [&](const RegKey& key) {
    hive = key;
    return 0;
  });
}

int32_t RegistryStore::Update(const std::function<int32_t(RegKey& hive)>& change) {
  return impl_->Changing([&](RegKey& hive, bool& changed) {
    changed = true;
    return change(hive);
  });
}

std::string RegistryStore::LoadProblem() const {
  std::lock_guard guard(impl_->lock);
  impl_->Refresh();
  return impl_->loadProblem;
}

std::string RegistryStore::LastWriteProblem() const {
  std::lock_guard guard(impl_->lock);
  return impl_->writeProblem;
}

}  // namespace z5
