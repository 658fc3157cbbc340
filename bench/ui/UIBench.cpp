// Prints one table of the widget passes' costs, side by side in one run,
// without a window (the scissor rectangles go to a recording host):
//   - the update pass (layout, sort, animation) and the draw pass over trees
//     of 100, 1,000 and 10,000 widgets: nested rows, columns and stacks of
//     drawing widgets;
//   - the same 1,000 widgets behind a full-screen opaque occluder: the
//     painting calls it leaves;
//   - the allocations made by the update pass (which lays out every
//     container) and by the draw pass in the steady state, counted here;
//   - under a display, the widget library's rows (WidgetLibraryBench.cpp)
//     and the interface's screens in the UI manager's frame
//     (ScreensBench.cpp).

#include "support/UIScenario.h"

#ifdef VEX_UI_BENCH_WINDOW
#include "ScreensBench.h"
#include "WidgetLibraryBench.h"
#include <cstring>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

// The replacement operators below allocate with malloc and free with free;
// GCC, seeing them inlined into callers, takes the pair for a mismatch.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace {

// Allocations counted while `counting` is set.
bool counting = false;
long allocations = 0;

} // namespace

void* operator new(std::size_t size) {
  if (counting) ++allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using Vex::V2;

// A widget that paints nothing and counts its painting calls.
class Leaf : public UIWidget, public UIDrawHandler {
public:
  Leaf() {
    MakeDrawable();
    drawable->handler = this;
    Resize(V2(3, 3), true)->SetVisible(true, true)->SetGreed(V2(0, 0));
  }
  void Draw(UIWidget*, UIState&, const UIDrawInfo&) override { ++paintings; }
  static inline long paintings = 0;
};

// A tree of `leaves` drawing widgets in groups of ten, the levels
// alternating rows, columns and stacks; returns the number of widgets.
long Build(UIWidget* into, long leaves, int level) {
  if (leaves <= 10) {
    for (long i = 0; i < leaves; ++i) into->Add(new Leaf());
    return leaves;
  }
  long count = 0;
  const UILayout layouts[] = {UILayoutHorizontal, UILayoutVertical, UILayoutStack};
  for (int i = 0; i < 10; ++i) {
    UIWidget* group = CreateUIWidget()->SetLayout(layouts[level % 3])->SetClips(level % 2 == 0);
    group->SetVisible(true, true)->SetSpacing(1);
    count += 1 + Build(group, leaves / 10, level + 1);
    into->Add(group);
  }
  return count;
}

struct Result {
  long widgets;
  double updateMs, drawMs;
  long paintings;
  long updateAllocations, drawAllocations;
  long buildAllocations; // building the tree: shows that the count works
};

Result Measure(long leaves, bool occluded, int frames) {
  VexTest::UIScenario s;
  s.host.windowSize = V2(4000, 4000);
  s.host.frameTime = 1.0f / 60;
  allocations = 0;
  counting = true;
  Result r{Build(s.root.Get(), leaves, 0), 0, 0, 0, 0, 0, 0};
  counting = false;
  r.buildAllocations = allocations;
  if (occluded) {
    Leaf* cover = new Leaf();
    cover->Resize(V2(4000, 4000), true)->SetZ(1)->MakeOccluder(true);
    s.root->Add(cover);
  }
  const auto frame = [&](bool measure) {
    s.root->base->maxSize = s.host.windowSize;
    s.state.BeginFrame();
    counting = measure;
    const auto start = std::chrono::steady_clock::now();
    s.root->Update(s.state);
    const auto middle = std::chrono::steady_clock::now();
    const long afterUpdate = allocations;
    s.root->Draw(s.state, false);
    const auto end = std::chrono::steady_clock::now();
    counting = false;
    if (measure) {
      r.updateMs += std::chrono::duration<double, std::milli>(middle - start).count();
      r.drawMs += std::chrono::duration<double, std::milli>(end - middle).count();
      r.drawAllocations += allocations - afterUpdate;
    }
    s.state.EndFrame();
    s.host.pushed.clear();
  };
  for (int i = 0; i < 10; ++i) frame(false); // settle the layout and the occluders
  allocations = 0;
  Leaf::paintings = 0;
  for (int i = 0; i < frames; ++i) frame(true);
  r.updateAllocations = allocations - r.drawAllocations;
  r.updateMs /= frames;
  r.drawMs /= frames;
  r.paintings = Leaf::paintings / frames;
  return r;
}

} // namespace

int main() {
  std::printf("| tree | widgets | update ms | draw ms | update ns/widget | draw ns/widget | paintings/frame "
              "| allocations/frame (update, draw) | allocations building it |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|\n");
  std::vector<Result> results;
  const struct {
    const char* what;
    long leaves;
    bool occluded;
    int frames;
  } runs[] = {{"100 leaves", 100, false, 2000},
              {"1,000 leaves", 1000, false, 400},
              {"10,000 leaves", 10000, false, 40},
              {"1,000 leaves behind an occluder", 1000, true, 400}};
  for (const auto& run : runs) {
    const Result r = Measure(run.leaves, run.occluded, run.frames);
    results.push_back(r);
    std::printf("| %s | %ld | %.3f | %.3f | %.1f | %.1f | %ld | %ld, %ld | %ld |\n", run.what, r.widgets, r.updateMs,
                r.drawMs, r.updateMs * 1e6 / r.widgets, r.drawMs * 1e6 / r.widgets, r.paintings, r.updateAllocations,
                r.drawAllocations, r.buildAllocations);
  }
  const double perWidget1k = (results[1].updateMs + results[1].drawMs) / results[1].widgets;
  const double perWidget10k = (results[2].updateMs + results[2].drawMs) / results[2].widgets;
  const double growth = perWidget10k / perWidget1k - 1;
  std::printf("\nTargets: time per widget within 20%% from 1,000 to 10,000 widgets: %+.0f%% (%s); no allocation in "
              "a steady-state update: %s; behind the occluder only its own painting: %s; both passes over 1,000 "
              "widgets under 1 ms: %.3f ms (%s).\n",
              growth * 100, growth <= 0.2 ? "met" : "missed",
              results[1].updateAllocations == 0 && results[2].updateAllocations == 0 ? "met" : "missed",
              results[3].paintings == 1 ? "met" : "missed", results[1].updateMs + results[1].drawMs,
              results[1].updateMs + results[1].drawMs < 1 ? "met" : "missed");
#ifdef VEX_UI_BENCH_WINDOW
  const char* display = std::getenv("DISPLAY");
  if (display && std::strlen(display) > 0) {
    RunWidgetLibraryRows();
    RunScreenRows();
  }
#endif
  return 0;
}
