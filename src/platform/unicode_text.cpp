/*
 * Converts between UTF-16 little-endian bytes and UTF-8. Utf16LeToUtf8 stops with false at an odd
 * byte count or an unpaired surrogate. Utf8ToUtf16Le walks the input with NextCodePoint and puts
 * U+FFFD for each bad byte it skips, converting the rest but answering false.
 */
#include "platform/unicode_text.h"

#include <cstdint>

#include "platform/text.h"

namespace z5 {

namespace {

// Low byte first, as little-endian order needs.
void PutUnit(uint32_t unit, std::string& out) {
  out.push_back(static_cast<char>(unit & 0xFF));
  out.push_back(static_cast<char>(unit >> 8));
}

// The code point of the UTF-8 sequence at utf8[pos], advancing `pos`; false for a bad sequence
// (then `pos` moves by one byte).
bool NextCodePoint(std::string_view utf8, size_t& pos, uint32_t& cp) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(utf8[i]); };
  unsigned char lead = byte(pos);
  size_t length = lead < 0x80         ? 1
                  : (lead >> 5) == 6  ? 2
                  : (lead >> 4) == 14 ? 3
                  : (lead >> 3) == 30 ? 4
                                      : 0;
  if (length == 0 || pos + length > utf8.size()) {
    ++pos;
    return false;
  }
  // 0x7F >> length masks the lead's payload: 0x1F for 2 bytes, 0x0F for 3, 0x07 for 4.
  cp = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if ((byte(pos + i) & 0xC0) != 0x80) {
      ++pos;
      return false;
    }
    cp = (cp << 6) | (byte(pos + i) & 0x3F);
  }
  // The smallest code point each length may encode, indexed by length, so overlong forms fail.
  static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kSmallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return false;
  }
  pos += length;
  return true;
}

}  // namespace

bool Utf16LeToUtf8(std::string_view bytes, std::string& utf8) {
  // A false answer leaves the part converted before the failure in utf8.
  utf8.clear();
  if (bytes.size() % 2) return false;
  auto unit = [&](size_t i) {
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) |
           (static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8);
  };
  for (size_t i = 0; i < bytes.size(); i += 2) {
    uint32_t u = unit(i);
    if (u >= 0xDC00 && u <= 0xDFFF) return false;
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 4 > bytes.size()) return false;
      uint32_t low = unit(i + 2);
      if (low < 0xDC00 || low > 0xDFFF) return false;
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
      i += 2;
    }
    AppendUtf8(utf8, u);
  }
  return true;
}

bool Utf8ToUtf16Le(std::string_view utf8, std::string& bytes) {
  bytes.clear();
  bool valid = true;
  size_t pos = 0;
  while (pos < utf8.size()) {
    uint32_t cp = 0;
    if (!NextCodePoint(utf8, pos, cp)) {
      valid = false;
      cp = 0xFFFD;
    }
    if (cp >= 0x10000) {
      // 0x1F600 splits back into D83D and DE00.
      PutUnit(0xD800 + ((cp - 0x10000) >> 10), bytes);
      PutUnit(0xDC00 + ((cp - 0x10000) & 0x3FF), bytes);
    } else {
      PutUnit(cp, bytes);
    }
  }
  return valid;
}

}  // namespace z5
