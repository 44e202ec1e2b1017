// Replaces the global operator new and delete of the benchmark program with counting ones.
#include "alloc_counter.h"

#include <atomic>
#include <new>

#include "heap_block.h"

namespace z5::bench {

namespace {

// Bytes held right now, counted as each block's real size from HeapBlockSize rather than the size
// asked for.
std::atomic<size_t> g_inUse{0};
std::atomic<size_t> g_peak{0};

void* Allocate(size_t size, size_t alignment) {
  // A zero-byte request still needs a distinct non-null block, so it is raised to one byte.
  if (size == 0) size = 1;
  void* p = HeapBlockAllocate(size, alignment);
  if (!p) throw std::bad_alloc();
  size_t bytes = HeapBlockSize(p, alignment);
  size_t now = g_inUse.fetch_add(bytes) + bytes;
  size_t peak = g_peak.load();
  // Raises the peak without locking: a failed exchange reloads peak, and the loop ends once it is
  // at least now (now 300 over peak 250 stores 300; a rival 400 stops it).
  while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
  }
  return p;
}

void Release(void* p, size_t alignment) {
  if (!p) return;
  // The size is read before the free, from the same call Allocate used, so the sums cancel.
  g_inUse.fetch_sub(HeapBlockSize(p, alignment));
  HeapBlockFree(p, alignment);
}

}  // namespace

size_t HeapInUse() { return g_inUse.load(); }
size_t HeapPeak() { return g_peak.load(); }
// Starts the peak at current use, so HeapPeak minus a baseline is the rise.
void ResetPeak() { g_peak.store(g_inUse.load()); }

}  // namespace z5::bench

using z5::bench::Allocate;
using z5::bench::Release;

// Alignment 0 asks for the heap's own alignment.
void* operator new(size_t size) { return Allocate(size, 0); }
void* operator new[](size_t size) { return Allocate(size, 0); }
void* operator new(size_t size, std::align_val_t a) { return Allocate(size, size_t(a)); }
void* operator new[](size_t size, std::align_val_t a) { return Allocate(size, size_t(a)); }
void operator delete(void* p) noexcept { Release(p, 0); }
void operator delete[](void* p) noexcept { Release(p, 0); }
// The passed size is ignored; the block's own size is subtracted instead.
void operator delete(void* p, size_t) noexcept { Release(p, 0); }
void operator delete[](void* p, size_t) noexcept { Release(p, 0); }
void operator delete(void* p, std::align_val_t a) noexcept { Release(p, size_t(a)); }
void operator delete[](void* p, std::align_val_t a) noexcept { Release(p, size_t(a)); }
void operator delete(void* p, size_t, std::align_val_t a) noexcept { Release(p, size_t(a)); }
void operator delete[](void* p, size_t, std::align_val_t a) noexcept { Release(p, size_t(a)); }
