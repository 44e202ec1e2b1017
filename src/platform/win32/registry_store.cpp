// Windows: the machine's registry is the system's own, reached through the W functions. Every
// status is the one the system returns. Text data crosses as UTF-16 and is handed out as the ANSI
// services would hand it out (the machine's code page, with its closing NUL), so that the
// registry object reads the same bytes on every system. A machine folder (a test's machine) has
// its HKEY_LOCAL_MACHINE in a key of its own below HKEY_CURRENT_USER.
#include "platform/registry_store.h"

#include <map>
#include <mutex>

#include "platform/win32/machine_folder.h"
#include "platform/win32/wide_text.h"

namespace z5 {

namespace {

constexpr char kHiveName[] = "HKEY_LOCAL_MACHINE";

bool IsText(uint32_t type) {
  return type == regtype::kSz || type == regtype::kExpandSz || type == regtype::kMultiSz;
}

// The predefined handle of a root key; false for a value that names none.
bool RootHandle(int32_t root, HKEY& handle) {
  switch (root) {
    case regroot::kClassesRoot:
    case regroot::kCurrentUser:
    case regroot::kLocalMachine:
    case regroot::kUsers:
    case regroot::kCurrentConfig:
      // The predefined handles are the 32-bit values sign-extended.
      handle = reinterpret_cast<HKEY>(static_cast<intptr_t>(root));
      return true;
    default:
      return false;
  }
}

// A key path as the system takes it; a malformed path gives 161 as the file hive does.
int32_t WidePath(std::string_view path, std::wstring& out) {
  std::vector<std::string> parts;
  if (!SplitKeyPath(path, parts)) return regstatus::kBadPathName;
  out.clear();
  for (const std::string& part : parts) {
    if (!out.empty()) out += L'\\';
    out += Widen(part);
  }
  return 0;
}

// An open key, closed when it goes out of scope.
class Key {
 public:
  ~Key() {
    if (h_) RegCloseKey(h_);
  }
  int32_t Open(HKEY rootKey, std::string_view path, REGSAM access) {
    if (!rootKey) return regstatus::kInvalidHandle;
    std::wstring wpath;
    if (int32_t st = WidePath(path, wpath)) return st;
    return RegOpenKeyExW(rootKey, wpath.c_str(), 0, access, &h_);
  }
  HKEY Get() const { return h_; }

 private:
  HKEY h_ = nullptr;
};

int32_t ReadValue(HKEY key, const std::wstring& name, RegValue& value, const CodePage& ansi) {
  DWORD type = 0, size = 0;
  LSTATUS st = RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size);
  if (st != ERROR_SUCCESS) return st;
  std::string data(size, '\0');
  st = RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                        &size);
  if (st != ERROR_SUCCESS) return st;
  data.resize(size);
  value.Type = type;
  if (IsText(type)) {
    std::wstring_view wide(reinterpret_cast<const wchar_t*>(data.data()), size / sizeof(wchar_t));
    std::string text = ansi.FromUtf8(Narrow(wide)).Text;
    if (text.empty() || text.back() != '\0') text.push_back('\0');
    value.Data = std::move(text);
  } else {
    value.Data = std::move(data);
  }
  return 0;
}

int32_t WriteValue(HKEY key, const RegValue& value, const CodePage& ansi) {
  std::string bytes = value.Data;
  if (IsText(value.Type)) {
    std::wstring wide = Widen(ansi.ToUtf8(value.Data).Text);
    if (wide.empty() || wide.back() != L'\0') wide.push_back(L'\0');
    bytes.assign(reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof(wchar_t));
  }
  return RegSetValueExW(key, Widen(value.Name).c_str(), 0, value.Type,
                        reinterpret_cast<const BYTE*>(bytes.data()),
                        static_cast<DWORD>(bytes.size()));
}

