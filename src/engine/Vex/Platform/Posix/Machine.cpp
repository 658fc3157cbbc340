// Memory and processors on POSIX systems. Large blocks are anonymous
// mappings, with transparent huge pages asked for where the kernel has them.

#include <Vex/Platform/Platform.h>

#include <cstdint>
#include <sched.h>
#include <sys/mman.h>
#include <thread>

namespace Vex {
namespace Platform {

namespace {
#if defined(MADV_POPULATE_WRITE)
const int kPopulateWrite = MADV_POPULATE_WRITE;
#elif defined(__linux__)
const int kPopulateWrite = 23;  // Linux 5.14's value, for older headers
#else
const int kPopulateWrite = -1;  // none
#endif
} // namespace

void* AllocateLargeBlock(std::size_t size) {
  if (size == 0) return nullptr;
  void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) return nullptr;
#ifdef MADV_HUGEPAGE
  madvise(block, size, MADV_HUGEPAGE);  // advice only: without it the block still works
#endif
  return block;
}

void PrepareLargeBlock(void* block, std::size_t offset, std::size_t length) {
  // Systems before Linux 5.14 refuse the advice, and the pages then come on first touch.
  if (kPopulateWrite < 0 || !block || length == 0) return;
  const std::size_t page = 4096;
  char* const begin = static_cast<char*>(block) + offset / page * page;
  madvise(begin, length + offset % page, kPopulateWrite);
}

std::size_t ShrinkLargeBlock(void* block, std::size_t size, std::size_t keep) {
  const std::size_t page = 4096;
  keep = (keep + page - 1) / page * page;
  if (!block || keep == 0 || keep >= size) return size;
  if (munmap(static_cast<char*>(block) + keep, size - keep) != 0) return size;
  return keep;
}

void AdviseLargePages(void* data, std::size_t size) {
#ifdef MADV_HUGEPAGE
  // Only the whole large pages inside the allocation; smaller ones gain nothing.
  const std::uintptr_t large = std::uintptr_t(1) << 21;
  const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(data) + large - 1) & ~(large - 1);
  const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(large - 1);
  if (data && end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  static_cast<void>(data);
  static_cast<void>(size);
#endif
}

void FreeLargeBlock(void* block, std::size_t size) {
  if (block) munmap(block, size);
}

unsigned CountUsableProcessors() {
#ifdef CPU_COUNT
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0) return static_cast<unsigned>(CPU_COUNT(&set));
#endif
  const unsigned count = std::thread::hardware_concurrency();
  return count ? count : 1;
}

} // namespace Platform
} // namespace Vex
