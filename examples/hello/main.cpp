// The smallest complete program on the engine: a window with its renderer,
// the silent sound engine and the UI manager as modules, and a screen frame
// holding a greeting from the program's own resources, a button that counts
// its clicks and a slider bound to a setting of the user configuration
// (kept in "config.bin" of the user-data folder between runs), which lights
// the background.
//
//   vex-hello                                          runs until the window closes or Escape
//   vex-hello --screenshot hello.png --frames 30 [--size 640x400]
//                                                      pictures the 30th frame and ends

#include "../common/ScreenshotMode.h"

#include <Vex/Array.h>
#include <Vex/AutoPtr.h>
#include <Vex/Keyboard.h>
#include <Vex/Location.h>
#include <Vex/Module/SoundEngine.h>
#include <Vex/ModuleManager.h>
#include <Vex/Program.h>
#include <Vex/Renderer.h>
#include <Vex/UI/Config.h>
#include <Vex/UI/UIManager.h>
#include <Vex/UI/UIMultiLayout.h>
#include <Vex/UI/Widgets.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

const char kUsage[] = "usage: vex-hello [--screenshot FILE.png --frames N [--size WxH]]";

// A text file among the resources, or the fallback when there is none.
std::string ResourceText(const std::string& name, const std::string& fallback) {
  const Vex::LocationResource location(name);
  if (!location.Exists()) return fallback;
  Vex::AutoPtr<Vex::Array<Vex::uchar>> bytes(location.Read());
  if (!bytes) return fallback;
  return std::string(reinterpret_cast<const char*>(bytes->data), bytes->size);
}

class Hello : public Vex::Program {
public:
  explicit Hello(VexExamples::ScreenshotMode& screenshot) : screenshot(screenshot) {
    title = "Hello, Vex";
    width = 640;
    height = 400;
  }

  // The interface goes before the renderer it draws with.
  ~Hello() override { Vex::GetModuleManager()->UnloadAll(); }

  void OnInitialize() override {
    renderer.reset(new Vex::Renderer());
    // The toolkit clicks through the sound engine: the silent one here.
    Vex::GetModuleManager()->Add(CreateSoundEngine(false));
    UIManager* ui = UIManager::Create();
    Vex::GetModuleManager()->Add(ui);

    // A setting of the user configuration, declared with its range and
    // default the first time; the slider edits the entry in place.
    GetConfig()->AddFloat("Brightness", "Hello", 0, 1, 0.25f);
    brightness = GetConfig()->GetFloat("Brightness", "Hello");
    ConfigEntryFloat* setting = dynamic_cast<ConfigEntryFloat*>(GetConfig()->Find("Brightness", "Hello"));

    UIMultiLayout* frame = CreateUIMultiLayout()->Push();
    ui->Add(frame->GetRoot());
    frame->GetTop()->Add(
        CreateUILabel(ResourceText("hello/greeting.txt", "Hello"), 1.5f, true)->SetMargin(Vex::V2(16, 12)));

    UIWidget* panel = CreateUIPanel()->SetLayout(UILayoutVertical)->SetGreed(Vex::V2(0, 0))->Center();
    panel->Add(CreateUILabel(Generic<std::string>(this, &Hello::ClicksText), 1, true));
    panel->Add(CreateUIButton("Click me", Generic<void, UIMouseEvent>(this, &Hello::Clicked)));
    panel->Add(CreateUILabel(Generic<std::string>(this, &Hello::BrightnessText), 1, true));
    panel->Add(CreateUISlider(setting->minimum, setting->maximum, &setting->value)->Resize(Vex::V2(240, 20), false));
    frame->GetCenter()->Add(panel);
  }

  void OnUpdate() override {
    screenshot.BeginFrame(*this);
    const float light = brightness();
    renderer->Clear(Vex::V4(0.05f + 0.3f * light, 0.08f + 0.35f * light, 0.12f + 0.5f * light, 1));
    // The modules: the UI manager runs the widgets' frame and draws them.
    Vex::GetModuleManager()->Update(0);
    if (Vex::Keyboard::Get()->IsPressed(Vex::Key::Escape)) quit = true;
    screenshot.EndFrame(*this);
  }

  // The counter's text, as its label shows it.
  std::string ClicksText() {
    return clicks == 0 ? "Not clicked yet" : "Clicked " + std::to_string(clicks) + (clicks == 1 ? " time" : " times");
  }

private:
  VexExamples::ScreenshotMode& screenshot;
  int clicks = 0;
  std::unique_ptr<Vex::Renderer> renderer;
  Generic<float> brightness;

  void Clicked(UIMouseEvent) { ++clicks; }
  std::string BrightnessText() {
    char text[32];
    std::snprintf(text, sizeof text, "Brightness %.2f", brightness());
    return text;
  }
};

} // namespace

int main(int argc, char** argv) {
  VexExamples::ScreenshotMode screenshot;
  if (const int status = screenshot.Parse(argc, argv, kUsage)) return status;
  Hello hello(screenshot);
  if (screenshot.HasSize()) {
    hello.width = screenshot.Width();
    hello.height = screenshot.Height();
  }
  hello.Start();
  std::printf("vex-hello: %s\n", hello.ClicksText().c_str());
  return screenshot.ExitStatus();
}
