#pragma once

// Shared by the fuzz harnesses: one LLVMFuzzerTestOneInput per harness file,
// built either against libFuzzer (clang, VEX_FUZZ=ON) or against Replay.cpp,
// which feeds it the committed inputs in the ordinary build.

#include <Vex/Array.h>
#include <Vex/Types.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace VexFuzz {

// Called once before the first input (from LLVMFuzzerInitialize): the log
// stays on the console, standard output is discarded (tools print there),
// and a private temporary folder is made (removed at exit).
void Initialize();

// The private temporary folder of this process; fuzzed bytes may be written
// below it, never anywhere else.
const std::string& TempFolder();

Vex::Array<Vex::uchar> ToArray(const uint8_t* data, size_t size);

// Writes the bytes to a file; a failure ends the run (the harness cannot work).
void WriteFile(const std::string& path, const uint8_t* data, size_t size);

// A broken property of the code under test: prints the message and aborts,
// which the fuzzer reports as a crash with the input that caused it.
[[noreturn]] void Fail(const std::string& message);

inline void Check(bool condition, const char* message) {
  if (!condition) Fail(message);
}

// Watches the heap while one input runs: neither the peak of live bytes above
// what was live at the start nor any single allocation may exceed
// factor * budgetBase + kAllocationSlack. Checked when the watch goes, so
// declare it before everything the input allocates.
class AllocationWatch {
public:
  static const std::size_t kAllocationSlack = 1u << 20;

  AllocationWatch(std::size_t budgetBase, std::size_t factor);
  ~AllocationWatch();
  AllocationWatch(const AllocationWatch&) = delete;
  AllocationWatch& operator=(const AllocationWatch&) = delete;

  // Raises the base (for instance once the number of archive entries is known).
  void SetBase(std::size_t budgetBase);

private:
  std::size_t base;
  std::size_t factor;
  std::size_t startLive;
};

} // namespace VexFuzz
