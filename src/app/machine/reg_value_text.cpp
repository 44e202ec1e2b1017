/*
 * Maps registry value types to and from their names through one table, with
 * "REG_DWORD_LITTLE_ENDIAN" read as REG_DWORD, and renders a value's data as text. Strings go
 * through the machine's code page, a list's items are joined by "\0", and numbers show as 0x hex
 * only when the data has their exact size. Every other type, and any number of the wrong size,
 * falls back to uppercase hex bytes.
 */
#include "app/machine/reg_value_text.h"

#include <cinttypes>
#include <cstdio>

#include "platform/path_function.h"
#include "platform/text.h"

namespace z5::cli {

namespace {

const struct {
  uint32_t type;
  const char* name;
} kTypeNames[] = {
    {regtype::kNone, "REG_NONE"},
    {regtype::kSz, "REG_SZ"},
    {regtype::kExpandSz, "REG_EXPAND_SZ"},
    {regtype::kBinary, "REG_BINARY"},
    {regtype::kDword, "REG_DWORD"},
    {regtype::kDwordBigEndian, "REG_DWORD_BIG_ENDIAN"},
    {regtype::kLink, "REG_LINK"},
    {regtype::kMultiSz, "REG_MULTI_SZ"},
    {8, "REG_RESOURCE_LIST"},
    {9, "REG_FULL_RESOURCE_DESCRIPTOR"},
    {10, "REG_RESOURCE_REQUIREMENTS_LIST"},
    {regtype::kQword, "REG_QWORD"},
};

std::string Hex(const std::string& data) {
  std::string out;
  char buf[4];
  for (char c : data) {
    // Four characters hold two hex digits and the closing NUL.
    std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned char>(c));
    out += buf;
  }
  return out;
}

}  // namespace

std::string RegTypeName(uint32_t type) {
  for (const auto& t : kTypeNames)
    if (t.type == type) return t.name;
  char buf[16];
  // A type missing from the table shows in lowercase hex, so 31 gives "0x1f".
  std::snprintf(buf, sizeof buf, "0x%x", type);
  return buf;
}

std::optional<uint32_t> RegTypeOf(const std::string& name) {
  for (const auto& t : kTypeNames)
    if (EqualsNoCase(name, t.name)) return t.type;
  if (EqualsNoCase(name, "REG_DWORD_LITTLE_ENDIAN")) return regtype::kDword;
  return std::nullopt;
}

uint64_t LittleEndian(const std::string& data) {
  uint64_t n = 0;
  // Reads from the last byte down, so the bytes 78 56 34 12 give 0x12345678.
  for (size_t i = data.size(); i-- > 0;) n = (n << 8) | static_cast<unsigned char>(data[i]);
  return n;
}

std::string RegDataText(const RegValue& v, const CodePage& ansi) {
  char buf[32];
  switch (v.Type) {
    case regtype::kSz:
    case regtype::kExpandSz:
      return ansi.ToUtf8(TrimNull(v.Data)).Text;
    case regtype::kMultiSz: {
      std::string body = v.Data;
      while (!body.empty() && body.back() == '\0') body.pop_back();
      return ReplaceAll(ansi.ToUtf8(body).Text, std::string(1, '\0'), "\\0");
    }
    case regtype::kDword:
    case regtype::kQword:
      // Data of the wrong size breaks out of the switch and is shown as hex bytes.
      if (v.Data.size() != (v.Type == regtype::kDword ? 4u : 8u)) break;
      std::snprintf(buf, sizeof buf, "0x%" PRIx64, LittleEndian(v.Data));
      return buf;
    case regtype::kDwordBigEndian:
      if (v.Data.size() != 4) break;
      std::snprintf(buf, sizeof buf, "0x%" PRIx64,
                    LittleEndian(std::string(v.Data.rbegin(), v.Data.rend())));
      return buf;
    default:
      break;
  }
  return Hex(v.Data);
}

}  // namespace z5::cli