// The names of a key's values or sub-keys, in the system's order.
int32_t EnumNames(HKEY key, bool subKeys, std::vector<std::string>& names) {
  DWORD keyCount = 0, keyLength = 0, valueCount = 0, valueLength = 0;
  LSTATUS st = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &keyCount, &keyLength, nullptr,
                                &valueCount, &valueLength, nullptr, nullptr, nullptr);
  if (st != ERROR_SUCCESS) return st;
  std::wstring buffer((subKeys ? keyLength : valueLength) + 2, L'\0');
  for (DWORD i = 0;; ++i) {
    DWORD length = static_cast<DWORD>(buffer.size());
    st = subKeys
             ? RegEnumKeyExW(key, i, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr)
             : RegEnumValueW(key, i, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr);
    if (st == ERROR_NO_MORE_ITEMS) return 0;
    if (st == ERROR_MORE_DATA) {  // grew since it was asked: ask again with more room
      buffer.resize(buffer.size() * 2);
      --i;
      continue;
    }
    if (st != ERROR_SUCCESS) return st;
    names.push_back(Narrow(std::wstring_view(buffer.data(), length)));
  }
}

// Copies the values of `key` that can be read.
void CopyValues(HKEY key, RegKey& into, const CodePage& ansi) {
  std::vector<std::string> names;
  if (EnumNames(key, false, names) != 0) return;
  for (const std::string& name : names) {
    RegValue v;
    v.Name = name;
    if (ReadValue(key, Widen(name), v, ansi) == 0) into.SetValue(std::move(v));
  }
}

// Copies the key with everything below it that can be read; keys that cannot be opened are
// left out, as an export by the system leaves them out. Without `ansi`, the keys' names only.
void CopyKey(HKEY key, RegKey& into, const CodePage* ansi) {
  if (ansi) CopyValues(key, into, *ansi);
  std::vector<std::string> names;
  if (EnumNames(key, true, names) != 0) return;
  for (const std::string& name : names) {
    HKEY sub{};
    if (RegOpenKeyExW(key, Widen(name).c_str(), 0, KEY_READ, &sub) != ERROR_SUCCESS) continue;
    CopyKey(sub, into.AddKey(name), ansi);
    RegCloseKey(sub);
  }
}

// Writes the keys and values of `hive` into the system's registry below `key`.
int32_t ApplyKey(HKEY key, const RegKey& hive, const CodePage& ansi) {
  for (const RegValue& v : hive.Values())
    if (int32_t st = WriteValue(key, v, ansi)) return st;
  for (const RegKey* sub : hive.SubKeys()) {
    HKEY child{};
    LSTATUS st = RegCreateKeyExW(key, Widen(sub->Name()).c_str(), 0, nullptr, 0,
                                 KEY_READ | KEY_WRITE, nullptr, &child, nullptr);
    if (st != ERROR_SUCCESS) return st;
    st = ApplyKey(child, *sub, ansi);
    RegCloseKey(child);
    if (st != ERROR_SUCCESS) return st;
  }
  return 0;
}

// Reads into `into` the values of `key` and of each of its sub-keys that `written` names and that
// `into` holds (that exist): the values that a change of those keys may delete or replace.
void CopyValuesOf(HKEY key, const RegKey& written, RegKey& into, const CodePage& ansi) {
  CopyValues(key, into, ansi);
  for (const RegKey* sub : written.SubKeys()) {
    RegKey* existing = into.FindKey(sub->Name());
    HKEY child{};
    if (!existing ||
        RegOpenKeyExW(key, Widen(sub->Name()).c_str(), 0, KEY_READ, &child) != ERROR_SUCCESS)
      continue;
    CopyValuesOf(child, *sub, *existing, ansi);
    RegCloseKey(child);
  }
}

bool SameTree(const RegKey& a, const RegKey& b) {
  if (a.Values().size() != b.Values().size() || a.SubKeyCount() != b.SubKeyCount()) return false;
  for (const RegValue& v : a.Values()) {
    const RegValue* other = b.FindValue(v.Name);
    if (!other || !(*other == v)) return false;
  }
  for (const RegKey* sub : a.SubKeys()) {
    const RegKey* other = b.FindKey(sub->Name());
    if (!other || !SameTree(*sub, *other)) return false;
  }
  return true;
}

// Deletes the sub-key `path` of `key` with everything below it. RegDeleteTreeW deletes the key
// itself too (Wine) or only what is below it (older systems): the key is then deleted alone.
int32_t DeleteKeyTree(HKEY key, const std::wstring& path) {
  if (LSTATUS st = RegDeleteTreeW(key, path.c_str()); st != ERROR_SUCCESS) return st;
  LSTATUS st = RegDeleteKeyW(key, path.c_str());
  return st == ERROR_FILE_NOT_FOUND ? 0 : st;
}

