#include "GraphicsSupport.h"
#include "WindowIcon.h"

#include "support/KillableChild.h"
#include "support/TempDir.h"

#include <Vex/Assert.h>
#include <Vex/GL.h>
#include <Vex/Shader.h>
#include <Vex/Window.h>

#include <SFML/Graphics/Image.hpp>

#include <chrono>
#include <memory>
#include <thread>

using namespace Vex;
using namespace VexTest;

namespace {

// --- Events and sizes, without a display

TEST(WindowEvents, WheelAmountsBecomeNotches) {
  const std::pair<int, float> cases[] = {{240, 2.0f}, {-60, -0.5f}, {120, 1.0f}, {-120, -1.0f}, {0, 0.0f}, {30, 0.25f}};
  for (const auto& c : cases) EXPECT_EQ(WheelDeltaFromRaw(c.first), c.second) << c.first;
}

TEST(WindowEvents, TheMainLoopSeesCloseResizeFocusKeysAndTheVerticalWheelOnly) {
  auto event = [](sf::Event::EventType type) {
    sf::Event e;
    e.type = type;
    return e;
  };
  WindowEvent out;

  sf::Event resized = event(sf::Event::Resized);
  resized.size.width = 640;
  resized.size.height = 480;
  ASSERT_TRUE(Window::Translate(resized, out));
  EXPECT_EQ(out.type, WindowEvent::Resized);
  EXPECT_EQ(out.width, 640u);
  EXPECT_EQ(out.height, 480u);

  // Each modifier flag on its own, and none.
  for (int held = 0; held < 5; ++held) {
    sf::Event key = event(sf::Event::KeyPressed);
    key.key.code = held == 0 ? sf::Keyboard::A : sf::Keyboard::F5;
    key.key.alt = held == 1;
    key.key.control = held == 2;
    key.key.shift = held == 3;
    key.key.system = held == 4;
    ASSERT_TRUE(Window::Translate(key, out));
    EXPECT_EQ(out.type, WindowEvent::KeyPressed);
    EXPECT_EQ(out.key, key.key.code);
    EXPECT_EQ(out.alt, held == 1) << held;
    EXPECT_EQ(out.control, held == 2) << held;
    EXPECT_EQ(out.shift, held == 3) << held;
    EXPECT_EQ(out.system, held == 4) << held;
  }

  // One notch arrives as both wheel events: the vertical scroll alone counts.
  const std::pair<float, float> wheels[] = {{1.0f, 1.0f}, {-2.0f, -2.0f}, {0.5f, 0.5f}};
  for (const auto& wheel : wheels) {
    sf::Event scrolled = event(sf::Event::MouseWheelScrolled);
    scrolled.mouseWheelScroll.wheel = sf::Mouse::VerticalWheel;
    scrolled.mouseWheelScroll.delta = wheel.first;
    ASSERT_TRUE(Window::Translate(scrolled, out));
    EXPECT_EQ(out.type, WindowEvent::MouseWheel);
    EXPECT_EQ(out.wheelDelta, wheel.second);
  }
  sf::Event horizontal = event(sf::Event::MouseWheelScrolled);
  horizontal.mouseWheelScroll.wheel = sf::Mouse::HorizontalWheel;
  horizontal.mouseWheelScroll.delta = 1;
  EXPECT_FALSE(Window::Translate(horizontal, out));
  sf::Event moved = event(sf::Event::MouseWheelMoved);
  moved.mouseWheel.delta = 1;
  EXPECT_FALSE(Window::Translate(moved, out));

  const std::pair<sf::Event::EventType, WindowEvent::Type> kept[] = {{sf::Event::Closed, WindowEvent::Closed},
                                                                     {sf::Event::LostFocus, WindowEvent::LostFocus},
                                                                     {sf::Event::GainedFocus, WindowEvent::GainedFocus}};
  for (const auto& c : kept) {
    ASSERT_TRUE(Window::Translate(event(c.first), out)) << c.first;
    EXPECT_EQ(out.type, c.second);
  }
  for (sf::Event::EventType dropped : {sf::Event::KeyReleased, sf::Event::TextEntered, sf::Event::MouseMoved,
                                       sf::Event::MouseButtonPressed, sf::Event::MouseEntered})
    EXPECT_FALSE(Window::Translate(event(dropped), out)) << dropped;
}

// A window whose client area the window system reports as it likes (a
// minimised window has none; Xvfb cannot minimise).
class SizedWindow : public Window {
public:
  explicit SizedWindow(sf::Vector2u size) : size(size) {}
  sf::Vector2u getSize() const override { return size; }
  sf::Vector2u size;
};

TEST(Window, ReportsASizeOfAtLeastOne) {
  const struct {
    sf::Vector2u size;
    int width, height;
    float aspect;
  } cases[] = {{{0, 0}, 1, 1, 1.0f}, {{800, 0}, 800, 1, 800.0f}, {{0, 640}, 1, 640, 1.0f / 640}, {{800, 640}, 800, 640, 1.25f}};
  for (const auto& c : cases) {
    SizedWindow window(c.size);
    EXPECT_EQ(window.GetWidth(), c.width);
    EXPECT_EQ(window.GetHeight(), c.height);
    EXPECT_FLOAT_EQ(window.GetAspect(), c.aspect);
  }
}

TEST(Window, TheFirstWindowIsTheGlobalOne) {
  Window* const before = GetWindow();
  {
    Window window;
    EXPECT_EQ(GetWindow(), before ? before : &window);
    EXPECT_TRUE(window.viewport.isWindow);
    {
      Window second;
      EXPECT_EQ(GetWindow(), before ? before : &window);
    }
    EXPECT_EQ(GetWindow(), before ? before : &window);
  }
  EXPECT_EQ(GetWindow(), before);
}

// --- A real window

class WindowTest : public GraphicsTest {
protected:
  static GLint Integer(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
  }
};

TEST_F(WindowTest, CreateOpensTheWindowAtItsSizeWithItsViewportAndADepthBuffer) {
  TheWindow().viewport.position = V2(5, 6);
  TheWindow().viewport.size = V2(7, 8);
  TheWindow().Create(800, 640, "a decorated window", true, false);
  ASSERT_TRUE(TheWindow().isOpen());
  EXPECT_EQ(TheWindow().getSize(), sf::Vector2u(800, 640));
  EXPECT_EQ(TheWindow().GetWidth(), 800);
  EXPECT_EQ(TheWindow().GetHeight(), 640);
  EXPECT_FLOAT_EQ(TheWindow().GetAspect(), 1.25f);
  EXPECT_EQ(TheWindow().viewport.position, V2(0, 0));
  EXPECT_EQ(TheWindow().viewport.size, V2(800, 640));
  EXPECT_GE(Integer(GL_DEPTH_BITS), 24);
  EXPECT_EQ(Integer(GL_STENCIL_BITS), 0);
  EXPECT_EQ(TheWindow().getSettings().antialiasingLevel, 0u);
  EXPECT_GE(TheWindow().getSettings().majorVersion, 3u);
  EXPECT_EQ(GetWindow(), &TheWindow());
}

TEST_F(WindowTest, ADecoratedWindowHasATitleBarResizeFrameAndCloseBoxAndABareOneNone) {
  // What the window asks of the window manager (_MOTIF_WM_HINTS: flags,
  // functions, decorations, ...); Xvfb itself draws no frame.
  const unsigned long kResize = 2, kClose = 32;        // functions
  const unsigned long kResizeFrame = 4, kTitleBar = 8; // decorations
  for (bool decorated : {false, true}) {
    TheWindow().Create(320, 240, "decorations", decorated, false);
    const std::vector<unsigned long> hints = WindowProperty(TheWindow().getSystemHandle(), "_MOTIF_WM_HINTS");
    ASSERT_GE(hints.size(), 3u) << decorated;
    const unsigned long functions = hints[1], decorations = hints[2];
    if (decorated) {
      EXPECT_EQ(functions & (kResize | kClose), kResize | kClose);
      EXPECT_EQ(decorations & (kResizeFrame | kTitleBar), kResizeFrame | kTitleBar);
    } else {
      EXPECT_EQ(functions, 0u);
      EXPECT_EQ(decorations, 0u);
    }
  }
}

TEST_F(WindowTest, TheDepthBufferKeepsANearQuadInFrontOfAFarOneDrawnAfterIt) {
  TheRenderer().SetZBuffer(true, true);
  TheRenderer().SetColor(V3(1, 0, 0), 1)->DrawQuad(V2(10, 10), V2(60, 60), -0.5f);
  TheRenderer().SetColor(V3(0, 0, 1), 1)->DrawQuad(V2(30, 30), V2(90, 90), 0.5f);
  EXPECT_EQ(Pixel(40, 40), kRed);
  EXPECT_EQ(Pixel(80, 80), kBlue);
  EXPECT_EQ(Pixel(20, 20), kRed);
}

TEST_F(WindowTest, FullScreenWinsOverDecorationAndReCreatingStartsTheContextOver) {
  const sf::VideoMode screen = sf::VideoMode::getDesktopMode();
  std::unique_ptr<Shader> shader(CreateShader());
  ASSERT_TRUE(shader->CreateFromSource("in vec3 vertex_position; void main() { gl_Position = vec4(vertex_position, 1.0); }",
                                       "out vec4 fragment_color0; void main() { fragment_color0 = vec4(1.0); }"));
  for (bool decorated : {false, true}) {
    shader->Bind();
    glDisable(GL_CULL_FACE);
    TheWindow().Create(640, 480, "full screen", decorated, true);
    ASSERT_TRUE(TheWindow().isOpen());
    // Under Xvfb a full-screen window takes the screen's one mode.
    EXPECT_EQ(TheWindow().getSize(), sf::Vector2u(screen.width, screen.height)) << decorated;
    EXPECT_EQ(TheWindow().viewport.size, V2(640, 480));
    // A new context: the renderer's caches and OpenGL start over together.
    EXPECT_EQ(Shader::GetCurrentProgram().Get(), 0u);
    EXPECT_EQ(Integer(GL_CURRENT_PROGRAM), 0);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  }

  auto title = [] {
    return RunChild({"/bin/sh", "-c", "xdotool getwindowname " + std::to_string(TheWindow().getSystemHandle())}).out;
  };
  TheWindow().Create(800, 640, "windowed", true, false);
  EXPECT_EQ(title(), "windowed\n");
  TheWindow().viewport.size = V2(123, 45);
  EXPECT_EQ(TheWindow().SetFullscreen(), &TheWindow());
  EXPECT_EQ(TheWindow().getSize(), sf::Vector2u(screen.width, screen.height));
  EXPECT_EQ(TheWindow().viewport.size, V2(123, 45));
  EXPECT_EQ(title(), "\n");
  // Objects made before live on, and drawing goes on.
  shader->Bind();
  TheRenderer().SetCullMode(CullMode::None)->DrawQuad(V2(-1, -1), V2(1, 1), 0);
  EXPECT_EQ(Pixel(10, 10), kWhite);
}

TEST_F(WindowTest, SetIconTakesAnImageFileAndLeavesTheIconForOneThatDoesNotLoad) {
  TempDir folder;
  sf::Image image;
  image.create(3, 2, sf::Color(255, 0, 0));
  image.setPixel(2, 1, sf::Color(0, 0, 255));
  ASSERT_TRUE(image.saveToFile(folder / "icon.png"));

  EXPECT_EQ(TheWindow().SetIcon(folder / "icon.png"), &TheWindow());
  std::vector<unsigned long> icon = WindowIcon(TheWindow().getSystemHandle());
  ASSERT_EQ(icon.size(), 2u + 6u);
  EXPECT_EQ(icon[0], 3u);
  EXPECT_EQ(icon[1], 2u);
  EXPECT_EQ(icon[2] & 0xFFFFFFu, 0xFF0000u); // ARGB, first row first
  EXPECT_EQ(icon[7] & 0xFFFFFFu, 0x0000FFu);

  WriteFile(folder / "broken.png", "not an image");
  for (const std::string& path : {folder / "missing.png", folder / "broken.png"}) {
    EXPECT_EQ(TheWindow().SetIcon(path), &TheWindow());
    EXPECT_TRUE(TheWindow().isOpen());
    EXPECT_EQ(WindowIcon(TheWindow().getSystemHandle()), icon) << path;
  }
}

TEST_F(WindowTest, TheGlobalWindowClosesForACriticalMessageOrABrokenInvariant) {
  CloseApplicationWindow();
  EXPECT_FALSE(TheWindow().isOpen());
  // Reopened for the tests after this one.
  TheWindow().Create(kWindowWidth, kWindowHeight, "reopened", true, false);

  // Destroyed, a window leaves nothing behind for the failure paths to call.
  SandboxHome home;
  const ChildResult run = RunGraphicsProbe({"critical-after-window"}, home);
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_TRUE(HasLine(run.out, "[CRITICAL] after the window")) << run.out;
}

TEST_F(WindowTest, ObjectsThatLiveUntilTheProcessEndsReleaseNothingAfterTheWindowClosed) {
  const std::pair<const char*, int> cases[] = {{"critical", 1}, {"assert", 3}, {"exit", 0}};
  for (const auto& c : cases) {
    SandboxHome home;
    const ChildResult run = RunGraphicsProbe({"static-objects", c.first}, home);
    EXPECT_EQ(run.status, c.second) << c.first << "\n" << run.out << run.err;
    EXPECT_EQ(run.signal, 0) << c.first;
    EXPECT_TRUE(HasLine(run.out, "shader and mesh ready")) << run.out;
    EXPECT_EQ(run.out.find("OpenGL called after the window closed"), std::string::npos) << c.first << "\n" << run.out;
  }
}

// Runs a command and gives its standard output.
std::string Shell(const std::string& command) {
  return RunChild({"/bin/sh", "-c", command}).out;
}

// The ids of the windows whose title is exactly `title`. (xdotool's own
// search misses the UTF-8 titles of SDL's boxes.)
std::vector<std::string> WindowsTitled(const std::string& title) {
  std::vector<std::string> found;
  for (const std::string& id : TextLines(Shell("xdotool search --class '' 2>/dev/null")))
    if (Shell("xdotool getwindowname " + id + " 2>/dev/null") == title + "\n") found.push_back(id);
  return found;
}

TEST_F(WindowTest, AWheelNotchUpArrivesOnceAsOneNotch) {
  const std::string id = std::to_string(TheWindow().getSystemHandle());
  WindowEvent event;
  while (TheWindow().PollEvent(event)) {
  }
  // Another test's window may be over this one: raise it, point at it and
  // turn the wheel until something arrives.
  std::vector<WindowEvent> wheels;
  bool arrived = false;
  for (int attempt = 0; attempt < 20 && !arrived; ++attempt) {
    Shell("xdotool windowraise " + id + "; xdotool mousemove --sync --window " + id + " 100 100; xdotool click 4");
    for (int i = 0; i < 20 && !arrived; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      while (TheWindow().PollEvent(event)) {
        if (event.type != WindowEvent::MouseWheel) continue;
        wheels.push_back(event);
        arrived = true;
      }
    }
  }
  ASSERT_TRUE(arrived) << "no wheel event reached the window";
  // Give a second report of the same notch the time to arrive.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  while (TheWindow().PollEvent(event))
    if (event.type == WindowEvent::MouseWheel) wheels.push_back(event);
  ASSERT_EQ(wheels.size(), 1u);
  EXPECT_EQ(wheels[0].wheelDelta, 1.0f);
}

TEST_F(WindowTest, ACriticalMessageClosesTheWindowBeforeItsBoxAppears) {
  const std::string title = "vex-probe-box-" + std::to_string(static_cast<long>(getpid()));
  SandboxHome home;
  KillableChild probe({HelperPath("graphics_probe"), "critical-box", title}, DisplayOptions(home));
  ASSERT_TRUE(probe.Started());

  std::vector<std::string> boxes;
  for (int i = 0; i < 300 && boxes.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    boxes = WindowsTitled("ERROR");
  }
  ASSERT_EQ(boxes.size(), 1u) << "no box appeared";
  // The box is up and the probe's window is gone.
  EXPECT_TRUE(WindowsTitled(title).empty());
  // Keys go to the focused window, or to the one under the pointer while
  // nothing holds the focus. Another test's window may open over the box or
  // take the focus: raise the box, point at it, give it the focus and press
  // its button until it goes. (--sync waits for the pointer to move, so it
  // first leaves the box; each round is bounded in time.)
  // (The box is looked up by its id: a search of all windows can come back
  // empty while another test's window closes.)
  const auto boxIsUp = [&boxes]() { return !Shell("xdotool getwindowname " + boxes[0] + " 2>/dev/null").empty(); };
  for (int i = 0; i < 50 && boxIsUp(); ++i) {
    Shell("timeout 10 sh -c 'xdotool windowraise " + boxes[0] + "; xdotool mousemove 0 0; xdotool mousemove --sync --window " +
          boxes[0] + " 20 20; xdotool windowfocus " + boxes[0] + "; xdotool key Return'");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  const ChildResult run = probe.Wait();
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_TRUE(HasLine(run.out, "window open")) << run.out;
  EXPECT_TRUE(HasLine(run.out, "[CRITICAL] The probe gives up")) << run.out;
}

} // namespace
