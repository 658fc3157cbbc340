#pragma once

// Internal: running one body on several threads at once.

#include <Vex/Types.h>

#include <thread>
#include <vector>

namespace Vex {

// Runs body(0) .. body(threads - 1) at once, body(0) on the calling thread,
// and returns when all have.
template <typename Body>
void RunOnThreads(uint threads, const Body& body) {
  std::vector<std::thread> workers;
  for (uint t = 1; t < threads; ++t) workers.emplace_back(body, t);
  body(0);
  for (std::thread& worker : workers) worker.join();
}

} // namespace Vex