// Makes the system's `key`, which `before` describes, what `after` describes: keys and values
// that `after` lacks are deleted, the others written where they differ. Only the parts that
// differ are opened.
int32_t ApplyChanges(HKEY key, const RegKey& before, const RegKey& after, const CodePage& ansi) {
  for (const RegKey* old : before.SubKeys())
    if (!after.FindKey(old->Name()))
      if (int32_t st = DeleteKeyTree(key, Widen(old->Name()))) return st;
  for (const RegValue& old : before.Values())
    if (!after.FindValue(old.Name))
      if (LSTATUS st = RegDeleteValueW(key, Widen(old.Name).c_str());
          st != ERROR_SUCCESS && st != ERROR_FILE_NOT_FOUND)
        return st;
  for (const RegValue& v : after.Values()) {
    const RegValue* old = before.FindValue(v.Name);
    if (!old || !(*old == v))
      if (int32_t st = WriteValue(key, v, ansi)) return st;
  }
  for (const RegKey* sub : after.SubKeys()) {
    const RegKey* old = before.FindKey(sub->Name());
    if (old && SameTree(*old, *sub)) continue;
    HKEY child{};
    LSTATUS st = RegCreateKeyExW(key, Widen(sub->Name()).c_str(), 0, nullptr, 0,
                                 KEY_READ | KEY_WRITE, nullptr, &child, nullptr);
    if (st != ERROR_SUCCESS) return st;
    st = old ? ApplyChanges(child, *old, *sub, ansi) : ApplyKey(child, *sub, ansi);
    RegCloseKey(child);
    if (st != ERROR_SUCCESS) return st;
  }
  return 0;
}

}  // namespace

struct RegistryStore::Impl {
  std::string hivePath;
  CodePage ansi;
  mutable std::mutex guard;
  std::string lastWriteProblem;
  // A machine folder's HKEY_LOCAL_MACHINE: a key of its own, open for the store's life. Null for
  // the host, whose root keys are the system's.
  HKEY folderHive = nullptr;
  Impl(std::string path, int codePage) : hivePath(std::move(path)), ansi(codePage) {}
  ~Impl() {
    if (folderHive) RegCloseKey(folderHive);
  }

  // The handle of a root key; null for a value that names none, and on a machine folder for
  // every root but HKEY_LOCAL_MACHINE (the only hive a machine folder has).
  HKEY Root(int32_t root) const {
    if (folderHive) return root == regroot::kLocalMachine ? folderHive : nullptr;
    HKEY handle{};
    return RootHandle(root, handle) ? handle : nullptr;
  }
};

// One store per hive while any reader holds it, as on Linux: every reader of a machine's
// registry shares it (and its key of a machine folder).
std::shared_ptr<RegistryStore> RegistryStore::ForMachine(const Machine& machine) {
  const std::wstring key = machine.IsFolderMachine() ? std::wstring(kMachineFolderHives) + L"\\" +
                                                           MachineFolderHiveName(machine.Root())
                                                     : L"";
  const std::string hive = key.empty() ? kHiveName : "HKEY_CURRENT_USER\\" + Narrow(key);
  static std::mutex guard;
  static std::map<std::string, std::weak_ptr<RegistryStore>> stores;
  const std::string id = hive + "|" + std::to_string(machine.Ansi().Number());
  std::lock_guard lock(guard);
  if (auto shared = stores[id].lock()) return shared;
  std::erase_if(stores, [](const auto& entry) { return entry.second.expired(); });
  auto store = std::make_shared<RegistryStore>(hive, machine.Ansi().Number());
  // A key that cannot be made leaves the store without a hive: every call answers 6, as for a
  // root key that the machine does not have.
  if (!key.empty())
    RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                    &store->impl_->folderHive, nullptr);
  stores[id] = store;
  return store;
}

RegistryStore::RegistryStore(std::string hivePath, int codePage)
    : impl_(std::make_unique<Impl>(std::move(hivePath), codePage)) {}

RegistryStore::~RegistryStore() = default;

const std::string& RegistryStore::HivePath() const { return impl_->hivePath; }

const CodePage& RegistryStore::Ansi() const { return impl_->ansi; }

int32_t RegistryStore::OpenKey(int32_t root, std::string_view path, uint32_t access) const {
  Key key;
  return key.Open(impl_->Root(root), path, access);
}

