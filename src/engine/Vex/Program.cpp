/*
 * Runs an application: the constructor registers the active program, Start opens the window and
 * repeats input, events, update and display, and the destructor unloads the modules. Each stage of
 * a frame has its own scope, whose Section object marks it for the profiler. ProcessEvents steers
 * the loop by closing the window or changing hasFocus, which gates the input and the frame time.
 */
#include <Vex/Program.h>

#include <Vex/Assert.h>
#include <Vex/AutoPtr.h>
#include <Vex/InputSource.h>
#include <Vex/Joystick.h>
#include <Vex/KeyCodes.h>
#include <Vex/Keyboard.h>
#include <Vex/ModuleManager.h>
#include <Vex/Mouse.h>
#include <Vex/OS.h>
#include <Vex/Profiler.h>
#include <Vex/Rand.h>
#include <Vex/Texture.h>
#include <Vex/Timer.h>

#include <algorithm>
#include <ctime>
#include <vector>

namespace {
Vex::Program* gActiveProgram = nullptr;
} // namespace

Vex::Program* GetProgram() {
  VEX_ASSERT(gActiveProgram, "src/engine/Vex/Program", 23);
  return gActiveProgram;
}

namespace Vex {
namespace {

// Opens a profiler section for the life of the object.
class Section {
public:
  explicit Section(const char* name) { GetProfiler()->BeginSection(name); }
  ~Section() { GetProfiler()->EndSection(); }

private:
  // A copy would end the same section twice and unbalance the profiler's stack.
  Section(const Section&) = delete;
  Section& operator=(const Section&) = delete;
};

} // namespace

Program* GetActiveProgram() { return gActiveProgram; }

Program::Program()
    : title("~ Veldra Engine Application ~"), width(800), height(640), frameTime(1.0f / 60.0f), confineMouse(false),
      quit(false), decorated(true), hasFocus(true) {
  // A later program does not replace the first, nor does it take over when the first is destroyed.
  if (!gActiveProgram) gActiveProgram = this;
  SeedRand(static_cast<uint>(std::time(nullptr)));
  OS::ConfigureSignalHandlers();
}

Program::~Program() {
  if (gActiveProgram == this) gActiveProgram = nullptr;
  // Done in the destructor body, so the window member still exists while the modules unload.
  GetModuleManager()->UnloadAll();
}

void Program::FitView(int w, int h) {
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  window.setView(sf::View(sf::FloatRect(0, 0, fw, fh)));
  window.viewport.size = V2(fw, fh);
  window.viewport.Use();
}

void Program::SetIcon(const std::string& path) {
  AutoPtr<Texture> texture(Texture::LoadFromResource(path, true));
  const uint iconWidth = texture->width, iconHeight = texture->height;
  // X refuses an icon without pixels.
  if (iconWidth == 0 || iconHeight == 0) return;
  // Four bytes per RGBA pixel; widening first keeps the product from wrapping at 32 bits.
  std::vector<uchar> pixels(static_cast<std::size_t>(iconWidth) * iconHeight * 4);
  texture->GetData(pixels.data(), EasyGL::PixelFormat::RGBA);
  window.setIcon(iconWidth, iconHeight, pixels.data());
}

void Program::Start() {
  GetProfiler();
  window.Create(width, height, title, decorated, false);
  window.setKeyRepeatEnabled(false);
  OnInitialize();
  FitView(window.GetWidth(), window.GetHeight());
  Timer frameClock;
  // A close event handled during a frame still lets that frame's OnUpdate and Display run before
  // this test ends the loop.
  while (window.isOpen() && !quit) {
    frameClock.Reset();
    {
      Section section("Input Update");
      Mouse* mouse = Mouse::Get();
      // The mouse is updated even without focus and is told so; the keyboard and joysticks are
      // skipped.
      mouse->Update(hasFocus);
      if (hasFocus) {
        Keyboard::Get()->Update();
        for (uint i = 0; i < Joystick::GetCount(); ++i) Joystick::Get(i)->Update();
        if (confineMouse) {
          const V2 at = mouse->GetPosition();
          // In a window 800 wide, x is held between 1 and 799: 805 becomes 799 and -3 becomes 1.
          const float right = static_cast<float>(window.GetWidth() - 1);
          const float bottom = static_cast<float>(window.GetHeight() - 1);
          mouse->SetPosition(V2(std::min(std::max(at.x, 1.0f), right), std::min(std::max(at.y, 1.0f), bottom)));
        }
      }
    }
    {
      // Events follow the device updates, so a key press or wheel step delivered here reaches
      // OnUpdate without another device update in between.
      Section section("Event Processing");
      ProcessEvents();
    }
    {
      Section section("Main Loop");
      OnUpdate();
    }
    {
      Section section("Window Display / VSync");
      window.Display();
    }
    // Reads hasFocus after the events, so a frame that loses focus already counts as 0.
    frameTime = hasFocus ? frameClock.GetElapsed() : 0.0f;
  }
}

void Program::ProcessEvents() {
  InputSource* source = GetInputSource();
  WindowEvent event;
  while (source->PollEvent(window, event)) {
    switch (event.type) {
    case WindowEvent::Closed:
      window.close();
      break;
    case WindowEvent::Resized:
      // A minimised window may report a size of 0.
      FitView(std::max(static_cast<int>(event.width), 1), std::max(static_cast<int>(event.height), 1));
      break;
    case WindowEvent::LostFocus:
      hasFocus = false;
      break;
    case WindowEvent::GainedFocus:
      hasFocus = true;
      break;
    case WindowEvent::KeyPressed:
      // Events are taken in queue order, so a key queued behind a LostFocus is dropped.
      if (hasFocus) {
        const Key::Enum key = TranslateKey(event.key);
        Keyboard::Get()->OnKeyPressed(key, KeyToChar(key, event.shift));
      }
      break;
    case WindowEvent::MouseWheel:
      if (hasFocus) Mouse::Get()->SetScroll(event.wheelDelta);
      break;
    }
  }
}

} // namespace Vex
