// What the fuzz targets share: a check that fails aborts with its reason (libFuzzer then keeps the
// input), and file bytes are tried in both code pages that a machine may have.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/code_page.h"

namespace z5::fuzz {

inline void Check(bool ok, const char* target, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "%s: %s\n", target, what);
  std::abort();
}

// Runs `run(bytes, codePage)` with the input under GBK (936) and under UTF-8 (65001).
template <typename Run>
void InBothCodePages(const uint8_t* data, size_t size, Run&& run) {
  static const CodePage gbk(936), utf8(65001);
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  run(bytes, gbk);
  run(bytes, utf8);
}

}  // namespace z5::fuzz
