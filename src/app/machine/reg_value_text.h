// Registry values as z5machine shows and takes them: type names ("REG_SZ", "REG_DWORD", ...) and
// the data of a value as the administrator reads it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/code_page.h"
#include "platform/registry_hive.h"

namespace z5::cli {

// "REG_SZ" for 1, ...; "0x1f" for a type without a name.
std::string RegTypeName(uint32_t type);
// The type of a name ("REG_DWORD_LITTLE_ENDIAN" too), without regard to case.
std::optional<uint32_t> RegTypeOf(const std::string& name);
// The number that little-endian bytes hold.
uint64_t LittleEndian(const std::string& data);
// Text as text (a list's items joined by "\0"), numbers as 0x hex, everything else as hex bytes.
std::string RegDataText(const RegValue& v, const CodePage& ansi);

}  // namespace z5::cli
