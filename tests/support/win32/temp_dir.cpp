// Windows: temporary folders in the user's temporary folder, removed with the registry keys of
// the machine folders made in them. Wine runs every program as an administrator, so no work can
// run unprivileged here.
#include "support/temp_dir.h"

#include <filesystem>
#include <random>
#include <stdexcept>
#include <vector>

#include "platform/win32/machine_folder.h"
#include "platform/win32/wide_text.h"

namespace z5::test {

namespace {

// Deletes the registry keys of the machine folders that were made below `folder` (each test's
// machine has its HKEY_LOCAL_MACHINE in a key of its own, which outlives its folder otherwise).
void DeleteMachineHivesBelow(const std::string& folder) {
  HKEY hives{};
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kMachineFolderHives, 0, KEY_READ | KEY_WRITE, &hives) !=
      ERROR_SUCCESS)
    return;
  const std::wstring prefix = MachineFolderHiveName(folder) + L"/";
  std::vector<std::wstring> doomed;
  wchar_t name[256];
  for (DWORD i = 0;; ++i) {
    DWORD length = 256;
    if (RegEnumKeyExW(hives, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      break;
    std::wstring key(name, length);
    if (key.compare(0, prefix.size(), prefix) == 0) doomed.push_back(key);
  }
  for (const std::wstring& key : doomed) {
    RegDeleteTreeW(hives, key.c_str());
    RegDeleteKeyW(hives, key.c_str());
  }
  RegCloseKey(hives);
}

}  // namespace

// The name is ASCII: the tests hand temporary paths to std::filesystem and the C++ streams as
// narrow strings, which Windows reads in the ANSI code page, not as UTF-8. Names outside ASCII
// are the business of the file back end's own tests (platform/win32).
TempDir::TempDir() {
  wchar_t base[MAX_PATH + 1];
  DWORD n = GetTempPathW(MAX_PATH + 1, base);
  if (n == 0 || n > MAX_PATH) throw std::runtime_error("GetTempPathW failed");
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::wstring candidate =
        std::wstring(base, n) + L"z5test-" + std::to_wstring(random() % 1000000);
    if (CreateDirectoryW(candidate.c_str(), nullptr)) {
      path_ = Narrow(candidate);
      return;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  throw std::runtime_error("cannot make a temporary folder: " + std::to_string(GetLastError()));
}

TempDir::~TempDir() {
  std::filesystem::path root(Widen(path_));
  std::error_code ec;
  // Read-only fixtures cannot be removed as they are.
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    SetFileAttributesW(it->path().c_str(), FILE_ATTRIBUTE_NORMAL);
  std::filesystem::remove_all(root, ec);
  DeleteMachineHivesBelow(path_);
}

int RunUnprivileged(const std::function<int()>&) {
  throw std::runtime_error(
      "no unprivileged run on Windows: Wine runs every program as an administrator");
}

void OpenToAll(const std::string&) {
  // Every user may read the user's temporary folders under Wine; there is no other user anyway.
}

}  // namespace z5::test
