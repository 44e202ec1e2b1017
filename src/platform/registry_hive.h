// The registry hive in memory: keys with their values and sub-keys. Key and value names match
// without regard to case and keep the case they were created with; sub-keys are kept in
// alphabetical order (as the registry enumerates them), values in the order they were created.
// A value is found by its name at a constant cost, so a key with thousands of values (an imported
// file's) costs no more per value than one with a few.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/code_page.h"

namespace z5 {

// Registry data types, in the platform's numbering.
namespace regtype {
inline constexpr uint32_t kNone = 0;
inline constexpr uint32_t kSz = 1;
inline constexpr uint32_t kExpandSz = 2;
inline constexpr uint32_t kBinary = 3;
inline constexpr uint32_t kDword = 4;
inline constexpr uint32_t kDwordBigEndian = 5;
inline constexpr uint32_t kLink = 6;
inline constexpr uint32_t kMultiSz = 7;
inline constexpr uint32_t kQword = 11;
}  // namespace regtype

// One value: its name (UTF-8; "" is the key's default value), its type and its data as the
// platform's ANSI services hand it out (texts in the ANSI code page with their closing NUL).
struct RegValue {
  std::string Name;
  uint32_t Type = regtype::kNone;
  std::string Data;
  bool operator==(const RegValue&) const = default;
};

// A text value (REG_SZ or REG_EXPAND_SZ) as the ANSI services store it: the text in the code
// page with its closing NUL.
RegValue TextValue(std::string name, uint32_t type, std::string_view utf8, const CodePage& ansi);
// A REG_DWORD value: four bytes in the machine's (little-endian) order.
RegValue DwordValue(std::string name, uint32_t number);

class RegKey {
 public:
  explicit RegKey(std::string name = "") : name_(std::move(name)) {}
  RegKey(const RegKey& other);
  RegKey& operator=(const RegKey& other);
  RegKey(RegKey&&) = default;
  RegKey& operator=(RegKey&&) = default;

  const std::string& Name() const { return name_; }

  const std::vector<RegValue>& Values() const;
  const RegValue* FindValue(std::string_view name) const;
  // Replaces the value of the same name (keeping its place) or appends a new one; the name keeps
  // the case it had.
  void SetValue(RegValue value);
  bool DeleteValue(std::string_view name);

  // Sub-keys in alphabetical order without regard to case.
  std::vector<const RegKey*> SubKeys() const;
  size_t SubKeyCount() const { return keys_.size(); }
  RegKey* FindKey(std::string_view name);
  const RegKey* FindKey(std::string_view name) const;
  // The sub-key of that name, created when it is missing.
  RegKey& AddKey(const std::string& name);
  // Deletes the sub-key with everything below it.
  bool DeleteKey(std::string_view name);

  // The key at `parts` below this one, or nullptr.
  const RegKey* Find(const std::vector<std::string>& parts) const;
  RegKey* Find(const std::vector<std::string>& parts);

 private:
  // Drops the places of removed values from values_.
  void Compact() const;

  std::string name_;
  // The values in the order they were made. A removed value keeps its place, out of valueAt_,
  // until the next Values() or until the removed ones are half of them: removing each of many
  // values then costs no move of all the others.
  mutable std::vector<RegValue> values_;
  mutable std::unordered_map<std::string, size_t> valueAt_;  // upper-case name -> place
  mutable size_t removed_ = 0;
  std::map<std::string, std::unique_ptr<RegKey>> keys_;  // keyed by the upper-case name
};

// How deep keys may lie below their root, as on the platform. Deeper keys would also cost the
// square of their depth to export (each key's section names its whole path) and more stack than a
// thread has to copy, write or free.
inline constexpr size_t kMaxKeyDepth = 512;

// The number of names in a key path below a root (a closing "\" adds none).
size_t KeyPathDepth(std::string_view path);

// Splits a key path below a root ("SOFTWARE\Classes") into its names. A closing "\" is allowed;
// an empty name anywhere else (a leading "\", "A\\B") makes the path invalid: false. So does a
// path of more than kMaxKeyDepth names.
bool SplitKeyPath(std::string_view path, std::vector<std::string>& parts);

// The root keys by their names: "HKEY_LOCAL_MACHINE" or "HKLM" (any case) and the other
// predefined roots, as the platform's predefined handle values.
namespace regroot {
inline constexpr int32_t kClassesRoot = static_cast<int32_t>(0x80000000u);
inline constexpr int32_t kCurrentUser = static_cast<int32_t>(0x80000001u);
inline constexpr int32_t kLocalMachine = static_cast<int32_t>(0x80000002u);
inline constexpr int32_t kUsers = static_cast<int32_t>(0x80000003u);
inline constexpr int32_t kCurrentConfig = static_cast<int32_t>(0x80000005u);
}  // namespace regroot
inline constexpr char kLocalMachineName[] = "HKEY_LOCAL_MACHINE";

// Splits a full key path ("HKEY_LOCAL_MACHINE\SOFTWARE\X", "HKLM\SOFTWARE\X") into its root
// handle and the path below the root. False when the first name is no root key.
bool ParseRootKeyPath(std::string_view fullPath, int32_t& root, std::string& subPath);

// A name as the ANSI services store it: converted to the code page and back, so that a character
// that the code page cannot hold becomes "?" as it does on the platform, and cut at a NUL.
std::string NormalizeRegName(std::string_view name, const CodePage& ansi);

}  // namespace z5
