// The machine's registry: the platform's registry services, addressed by root key and key path.
// Every operation returns the platform's status code: 0 success, 2 key or value not found,
// 5 access denied, 6 a root key that this machine does not have, 87 a name that the hive cannot
// hold, 161 an invalid key path, 1015 a hive file that cannot be read.
//
// On this machine HKEY_LOCAL_MACHINE is the REGEDIT4 file registry/HKLM.reg. Reads are served
// from memory and the file is read again when it changed. Every change is made under a lock
// between processes on the file as it is on disk at that moment and written crash-safely, so
// two processes never lose each other's changes. Access follows the file: a user who cannot
// write the hive is refused every change (and every open for writing) with 5.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/code_page.h"
#include "platform/machine.h"
#include "platform/registry_hive.h"

namespace z5 {

namespace regstatus {
inline constexpr int32_t kSuccess = 0;
inline constexpr int32_t kNotFound = 2;
inline constexpr int32_t kAccessDenied = 5;
inline constexpr int32_t kInvalidHandle = 6;
inline constexpr int32_t kInvalidData = 13;
inline constexpr int32_t kInvalidParameter = 87;
inline constexpr int32_t kBadPathName = 161;
inline constexpr int32_t kMoreData = 234;
inline constexpr int32_t kNoMoreItems = 259;
inline constexpr int32_t kRegistryCorrupt = 1015;
}  // namespace regstatus

// Access rights of an open, in the platform's numbering.
namespace regaccess {
inline constexpr uint32_t kQueryValue = 0x0001;
inline constexpr uint32_t kSetValue = 0x0002;
inline constexpr uint32_t kCreateSubKey = 0x0004;
inline constexpr uint32_t kEnumerateSubKeys = 0x0008;
inline constexpr uint32_t kWriteRights = kSetValue | kCreateSubKey | 0x0020 | 0x00010000;
}  // namespace regaccess

class RegistryStore {
 public:
  // The store of the machine's HKEY_LOCAL_MACHINE hive. Stores are shared within the process, one
  // per hive file, so that every reader of the machine's registry reads from the same memory.
  static std::shared_ptr<RegistryStore> ForMachine(const Machine& machine);

  RegistryStore(std::string hivePath, int codePage);
  ~RegistryStore();
  RegistryStore(const RegistryStore&) = delete;
  RegistryStore& operator=(const RegistryStore&) = delete;

  const std::string& HivePath() const;
  const CodePage& Ansi() const;

  // Opens the key for `access` and closes it again: 0 when the key exists and the user holds
  // that access.
  int32_t OpenKey(int32_t root, std::string_view path, uint32_t access) const;
  // Creates the key and every missing parent (or opens the existing key for writing).
  int32_t CreateKey(int32_t root, std::string_view path);
  // Deletes a key that has no sub-keys (one that has some is refused with 5).
  int32_t DeleteKey(int32_t root, std::string_view path);
  // Deletes a key with everything below it.
  int32_t DeleteTree(int32_t root, std::string_view path);

  int32_t QueryValue(int32_t root, std::string_view path, std::string_view name,
                     RegValue& value) const;
  // Sets a value of an existing key (opened for writing).
  int32_t SetValue(int32_t root, std::string_view path, RegValue value);
  int32_t DeleteValue(int32_t root, std::string_view path, std::string_view name);

  // The names of the key's values (in creation order) and sub-keys (alphabetical).
  int32_t ValueNames(int32_t root, std::string_view path, std::vector<std::string>& names) const;
  int32_t SubKeyNames(int32_t root, std::string_view path, std::vector<std::string>& names) const;

  // A copy of the whole hive of the root key, for export.
  int32_t Snapshot(int32_t root, RegKey& hive) const;
  // Changes the hive as one step: `change` gets the whole hive as it is on disk now and answers
  // a status; on 0 the changed hive is written, on anything else nothing is.
  int32_t Update(const std::function<int32_t(RegKey& hive)>& change);

  // Why the hive file cannot be read (its line and reason), or "" when it can.
  std::string LoadProblem() const;
  // The system's text of the last failure to write the hive (which file, which call), or "".
  std::string LastWriteProblem() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace z5
