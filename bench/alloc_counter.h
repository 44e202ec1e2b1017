// Counts the bytes that operator new hands out, for the memory figures of the benchmarks: the
// bytes in use now, and the most in use since the last ResetPeak.
#pragma once

#include <cstddef>

namespace z5::bench {

size_t HeapInUse();
size_t HeapPeak();
void ResetPeak();

}  // namespace z5::bench
