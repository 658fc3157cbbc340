// Memory and processors on Windows. Large blocks are committed virtual
// memory, which comes zero-filled.

#include <Vex/Platform/Platform.h>

#include <windows.h>

namespace Vex {
namespace Platform {

void* AllocateLargeBlock(std::size_t size) {
  if (size == 0) return nullptr;
  return VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
}

// Committed pages come on first touch; there is nothing to prepare.
void PrepareLargeBlock(void*, std::size_t, std::size_t) {}

// The pages past keep are decommitted; the block is still released whole.
std::size_t ShrinkLargeBlock(void* block, std::size_t size, std::size_t keep) {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  const std::size_t page = info.dwPageSize;
  keep = (keep + page - 1) / page * page;
  if (block && keep < size) VirtualFree(static_cast<char*>(block) + keep, size - keep, MEM_DECOMMIT);
  return size;
}

// Large pages need a privilege that programs do not have by default.
void AdviseLargePages(void*, std::size_t) {}

void FreeLargeBlock(void* block, std::size_t) {
  if (block) VirtualFree(block, 0, MEM_RELEASE);
}

unsigned CountUsableProcessors() {
  DWORD_PTR process = 0, system = 0;
  unsigned count = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system))
    for (; process; process &= process - 1) ++count;
  return count ? count : 1;
}

} // namespace Platform
} // namespace Vex
