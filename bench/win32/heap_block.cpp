// The heap blocks of the C runtime on Windows. Its aligned blocks cannot be sized, so an aligned
// block is carved out of a larger ordinary one whose address sits just before it.
#include "heap_block.h"

#include <malloc.h>

#include <cstdint>
#include <cstdlib>

namespace z5::bench {

namespace {
bool Aligned(size_t alignment) { return alignment > alignof(std::max_align_t); }
void*& Base(void* block) { return static_cast<void**>(block)[-1]; }
}  // namespace

void* HeapBlockAllocate(size_t size, size_t alignment) {
  if (!Aligned(alignment)) return std::malloc(size);
  void* base = std::malloc(size + alignment + sizeof(void*));
  if (!base) return nullptr;
  auto start = reinterpret_cast<uintptr_t>(base) + sizeof(void*);
  void* block = reinterpret_cast<void*>((start + alignment - 1) / alignment * alignment);
  Base(block) = base;
  return block;
}

void HeapBlockFree(void* block, size_t alignment) {
  std::free(Aligned(alignment) ? Base(block) : block);
}

size_t HeapBlockSize(void* block, size_t alignment) {
  return _msize(Aligned(alignment) ? Base(block) : block);
}

}  // namespace z5::bench
