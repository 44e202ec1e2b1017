// clsRegistry: reads and writes one registry value at a time. The caller sets the root
// (`ClassKey`), the key path (`SectionKey`), the value name (`ValueKey`) and, for reads, a
// `Default`, then reads or assigns `Value`. It also tests, creates and deletes keys, deletes
// values and lists the values or sub-keys of a key.
//
// Nothing is raised: operations return the platform's status code (0 success) and a failure
// leaves its system text in `RegError`, which no later success clears (a new object starts with
// an empty one). A failed read returns `Default`.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/machine.h"
#include "platform/registry_store.h"
#include "platform/variant.h"

namespace z5 {

// `ClassKey` takes the platform's root handle values (regroot::kLocalMachine, 0x80000002, for
// HKEY_LOCAL_MACHINE); a new object has 0 and must be given one before any operation.
class clsRegistry {
 public:
  // The registry of the machine.
  explicit clsRegistry(const Machine& machine);
  explicit clsRegistry(std::shared_ptr<RegistryStore> store);

  // True when the key `SectionKey` under `ClassKey` can be opened for reading.
  bool KeyExists() const;
  // Creates the key (and every missing parent) or opens it for writing.
  int32_t CreateKey();
  // Deletes the key; one that still has sub-keys is refused.
  int32_t DeleteKey();
  // Deletes the value `ValueKey` of the key.
  int32_t DeleteValue();

  // Reads `ValueKey`: REG_SZ as text cut at its first NUL, REG_EXPAND_SZ expanded from the
  // environment, REG_MULTI_SZ its first string, REG_DWORD as a 32-bit integer, REG_DWORD_BIG_ENDIAN
  // with its bytes reversed, anything else as a byte array. Sets `ValueType` to the type read;
  // `Default` when the value cannot be read.
  Variant Value();
  // Writes `ValueKey` by `ValueType`: 1 and 2 as text (expandable exactly when a "%" is followed,
  // two or more characters later, by another "%"), 3 a byte array, 4 and 5 a 16- or 32-bit
  // integer as REG_DWORD; any other type writes nothing. Creates the key when it is missing.
  void Value(const Variant& vValue);

  // The names of the key's values / sub-keys in a 1-based array: `sKeyNames[1]` to
  // `sKeyNames[iKeyCount]` (index 0 is unused; the array is empty when there are none). A name of
  // 255 characters or more ends the list.
  int32_t EnumerateValues(TextArray& sKeyNames, int32_t& iKeyCount);
  int32_t EnumerateSections(TextArray& sSect, int32_t& iSectCount);

  const std::string& RegError() const { return regError_; }

  int32_t ValueType() const { return valueType_; }
  void ValueType(int32_t eValueType) { valueType_ = eValueType; }
  int32_t ClassKey() const { return classKey_; }
  void ClassKey(int32_t eKey) { classKey_ = eKey; }
  const std::string& SectionKey() const { return sectionKey_; }
  void SectionKey(const std::string& sSectionKey) { sectionKey_ = sSectionKey; }
  const std::string& ValueKey() const { return valueKey_; }
  void ValueKey(const std::string& sValueKey) { valueKey_ = sValueKey; }
  const Variant& Default() const { return default_; }
  void Default(const Variant& vDefault) { default_ = vDefault; }

  // The system's message text for a status code, never empty. A code without a system text
  // takes the text of the reason why its lookup failed, a few steps at most.
  static std::string GetErrorText(int32_t code);

 private:
  static int32_t SwapEndian(int32_t value);
  std::string ExpandString(const std::string& text) const;
  static std::string StripNull(const std::string& text);
  int32_t WriteText(const Variant& vValue);
  int32_t Enumerate(bool sections, TextArray& names, int32_t& count);
  void SetError(int32_t code) { regError_ = GetErrorText(code); }

  std::shared_ptr<RegistryStore> store_;
  int32_t classKey_ = 0;
  std::string sectionKey_;
  std::string valueKey_;
  Variant default_;
  int32_t valueType_ = 0;
  std::string regError_;
};

}  // namespace z5
