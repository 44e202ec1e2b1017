/*
 * Implements the single-value registry accessor over a RegistryStore held through a shared_ptr.
 * Each key operation passes ClassKey and SectionKey to the store and, on a nonzero status, stores
 * that status's system text in regError_ through GetErrorText. Reads convert the stored bytes by
 * their type through the store's ANSI code page. Writes first create the key, then choose the
 * encoding from ValueType, so ValueType must be set, or left by an earlier read, before a value is
 * assigned.
 */
#include "platform/cls_registry.h"

#include "platform/path_function.h"
#include "platform/registry_platform.h"

namespace z5 {

namespace {

// The class's own codes, which have no system text.
constexpr int32_t kNotByteArray = 26001;
constexpr int32_t kWriteFailed = static_cast<int32_t>(0x800469A9u);
constexpr int kErrorTextSteps = 4;

// Assembles the bytes least significant first, so bytes 01 02 give 0x0201. Data longer than four
// bytes gives 0.
uint32_t LittleEndian(const std::string& data) {
  uint32_t n = 0;
  if (data.size() > 4) return 0;  // does not fit the 32-bit buffer: nothing is read into it
  for (size_t i = data.size(); i-- > 0;) n = (n << 8) | static_cast<unsigned char>(data[i]);
  return n;
}

}  // namespace

clsRegistry::clsRegistry(const Machine& machine) : store_(RegistryStore::ForMachine(machine)) {}

clsRegistry::clsRegistry(std::shared_ptr<RegistryStore> store) : store_(std::move(store)) {}

bool clsRegistry::KeyExists() const {
  return store_->OpenKey(classKey_, sectionKey_, regaccess::kQueryValue) == 0;
}

int32_t clsRegistry::CreateKey() {
  int32_t st = store_->CreateKey(classKey_, sectionKey_);
  if (st) SetError(st);
  return st;
}

int32_t clsRegistry::DeleteKey() {
  int32_t st = store_->DeleteKey(classKey_, sectionKey_);
  if (st) SetError(st);
  return st;
}

int32_t clsRegistry::DeleteValue() {
  int32_t st = store_->DeleteValue(classKey_, sectionKey_, valueKey_);
  if (st) SetError(st);
  return st;
}

Variant clsRegistry::Value() {
  RegValue v;
  // A failed query returns Default and leaves both ValueType and RegError as they were.
  if (store_->QueryValue(classKey_, sectionKey_, valueKey_, v) != 0) return default_;
  valueType_ = static_cast<int32_t>(v.Type);
  const CodePage& ansi = store_->Ansi();
  switch (v.Type) {
    case regtype::kSz:
    case regtype::kMultiSz:
      // StripNull keeps only the text before the first NUL, so a REG_MULTI_SZ value yields its
      // first string.
      return ansi.ToUtf8(StripNull(v.Data)).Text;
    case regtype::kExpandSz:
      return ExpandString(ansi.ToUtf8(StripNull(v.Data)).Text);
    case regtype::kDword:
      return static_cast<int32_t>(LittleEndian(v.Data));
    case regtype::kDwordBigEndian:
      // The bytes are reversed after assembly: 0x01020304 becomes 0x04030201.
      return SwapEndian(static_cast<int32_t>(LittleEndian(v.Data)));
    default:
      return Bytes(v.Data.begin(), v.Data.end());
  }
}

void clsRegistry::Value(const Variant& vValue) {
  // A failure to create or open the key records the store's own status text, not kWriteFailed.
  if (int32_t st = store_->CreateKey(classKey_, sectionKey_)) {
    SetError(st);
    return;
  }
  int32_t st = 0;
  switch (valueType_) {
    case regtype::kSz:
    case regtype::kExpandSz:
      st = WriteText(vValue);
      break;
    case regtype::kBinary:
      // A non-byte value records kNotByteArray and leaves st at 0, so the kWriteFailed text below
      // does not replace it.
      if (vValue.IsBytes()) {
        const Bytes& b = vValue.Get<Bytes>();
        st = store_->SetValue(classKey_, sectionKey_,
                              {valueKey_, regtype::kBinary, std::string(b.begin(), b.end())});
      } else {
        SetError(kNotByteArray);
      }
      break;
    case regtype::kDword:
    case regtype::kDwordBigEndian:
      // Stored in the machine's byte order as REG_DWORD, also when big-endian was asked for.
      if (vValue.Holds<int32_t>() || vValue.Holds<int16_t>()) {
        // A 16-bit -1 widens to 0xFFFFFFFF. Any other variant type leaves st at 0 and records
        // nothing.
        uint32_t n = static_cast<uint32_t>(vValue.Holds<int32_t>() ? vValue.Get<int32_t>()
                                                                   : vValue.Get<int16_t>());
        st = store_->SetValue(classKey_, sectionKey_, DwordValue(valueKey_, n));
      }
      break;
    default:
      st = regstatus::kInvalidData;
      break;
  }
  // Every failed store write records the single kWriteFailed code. It has no system text, so
  // GetErrorText gives its "Error n." form.
  if (st) SetError(kWriteFailed);
}

// Text is stored expandable exactly when it holds a "%" and, two or more characters after it,
// another "%" (a variable name between percent signs); otherwise as plain text.
int32_t clsRegistry::WriteText(const Variant& vValue) {
  std::string text;
  try {
    text = vValue.ToText();
  } catch (const Z5Error&) {
    return regstatus::kInvalidData;
  }
  size_t first = text.find('%');
  // Searching from first + 2 needs a character between the signs: "a%b%" is stored expandable,
  // while "%%" is stored as plain text.
  bool expandable = first != std::string::npos && text.find('%', first + 2) != std::string::npos;
  return store_->SetValue(
      classKey_, sectionKey_,
      TextValue(valueKey_, expandable ? regtype::kExpandSz : regtype::kSz, text, store_->Ansi()));
}

int32_t clsRegistry::EnumerateValues(TextArray& sKeyNames, int32_t& iKeyCount) {
  return Enumerate(false, sKeyNames, iKeyCount);
}

int32_t clsRegistry::EnumerateSections(TextArray& sSect, int32_t& iSectCount) {
  return Enumerate(true, sSect, iSectCount);
}

int32_t clsRegistry::Enumerate(bool sections, TextArray& names, int32_t& count) {
  constexpr size_t kNameBuffer = 255;  // characters, the closing NUL included
  names.clear();
  count = 0;
  std::vector<std::string> found;
  int32_t st = sections ? store_->SubKeyNames(classKey_, sectionKey_, found)
                        : store_->ValueNames(classKey_, sectionKey_, found);
  if (st) {
    SetError(st);
    return st;
  }
  for (std::string& name : found) {
    // The length is measured in ANSI bytes. A name of 255 bytes or more stops the listing, and the
    // names after it are left out while the call still returns 0.
    if (store_->Ansi().FromUtf8(name).Text.size() >= kNameBuffer) break;
    // The unused slot is added only with the first name, so a key without names leaves the array
    // empty and the count at 0.
    if (names.empty()) names.emplace_back();  // index 0 is not used
    names.push_back(StripNull(name));
    ++count;
  }
  return 0;
}

std::string clsRegistry::GetErrorText(int32_t code) {
  int32_t current = code;
  // Each failed lookup returns the reason it failed, and that reason's text is tried next, with at
  // most kErrorTextSteps codes in all. When none gives a text, the fallback names the original
  // code.
  for (int step = 0; step < kErrorTextSteps; ++step) {
    std::string text;
    int32_t reason = 0;
    if (FormatSystemMessage(current, text, reason)) {
      text = StripNull(text);
      if (!text.empty()) return text;
    }
    current = reason;
  }
  return "Error " + std::to_string(code) + ".\r\n";
}

int32_t clsRegistry::SwapEndian(int32_t value) {
  uint32_t v = static_cast<uint32_t>(value);
  return static_cast<int32_t>((v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24));
}

std::string clsRegistry::ExpandString(const std::string& text) const {
  return ExpandEnvironmentStrings(text);
}

std::string clsRegistry::StripNull(const std::string& text) { return TrimNull(text); }

}  // namespace z5
