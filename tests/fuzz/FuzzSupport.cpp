/*
 * Replaces the plain global operator new and delete with versions that count bytes, and gives the
 * harnesses their temporary folder, file writing and failure exit. Allocate and Deallocate keep
 * the live, peak and largest counters for the whole process; an AllocationWatch restarts the last
 * two when it is made and compares them with its budget when it is destroyed. The folder is made
 * once, by whichever of LLVMFuzzerInitialize and TempFolder comes first. Broken properties and
 * setup errors alike end in Fail, which aborts.
 */
#include "FuzzSupport.h"

#include <Vex/ProgramLog.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <system_error>

namespace fs = std::filesystem;

// The heap as the harnesses see it: every plain operator new of the process
// goes through these counters (aligned forms keep the library's own).
namespace {

std::atomic<std::size_t> liveBytes{0};
std::atomic<std::size_t> peakBytes{0};
std::atomic<std::size_t> largestAllocation{0};

// The size sits in a header in front of the block; 16 bytes keep the
// alignment that operator new promises.
const std::size_t kHeader = 16;

// Counts the requested size, not the header: a request for 100 bytes takes 116 from malloc and
// adds 100 to liveBytes. The caller gets the address 16 bytes in, so the block must be freed
// through Deallocate, which steps back to the header.
void* Allocate(std::size_t size) {
  void* block = std::malloc(size + kHeader);
  if (!block) throw std::bad_alloc();
  *static_cast<std::size_t*>(block) = size;
  const std::size_t live = liveBytes.fetch_add(size, std::memory_order_relaxed) + size;
  std::size_t peak = peakBytes.load(std::memory_order_relaxed);
  // A failed exchange reloads peak with the current value, so the loop ends either when this
  // thread has stored its total or when another has stored one at least as high.
  while (live > peak && !peakBytes.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
  }
  std::size_t largest = largestAllocation.load(std::memory_order_relaxed);
  while (size > largest && !largestAllocation.compare_exchange_weak(largest, size, std::memory_order_relaxed)) {
  }
  return static_cast<char*>(block) + kHeader;
}

void Deallocate(void* pointer) {
  if (!pointer) return;
  char* block = static_cast<char*>(pointer) - kHeader;
  liveBytes.fetch_sub(*reinterpret_cast<std::size_t*>(block), std::memory_order_relaxed);
  std::free(block);
}

std::string temporaryFolder;

void RemoveTemporaryFolder() {
  if (temporaryFolder.empty()) return;
  std::error_code error;
  // The error_code form reports a failure instead of throwing, which matters because this runs
  // from atexit.
  fs::remove_all(temporaryFolder, error);
}

} // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* pointer) noexcept { Deallocate(pointer); }
void operator delete[](void* pointer) noexcept { Deallocate(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { Deallocate(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { Deallocate(pointer); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept { Deallocate(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { Deallocate(pointer); }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  VexFuzz::Initialize();
  return 0;
}

namespace VexFuzz {

void Initialize() {
  static bool done = false;
  if (done) return;
  done = true;
  Vex::ProgramLog::KeepToConsole();
  if (!std::freopen("/dev/null", "w", stdout)) Fail("cannot discard standard output");
  std::error_code error;
  const fs::path base = fs::temp_directory_path(error);
  if (error) Fail("no temporary folder");
  for (unsigned attempt = 0; attempt < 1000; ++attempt) {
    const fs::path candidate =
        base / ("vex-fuzz-" + std::to_string(static_cast<unsigned long>(std::rand())) + "-" + std::to_string(attempt));
    // False also for a folder that already exists, so the folder of another run is not taken over;
    // the next attempt has another number in its name.
    if (fs::create_directory(candidate, error)) {
      temporaryFolder = candidate.string();
      std::atexit(RemoveTemporaryFolder);
      return;
    }
  }
  Fail("cannot make a temporary folder");
}

const std::string& TempFolder() {
  if (temporaryFolder.empty()) Initialize();
  return temporaryFolder;
}

Vex::Array<Vex::uchar> ToArray(const uint8_t* data, size_t size) {
  return Vex::Array<Vex::uchar>(data, static_cast<Vex::uint>(size));
}

void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (size) file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  // Closing flushes the buffer, so the check below also sees an error in the last bytes.
  file.close();
  if (!file) Fail("cannot write " + path);
}

void Fail(const std::string& message) {
  std::fprintf(stderr, "vex-fuzz: %s\n", message.c_str());
  std::fflush(stderr);
  std::abort();
}

AllocationWatch::AllocationWatch(std::size_t budgetBase, std::size_t factor)
    : base(budgetBase), factor(factor), startLive(liveBytes.load(std::memory_order_relaxed)) {
  // The counters are global, so watches must not overlap: a second one would restart the peak of
  // the first. Starting from startLive keeps the subtraction in the destructor from going below
  // zero.
  peakBytes.store(startLive, std::memory_order_relaxed);
  largestAllocation.store(0, std::memory_order_relaxed);
}

void AllocationWatch::SetBase(std::size_t budgetBase) { base = budgetBase; }

AllocationWatch::~AllocationWatch() {
  // With base 1000 and factor 8 the budget is 8000 + 1048576 = 1056576 bytes.
  const std::size_t budget = factor * base + kAllocationSlack;
  const std::size_t peak = peakBytes.load(std::memory_order_relaxed) - startLive;
  const std::size_t largest = largestAllocation.load(std::memory_order_relaxed);
  if (peak > budget || largest > budget)
    Fail("allocated too much for the input: peak " + std::to_string(peak) + " bytes, largest block " +
         std::to_string(largest) + " bytes, budget " + std::to_string(budget) + " bytes");
}

} // namespace VexFuzz
