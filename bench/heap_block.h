// The system's heap as the allocation counter sees it: blocks with an alignment, and the bytes a
// block really takes (what the counter adds up).
#pragma once

#include <cstddef>

namespace z5::bench {

// nullptr when the heap has no room. `alignment` 0: the heap's own.
void* HeapBlockAllocate(size_t size, size_t alignment);
// Frees a block allocated with the same alignment.
void HeapBlockFree(void* block, size_t alignment);
size_t HeapBlockSize(void* block, size_t alignment);

}  // namespace z5::bench
