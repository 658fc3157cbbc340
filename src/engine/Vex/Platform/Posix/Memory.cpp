// Large blocks on POSIX systems: anonymous mappings, with transparent huge
// pages asked for where the kernel has them.

#include <Vex/Platform/Platform.h>

#include <sys/mman.h>

namespace Vex {
namespace Platform {

void* AllocateLargeBlock(std::size_t size) {
  if (size == 0) return nullptr;
  void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) return nullptr;
#ifdef MADV_HUGEPAGE
  madvise(block, size, MADV_HUGEPAGE);  // advice only: without it the block still works
#endif
  return block;
}

void FreeLargeBlock(void* block, std::size_t size) {
  if (block) munmap(block, size);
}

} // namespace Platform
} // namespace Vex
