// The interface's screens in a real window (run under a display with the
// engine's resources.bin in the working folder, as bench/ui/run does), each
// beside the same screen headless:
//   - the settings window over the user configuration's built-in entries,
//     every one with its editor, showing its first page ("Graphics") and its
//     largest ("Controls", 28 entries);
//   - the profiling report's panel of 300 locations in the left area of an
//     active screen frame.
// The window's frame is the UI manager's (update pass, draw pass, cursor),
// ended with glFinish so that the GPU's time is counted; the headless frame
// is the update pass over a second copy of the same screen under a
// recording host (layout, focus, the editors' own updates), which needs no
// renderer. Frames are 1/60 s long for the animations.

#include "ScreensBench.h"

#include "support/UIScenario.h"

#include <Module/SoundEngine.h>
#include <UI/ProfilerPanel.h>
#include <UI/UIHost.h>
#include <Vex/GL.h>
#include <Vex/ProfilerReport.h>
#include <Vex/Renderer.h>
#include <Vex/UI/Config.h>
#include <Vex/UI/UIManager.h>
#include <Vex/UI/UIMultiLayout.h>
#include <Vex/UI/Widgets.h>
#include <Vex/Window.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using Vex::V2;

namespace {

const V2 kWindow(1024, 768);
const int kSettle = 90; // frames for the fades to end
const int kMeasured = 60;
const int kMeasuredHeadless = 600; // a tenth of a millisecond each: more of them

// The window's host: 1/60 s frames, the window's size, the renderer's
// scissor rectangles.
class WindowHost : public UIHost {
public:
  float GetFrameTime() override { return 1.0f / 60; }
  V2 GetWindowSize() override { return kWindow; }
  void PushScissor(const V2& position, const V2& size) override {
    Vex::GetRenderer()->PushScissorOn(position, size);
  }
  void PopScissor() override { Vex::GetRenderer()->PopScissor(); }
};

double MillisecondsEach(int count, const std::function<void()>& f) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < count; ++i) f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / count;
}

unsigned CountWidgets(UIWidget* widget) {
  unsigned n = 1;
  for (unsigned i = 0; i < widget->GetChildren(); ++i) n += CountWidgets(widget->GetChild(i));
  return n;
}

// Chooses the settings window's tab (its index in the tab row).
void ChooseTab(UIWidget* settings, unsigned tab) {
  if (tab > 0) settings->GetChild(1)->GetChild(0)->GetChild(tab)->SetToggled(true);
}

struct Screen {
  const char* what;
  std::function<UIWidget*()> make; // a new copy of the screen
  unsigned tab;                    // for the settings window
  bool report;                     // shown through the report hook
};

void Row(Vex::Renderer& renderer, const Screen& screen, const Vex::ProfilerReport& report) {
  // In the window, through the manager.
  WindowHost host;
  SetUIHost(&host);
  double window = 0;
  unsigned widgets = 0;
  {
    std::unique_ptr<UIManager> manager(UIManager::Create());
    UIWidget* shown = nullptr;
    if (screen.report) {
      UIMultiLayout* frame = CreateUIMultiLayout()->Push();
      manager->Add(frame->GetRoot());
      ShowProfilerReport(report);
      shown = frame->GetRoot();
    } else {
      shown = screen.make();
      manager->Add(shown);
    }
    const auto frame = [&] {
      renderer.Clear(Vex::V4(0, 0, 0, 1));
      manager->Update(0);
      glFinish();
    };
    for (int i = 0; i < kSettle; ++i) {
      if (i == 2) ChooseTab(shown, screen.tab);
      frame();
    }
    widgets = CountWidgets(shown);
    window = MillisecondsEach(kMeasured, frame);
  }
  SetUIHost(nullptr);
  // Headless: the update pass under a recording host.
  double headless = 0;
  {
    VexTest::RecordingHost recording;
    recording.windowSize = kWindow;
    UIState state;
    Vex::AutoPtr<UIWidget> root(CreateUIWidget()->SetLayout(UILayoutStack)->SetVisible(true, true));
    UIWidget* shown = screen.report ? CreateUIProfilerReport(report) : screen.make();
    root->Add(shown, V2(0, 0));
    const auto frame = [&] {
      state.BeginFrame();
      root->base->maxSize = kWindow;
      root->Update(state);
      state.EndFrame();
      recording.pushed.clear();
    };
    for (int i = 0; i < kSettle; ++i) {
      if (i == 2 && !screen.report) ChooseTab(shown, screen.tab);
      frame();
    }
    headless = MillisecondsEach(kMeasuredHeadless, frame);
  }
  std::printf("| %s | %u | %.3f | %.0f | %.3f | under 16.7 ms (%s) |\n", screen.what, widgets, window, 1000 / window,
              headless, window < 1000.0 / 60 ? "met" : "missed");
}

} // namespace

void RunScreenRows() {
  Vex::Window window;
  window.Create(static_cast<unsigned>(kWindow.x), static_cast<unsigned>(kWindow.y), "vex-ui-bench-screens", true,
                false);
  Vex::Renderer renderer;
  renderer.PushActive(); // over the widget library rows' renderer, which stays on the stack
  window.viewport.LoadMatrix();
  Vex::AutoPtr<SoundEngine> sound(CreateSoundEngine(false)); // the tabs click

  std::vector<std::string> locations;
  for (int i = 0; i < 300; ++i) locations.push_back("Main Loop -> Section " + std::to_string(i));
  std::map<const char*, Vex::uint> samples;
  Vex::uint count = 0;
  for (int i = 0; i < 300; ++i) {
    samples[locations[i].c_str()] = static_cast<Vex::uint>(1000 - 3 * i);
    count += static_cast<Vex::uint>(1000 - 3 * i);
  }
  const Vex::ProfilerReport report(samples, count, 600, 10);

  std::printf("\n| screen (1024 x 768 window, UI manager's frame) | widgets | frame ms | frames/s | headless update "
              "pass ms | target |\n|---|---|---|---|---|---|\n");
  const Screen screens[] = {
      {"settings window, first page (Graphics)", [] { return GetConfig()->CreateWidget(); }, 0, false},
      {"settings window, largest page (Controls)", [] { return GetConfig()->CreateWidget(); }, 2, false},
      {"profiling report, 300 locations", nullptr, 0, true},
  };
  for (const Screen& screen : screens) Row(renderer, screen, report);
  renderer.SetShaderFF()->PopActive();
}
