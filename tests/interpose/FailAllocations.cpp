// Preloaded into a program under test (LD_PRELOAD): with
// VEX_FAIL_ALLOCATIONS_FROM=BYTES, malloc fails for BYTES or more (and so
// operator new throws std::bad_alloc). Not for programs built with
// AddressSanitizer, whose allocator is its own.

#include <cerrno>
#include <cstddef>
#include <cstdlib>

extern "C" {

void* __libc_malloc(std::size_t size);

void* malloc(std::size_t size) {
  // Read once; getenv and strtoull allocate nothing.
  static const char* const text = std::getenv("VEX_FAIL_ALLOCATIONS_FROM");
  static const unsigned long long from = text ? std::strtoull(text, nullptr, 10) : 0;
  if (from && size >= from) {
    errno = ENOMEM;
    return nullptr;
  }
  return __libc_malloc(size);
}

} // extern "C"
