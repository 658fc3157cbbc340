// Large blocks on Windows: committed virtual memory, which comes zero-filled.

#include <Vex/Platform/Platform.h>

#include <windows.h>

namespace Vex {
namespace Platform {

void* AllocateLargeBlock(std::size_t size) {
  if (size == 0) return nullptr;
  return VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
}

void FreeLargeBlock(void* block, std::size_t) {
  if (block) VirtualFree(block, 0, MEM_RELEASE);
}

} // namespace Platform
} // namespace Vex
