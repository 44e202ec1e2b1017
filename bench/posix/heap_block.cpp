// The heap blocks of glibc: malloc and aligned_alloc, freed alike, sized by malloc_usable_size.
#include "heap_block.h"

#include <malloc.h>

#include <cstdlib>

namespace z5::bench {

void* HeapBlockAllocate(size_t size, size_t alignment) {
  return alignment > alignof(std::max_align_t)
             ? std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)
             : std::malloc(size);
}

void HeapBlockFree(void* block, size_t) { std::free(block); }

size_t HeapBlockSize(void* block, size_t) { return malloc_usable_size(block); }

}  // namespace z5::bench
