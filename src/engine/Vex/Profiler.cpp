#include <Vex/Profiler.h>

#include <Vex/Assert.h>
#include <Vex/AutoPtr.h>
#include <Vex/Lock.h>
#include <Vex/ModuleManager.h>
#include <Vex/ProfilerReport.h>
#include <Vex/ProgramLog.h>
#include <Vex/Stack.h>
#include <Vex/Timer.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_set>

namespace Vex {
namespace {

const char* const kSource = "src/engine/Vex/Profiler";

Profiler::GpuWaitHook gGpuWait = nullptr;
Profiler::ReportHook gReportHook = nullptr;

// Section paths, interned: equal texts give the same pointer, so the samples
// can be keyed on pointers. The set is never destroyed and its entries are
// never freed, so a path stays valid for the life of the process, even for a
// worker thread still sampling while static objects are torn down.
const char* Intern(const std::string& path) {
  static std::unordered_set<std::string>* paths = new std::unordered_set<std::string>();
  return paths->insert(path).first->c_str();
}

class Holding {
public:
  explicit Holding(Lock& lock_) : lock(lock_) { lock.Acquire(); }
  ~Holding() { lock.Release(); }

private:
  Holding(const Holding&) = delete;
  Holding& operator=(const Holding&) = delete;
  Lock& lock;
};

class ProfilerImpl;

// The live profiler; cleared by its destructor so that GetProfiler never
// hands out a deleted one.
std::atomic<ProfilerImpl*> gProfiler(nullptr);

const char* OpenSection();

class ProfilerImpl : public Profiler {
public:
  ProfilerImpl()
      : empty(Intern("")), location(empty), lock(CreateLock()), enabled(false), reportAfter(-1), sampleCount(0), frameCount(0),
        stopping(false) {
    gProfiler.store(this);
    SetSectionNameHook(&OpenSection);
    worker = std::thread(&ProfilerImpl::Sample, this);
    GetModuleManager()->Add(this);
  }

  ~ProfilerImpl() override {
    StopWorker();
    ProfilerImpl* self = this;
    gProfiler.compare_exchange_strong(self, nullptr);
  }

  void Update(uint) override {
    if (!enabled.load()) return;
    {
      Holding hold(*lock);
      frameCount += 1;
    }
    if (reportAfter > 0 && timer.GetElapsed() >= reportAfter) Report();
  }

  const char* GetName() const override { return "Profiler"; }

  void BeginSection(const std::string& segment) override {
    if (!(segment.size())) VEX_ASSERT_FAILURE(kSource, __LINE__, "segment.size()");
    const char* path = Intern(segments.Empty() ? segment : locations.Top() + std::string(" -> ") + segment);
    segments.Push(segment);
    locations.Push(path);
    location.store(path);
  }

  void EndSection() override {
    if (enabled.load() && gGpuWait) gGpuWait();
    segments.Pop();
    locations.Pop();
    location.store(locations.Empty() ? empty : locations.Top());
  }

  void ProfileFor(float seconds) override {
    reportAfter = seconds;
    Start();
  }

  const char* GetLocation() const override { return location.load(); }

  void Start() override {
    {
      Holding hold(*lock);
      samples.clear();
      frameCount = 0;
      sampleCount = 0;
      timer.Reset();
      enabled.store(true);
    }
    // Wake the sampler from its idle wait.
    { std::lock_guard<std::mutex> guard(wakeMutex); }
    wake.notify_all();
  }

  void Report() override {
    enabled.store(false);
    AutoPtr<ProfilerReport> report;
    {
      Holding hold(*lock);
      const float elapsed = timer.GetElapsed();
      reportAfter = -1;
      report = new ProfilerReport(samples, sampleCount, frameCount, elapsed);
    }
    // Shown outside the lock: whatever the hook does, the sampler is never
    // left waiting on a lock held by code that may end the process.
    if (gReportHook) {
      gReportHook(*report);
    } else {
      for (const std::string& line : report->GetLines()) ProgramLog::Message(line);
    }
  }

  // Ends the sampler and waits for it; safe to call more than once.
  void StopWorker() {
    {
      std::lock_guard<std::mutex> guard(wakeMutex);
      stopping.store(true);
    }
    wake.notify_all();
    if (worker.joinable()) worker.join();
  }

private:
  // The worker thread: while a run is in progress, one sample for the current
  // location, then a pause of 10 microseconds; while idle, waits for a run.
  void Sample() {
    while (!stopping.load()) {
      if (enabled.load()) {
        lock->Acquire();
        // A report may have ended the run while we waited for the lock.
        if (enabled.load()) {
          ++samples[location.load()];
          ++sampleCount;
        }
        lock->Release();
        std::this_thread::sleep_for(std::chrono::microseconds(ProfilerReport::kSamplingIntervalMicroseconds));
      } else {
        std::unique_lock<std::mutex> waiting(wakeMutex);
        wake.wait_for(waiting, std::chrono::milliseconds(16), [this] { return stopping.load() || enabled.load(); });
      }
    }
  }

  const char* const empty;  // the interned ""
  // Written by the main thread, read by the sampler: one untorn pointer.
  std::atomic<const char*> location;
  Stack<std::string> segments;
  Stack<const char*> locations;
  AutoPtr<Lock> lock;
  // Set by Start while it holds the lock, cleared by Report before it takes it.
  std::atomic<bool> enabled;
  Timer timer;
  // Guarded by lock, with the two counters.
  std::map<const char*, uint> samples;
  float reportAfter;
  uint sampleCount;
  uint frameCount;

  std::atomic<bool> stopping;
  std::mutex wakeMutex;
  std::condition_variable wake;
  std::thread worker;
};

const char* OpenSection() {
  ProfilerImpl* profiler = gProfiler.load();
  return profiler ? profiler->GetLocation() : "";
}

// Stops the live profiler's worker when the process exits, before the static
// objects that were created before the profiler are destroyed. The module
// manager, which owns the profiler, is never destroyed.
struct WorkerStopper {
  ~WorkerStopper() {
    if (ProfilerImpl* profiler = gProfiler.load()) profiler->StopWorker();
  }
};

} // namespace

void Profiler::SetGpuWaitHook(GpuWaitHook hook) { gGpuWait = hook; }
void Profiler::SetReportHook(ReportHook hook) { gReportHook = hook; }

Profiler* GetProfiler() {
  static WorkerStopper stopper;
  ProfilerImpl* profiler = gProfiler.load();
  return profiler ? profiler : new ProfilerImpl();
}

} // namespace Vex