int32_t RegistryStore::CreateKey(int32_t root, std::string_view path) {
  HKEY rootKey = impl_->Root(root);
  if (!rootKey) return regstatus::kInvalidHandle;
  std::wstring wpath;
  if (int32_t st = WidePath(path, wpath)) return st;
  HKEY key{};
  LSTATUS st = RegCreateKeyExW(rootKey, wpath.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr,
                               &key, nullptr);
  if (st == ERROR_SUCCESS) RegCloseKey(key);
  return st;
}

int32_t RegistryStore::DeleteKey(int32_t root, std::string_view path) {
  HKEY rootKey = impl_->Root(root);
  if (!rootKey) return regstatus::kInvalidHandle;
  std::wstring wpath;
  if (int32_t st = WidePath(path, wpath)) return st;
  return RegDeleteKeyW(rootKey, wpath.c_str());
}

int32_t RegistryStore::DeleteTree(int32_t root, std::string_view path) {
  HKEY rootKey = impl_->Root(root);
  if (!rootKey) return regstatus::kInvalidHandle;
  std::wstring wpath;
  if (int32_t st = WidePath(path, wpath)) return st;
  return DeleteKeyTree(rootKey, wpath);
}

int32_t RegistryStore::QueryValue(int32_t root, std::string_view path, std::string_view name,
                                  RegValue& value) const {
  Key key;
  if (int32_t st = key.Open(impl_->Root(root), path, KEY_QUERY_VALUE)) return st;
  value = RegValue{std::string(name), regtype::kNone, {}};
  return ReadValue(key.Get(), Widen(name), value, impl_->ansi);
}

int32_t RegistryStore::SetValue(int32_t root, std::string_view path, RegValue value) {
  Key key;
  if (int32_t st = key.Open(impl_->Root(root), path, KEY_SET_VALUE)) return st;
  return WriteValue(key.Get(), value, impl_->ansi);
}

int32_t RegistryStore::DeleteValue(int32_t root, std::string_view path, std::string_view name) {
  Key key;
  if (int32_t st = key.Open(impl_->Root(root), path, KEY_SET_VALUE)) return st;
  return RegDeleteValueW(key.Get(), Widen(name).c_str());
}

int32_t RegistryStore::ValueNames(int32_t root, std::string_view path,
                                  std::vector<std::string>& names) const {
  names.clear();
  Key key;
  if (int32_t st = key.Open(impl_->Root(root), path, KEY_QUERY_VALUE)) return st;
  return EnumNames(key.Get(), false, names);
}

int32_t RegistryStore::SubKeyNames(int32_t root, std::string_view path,
                                   std::vector<std::string>& names) const {
  names.clear();
  Key key;
  if (int32_t st = key.Open(impl_->Root(root), path, KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE))
    return st;
  return EnumNames(key.Get(), true, names);
}

int32_t RegistryStore::Snapshot(int32_t root, RegKey& hive) const {
  Key key;
  if (int32_t st = key.Open(impl_->Root(root), "", KEY_READ)) return st;
  hive = RegKey();
  CopyKey(key.Get(), hive, &impl_->ansi);
  return 0;
}

// The system's registry is not one file that could be read and written whole. `change` runs
// first on an empty hive, which shows the keys it writes; then on the registry's tree of key names
// with the values of those keys, which shows also what it deletes (".reg" files delete keys and
// values); the difference is written into HKEY_LOCAL_MACHINE.
int32_t RegistryStore::Update(const std::function<int32_t(RegKey& hive)>& change) {
  RegKey written;
  if (int32_t st = change(written)) return st;
  std::lock_guard lock(impl_->guard);
  HKEY hive = impl_->Root(regroot::kLocalMachine);
  if (!hive) return regstatus::kInvalidHandle;
  RegKey before;
  CopyKey(hive, before, nullptr);  // what the change may delete
  CopyValuesOf(hive, written, before, impl_->ansi);
  RegKey after = before;
  if (int32_t st = change(after)) return st;
  int32_t st = ApplyChanges(hive, before, after, impl_->ansi);
  impl_->lastWriteProblem = st ? Win32ErrorText(static_cast<DWORD>(st)) : "";
  return st;
}

std::string RegistryStore::LoadProblem() const { return ""; }

std::string RegistryStore::LastWriteProblem() const {
  std::lock_guard lock(impl_->guard);
  return impl_->lastWriteProblem;
}

}  // namespace z5
