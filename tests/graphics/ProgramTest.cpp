/*
 * Runs Program against a real X display and checks what it does from construction to the end of
 * its main loop; the key translation test alone needs no display. The first tests build programs
 * that are never started, or that set quit in OnInitialize, and then look at defaults, log lines,
 * icons and window properties. Behaviour that ends the process is left to a probe run as a child.
 * The later tests queue steps on a ScriptedProgram before Run; each step runs in a frame's
 * OnUpdate, so what one step changes is checked in a following frame. WindowInput stands between
 * the window system and the loop to inject and record events.
 */
#include "GraphicsSupport.h"
#include "RealInput.h"
#include "ScreenPixels.h"
#include "WindowIcon.h"

#include "support/ManualTime.h"
#include "support/TempDir.h"

#include <Vex/GL.h>
#include <Vex/InputSource.h>
#include <Vex/Joystick.h>
#include <Vex/KeyCodes.h>
#include <Vex/Keyboard.h>
#include <Vex/Module.h>
#include <Vex/ModuleManager.h>
#include <Vex/Mouse.h>
#include <Vex/Profiler.h>
#include <Vex/ProfilerReport.h>
#include <Vex/Program.h>
#include <Vex/ProgramLog.h>
#include <Vex/Rand.h>
#include <Vex/Renderer.h>
#include <Vex/Viewport.h>

#include <SFML/Graphics/Image.hpp>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace Vex;
using namespace VexTest;
namespace fs = std::filesystem;

namespace {

// The tests build and destroy it without calling Start, so no window opens and the empty OnUpdate
// is not reached.
class IdleProgram : public Program {
public:
  void OnUpdate() override {}
};

// --- Without a window (its context still needs a display)

class ProgramTest : public testing::Test {
protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so no test builds a Program without a
    // display.
    if (!HasDisplay()) GTEST_SKIP() << "no display";
  }
};

TEST_F(ProgramTest, StartsWithItsDefaultsAndIsActiveUntilDestroyed) {
  // GetActiveProgram answers null when there is none, while GetProgram stops the process, so the
  // checks outside the scope below must use the former. This also relies on no earlier test
  // leaving a program alive.
  EXPECT_EQ(GetActiveProgram(), nullptr);
  {
    IdleProgram program;
    EXPECT_EQ(program.title, "~ Veldra Engine Application ~");
    EXPECT_EQ(program.width, 800u);
    EXPECT_EQ(program.height, 640u);
    // The time step starts at a sixtieth of a second, not 0, before any frame has been measured.
    // The exact comparison works because both sides are the same constant.
    EXPECT_EQ(program.frameTime, 1.0f / 60.0f);
    EXPECT_FALSE(program.confineMouse);
    EXPECT_FALSE(program.quit);
    EXPECT_TRUE(program.decorated);
    EXPECT_TRUE(program.hasFocus);
    // Construction leaves the window closed; opening it is left to Start.
    EXPECT_FALSE(program.window.isOpen());
    // Until its window is open the devices read nothing from the window system.
    InputSource* platform = GetPlatformInputSource();
    EXPECT_EQ(platform->GetWindowSize().x, 1);
    EXPECT_EQ(platform->GetWindowSize().y, 1);
    EXPECT_EQ(platform->GetMousePosition().x, 0);
    EXPECT_EQ(platform->GetMousePosition().y, 0);
    EXPECT_FALSE(platform->IsKeyDown(Key::A));
    EXPECT_FALSE(platform->IsMouseButtonDown(MouseButton::Left));
    EXPECT_EQ(GetProgram(), &program);
    {
      // A second program while one is active stays inactive.
      IdleProgram second;
      EXPECT_EQ(GetProgram(), &program);
    }
    // The second program's destructor has run by now and must not have cleared the first one's
    // registration.
    EXPECT_EQ(GetProgram(), &program);
  }
  EXPECT_EQ(GetActiveProgram(), nullptr);
}

TEST_F(ProgramTest, SeedsTheGeneratorWithTheCalendarTime) {
  // The two clock readings bracket the constructor, because the second may tick over in between.
  // If before is 1000 and after is 1001, both are tried as seeds and one of them must fit.
  const uint before = static_cast<uint>(std::time(nullptr));
  IdleProgram program;
  // Drawn straight after construction, since any other draw in between would shift the sequence.
  // Three values, taken in order, make a chance match with a wrong seed much less likely than one
  // would.
  const uint drawn[] = {Rand15(), Rand15(), Rand15()};
  const uint after = static_cast<uint>(std::time(nullptr));
  bool found = false;
  for (uint seconds = before; seconds <= after && !found; ++seconds) {
    // Reseeding restarts the sequence, so the three draws that follow can be compared one by one
    // with those the constructor's seed gave.
    SeedRand(seconds);
    const uint again[] = {Rand15(), Rand15(), Rand15()};
    found = std::equal(std::begin(drawn), std::end(drawn), std::begin(again));
  }
  EXPECT_TRUE(found) << "no second from " << before << " to " << after << " gives the draws";
}

// A module that does nothing but carry a name, so that its unloading can be recognised in the log.
class CountedModule : public Module {
public:
  explicit CountedModule(const char* name_) : name(name_) {}
  void Update(uint) override {}
  const char* GetName() const override { return name; }

private:
  // Borrowed, not copied: the text must live until the module is unloaded. The string literals
  // passed below last for the whole run.
  const char* name;
};

// Compares whole entries, so a line that merely contains the text does not count. The log is
// readable without a program, which lets the test below look at it after the destructor has run.
bool HasLogLine(const std::string& line) {
  for (uint i = 0; i < ProgramLog::GetEntries(); ++i)
    if (ProgramLog::GetEntry(static_cast<int>(i)) == line) return true;
  return false;
}

TEST_F(ProgramTest, DestroyingItUnloadsEveryModuleWithItsLogLines) {
  {
    IdleProgram program;
    // The test keeps no pointer to the modules and deletes none; from here on they are in the
    // manager's hands.
    GetModuleManager()->Add(new CountedModule("First Probe Module"));
    GetModuleManager()->Add(new CountedModule("Second Probe Module"));
    GetModuleManager()->Update(0);
    // Shows that neither adding nor updating writes the line, so finding it after the scope ends
    // ties it to the program's destruction.
    EXPECT_FALSE(HasLogLine("Cleaning Up <First Probe Module>"));
  }
  EXPECT_TRUE(HasLogLine("Cleaning Up <First Probe Module>"));
  EXPECT_TRUE(HasLogLine("Cleaning Up <Second Probe Module>"));
  EXPECT_TRUE(HasLogLine("Successfully unloaded all modules."));
}

TEST_F(ProgramTest, GetProgramWithoutAnActiveProgramStopsTheProgram) {
  // There are two ways to have no active program: none was made yet, or the last one was
  // destroyed. Both must stop at the same check, which also shows that destruction clears the
  // pointer.
  const InvariantCase cases[] = {
      {"get-program", "src/engine/Vex/Program", "23", "gActiveProgram"},
      {"get-program-after-destroyed", "src/engine/Vex/Program", "23", "gActiveProgram"},
  };
  ExpectGraphicsInvariantReports(cases);
}

// Sets its icon from the resources once its window and renderer are there
// (textures need the renderer's OpenGL entry points), then ends.
class IconProgram : public Program {
public:
  // Must be filled before Start, because OnInitialize runs inside it. The names are applied in
  // order, so a later image replaces an earlier one.
  std::vector<std::string> icons;
  // Made in OnInitialize since the window is not open before Start. As a member of the derived
  // class it is destroyed before the Program base and the window in it.
  std::unique_ptr<Renderer> renderer;
  void OnInitialize() override {
    renderer.reset(new Renderer());
    for (const std::string& icon : icons) SetIcon(icon);
    quit = true;
  }
  void OnUpdate() override {}
};

TEST_F(ProgramTest, SetIconTakesAnImageAmongTheResourcesAndLeavesTheIconForOneWithoutPixels) {
  MakeGameFolderCurrent();
  fs::create_directories(GameFolder() + "/textures");
  sf::Image image;
  // All red but for two pixels in the second row. Their uneven places and different colours would
  // expose a flipped image, a mirrored row or swapped channels.
  image.create(3, 2, sf::Color(255, 0, 0));
  image.setPixel(2, 1, sf::Color(0, 0, 255));
  image.setPixel(0, 1, sf::Color(0, 255, 0, 128));
  ASSERT_TRUE(image.saveToFile(GameFolder() + "/textures/program-icon.png"));
  WriteFile(GameFolder() + "/textures/program-broken.png", "not an image");

  IconProgram program;
  // The broken image comes second on purpose: had it cleared or replaced the icon, the checks of
  // the first image would fail.
  program.icons = {"program-icon.png", "program-broken.png"};
  program.Start();
  const std::vector<unsigned long> icon = WindowIcon(program.window.getSystemHandle());
  // The data is width, height, then one value a pixel, so pixel (x, y) is at 2 + y * 3 + x. A
  // shorter result must end the test here, before the indexing below.
  ASSERT_EQ(icon.size(), 2u + 6u);
  EXPECT_EQ(icon[0], 3u);
  EXPECT_EQ(icon[1], 2u);
  // ARGB, the image's first row first.
  EXPECT_EQ(icon[2] & 0xFFFFFFFFu, 0xFFFF0000u);
  // Pixel (0, 1), at 2 + 3 + 0. Its alpha of 128 is 0x80 in the top byte. The values are unsigned
  // long, which can be wider than 32 bits, so the mask keeps just the pixel.
  EXPECT_EQ(icon[5] & 0xFFFFFFFFu, 0x8000FF00u);
  EXPECT_EQ(icon[7] & 0xFFFFFFFFu, 0xFF0000FFu);

  // One pixel is an icon too.
  sf::Image dot;
  // Three different small channels, so that any change in their order would alter the expected
  // 0xFF010203.
  dot.create(1, 1, sf::Color(1, 2, 3));
  ASSERT_TRUE(dot.saveToFile(GameFolder() + "/textures/program-dot.png"));
  // The first program is still alive, so this one is not the active program; its icon must reach
  // its own window all the same.
  IconProgram single;
  single.icons = {"program-dot.png"};
  single.Start();
  const std::vector<unsigned long> dotIcon = WindowIcon(single.window.getSystemHandle());
  ASSERT_EQ(dotIcon.size(), 3u);
  EXPECT_EQ(dotIcon[0], 1u);
  EXPECT_EQ(dotIcon[1], 1u);
  EXPECT_EQ(dotIcon[2] & 0xFFFFFFFFu, 0xFF010203u);
}

// Records what the window system shows of its window once it is open, then ends.
class WindowProbeProgram : public Program {
public:
  sf::Vector2u size;
  std::string name;
  std::vector<unsigned long> motifHints;  // flags, functions, decorations, ...
  void OnInitialize() override {
    size = window.getSize();
    // The output of xdotool keeps its final line break, which is why the expected title below has
    // one added.
    name = Xdotool("getwindowname " + std::to_string(window.getSystemHandle()));
    motifHints = WindowProperty(window.getSystemHandle(), "_MOTIF_WM_HINTS");
    quit = true;
  }
  void OnUpdate() override {}
};

TEST_F(ProgramTest, StartOpensTheWindowAtItsSizeWithItsTitleAndDecoration) {
  // Each case gives the window its size, title and decoration together; the loop compares all of
  // them with what the window system reports.
  struct Case {
    uint width, height;
    const char* title;
    bool decorated;
  };
  const Case cases[] = {{800, 640, "~ Veldra Engine Application ~", true}, {320, 200, "A bare probe window", false}};
  for (const Case& c : cases) {
    WindowProbeProgram program;
    // The first case is the defaults.
    if (c.width != program.width) {
      // Set before Start, which opens the window from these fields. The first case skips this
      // block, so it proves that the untouched defaults reach the window.
      program.width = c.width;
      program.height = c.height;
      program.title = c.title;
      program.decorated = c.decorated;
    }
    program.Start();
    EXPECT_EQ(program.size, sf::Vector2u(c.width, c.height)) << c.title;
    EXPECT_EQ(program.name, std::string(c.title) + "\n");
    // A bare window asks the window manager for no decoration at all.
    ASSERT_GE(program.motifHints.size(), 3u) << c.title;
    // Index 2 is the decorations field: 0 asks for none, anything else for some. The size check
    // above must come first, as a window without the property would give too few values.
    EXPECT_EQ(program.motifHints[2] != 0, c.decorated) << c.title;
  }
}

// A file that exists but holds no image leaves the icon as it was; a name with no resource behind
// it ends the program at the null pointer check instead.
TEST_F(ProgramTest, SetIconOfAMissingResourceStopsTheProgram) {
  const InvariantCase cases[] = {
      {"program-icon-missing", "src/engine/Vex/AutoPtr", "61", "!\"Attempt to access null autopointer\""},
  };
  ExpectGraphicsInvariantReports(cases);
}

TEST_F(ProgramTest, InstallsTheCrashSignalHandlers) {
  SandboxHome home;
  // Runs in a child because the handler ends the process, and with its own home folder so that its
  // files stay apart.
  const ChildResult run = RunGraphicsProbe({"program-segv"}, home);
  // Status 3 together with signal 0 means that the handler took the fault and exited by itself; an
  // unhandled fault would show up as a signal.
  EXPECT_EQ(run.status, 3) << run.out << run.err;
  EXPECT_EQ(run.signal, 0);
  EXPECT_TRUE(HasLine(run.out, "[Error] Access violation in segment Main Loop")) << run.out;
}

TEST(KeyCodes, WindowSystemKeysBecomeEngineKeysAndBack) {
  // Pairs written out by hand, so a table that is wrong in the same way in both directions is
  // still caught. The loop further down adds completeness, which this list alone does not prove.
  const std::pair<sf::Keyboard::Key, Key::Enum> cases[] = {
      {sf::Keyboard::A, Key::A},
      {sf::Keyboard::Z, Key::Z},
      {sf::Keyboard::Num0, Key::Num0},
      {sf::Keyboard::Num9, Key::Num9},
      {sf::Keyboard::Numpad0, Key::Numpad0},
      {sf::Keyboard::Numpad9, Key::Numpad9},
      {sf::Keyboard::F1, Key::F1},
      {sf::Keyboard::F15, Key::F15},
      {sf::Keyboard::Add, Key::Add},
      {sf::Keyboard::Backspace, Key::Backspace},
      {sf::Keyboard::Backslash, Key::Backslash},
      {sf::Keyboard::Comma, Key::Comma},
      {sf::Keyboard::Hyphen, Key::Dash},
      {sf::Keyboard::Delete, Key::Delete},
      {sf::Keyboard::Divide, Key::Divide},
      {sf::Keyboard::Down, Key::Down},
      {sf::Keyboard::End, Key::End},
      {sf::Keyboard::Equal, Key::Equal},
      {sf::Keyboard::Escape, Key::Escape},
      {sf::Keyboard::Home, Key::Home},
      {sf::Keyboard::Insert, Key::Insert},
      {sf::Keyboard::LBracket, Key::LBracket},
      {sf::Keyboard::Left, Key::Left},
      {sf::Keyboard::Menu, Key::Menu},
      {sf::Keyboard::Multiply, Key::Multiply},
      {sf::Keyboard::PageDown, Key::PageDown},
      {sf::Keyboard::PageUp, Key::PageUp},
      {sf::Keyboard::Pause, Key::Pause},
      {sf::Keyboard::Period, Key::Period},
      {sf::Keyboard::Quote, Key::Quote},
      {sf::Keyboard::RBracket, Key::RBracket},
      {sf::Keyboard::Enter, Key::Return},
      {sf::Keyboard::Right, Key::Right},
      {sf::Keyboard::Semicolon, Key::Semicolon},
      {sf::Keyboard::Slash, Key::Slash},
      {sf::Keyboard::Space, Key::Space},
      {sf::Keyboard::Subtract, Key::Subtract},
      {sf::Keyboard::Tab, Key::Tab},
      {sf::Keyboard::Tilde, Key::Tilde},
      {sf::Keyboard::Up, Key::Up},
      {sf::Keyboard::LAlt, Key::LAlt},
      {sf::Keyboard::RAlt, Key::RAlt},
      {sf::Keyboard::LControl, Key::LControl},
      {sf::Keyboard::RControl, Key::RControl},
      {sf::Keyboard::LShift, Key::LShift},
      {sf::Keyboard::RShift, Key::RShift},
      // The system keys and what the engine does not know.
      {sf::Keyboard::LSystem, Key::Unknown},
      {sf::Keyboard::RSystem, Key::Unknown},
      {sf::Keyboard::Unknown, Key::Unknown},
      {static_cast<sf::Keyboard::Key>(sf::Keyboard::KeyCount), Key::Unknown},
      {static_cast<sf::Keyboard::Key>(-20), Key::Unknown},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TranslateKey(c.first), c.second) << c.first;
    // Several system keys become Unknown, so there is no single key to translate back to and the
    // return trip is checked for known keys only.
    if (c.second != Key::Unknown) {
      EXPECT_EQ(ToSystemKey(c.second), c.first) << GetKeyName(c.second);
    }
  }
  // Every engine key but the plus key reads a key of its own, and every
  // window-system key comes back as it went.
  std::set<int> read;
  // Walks the engine's whole key range, so a key added without a system key fails here even if the
  // list above is not extended.
  for (int key = 0; key < kKeyCount; ++key) {
    const sf::Keyboard::Key code = ToSystemKey(static_cast<Key::Enum>(key));
    if (key == Key::Plus) {
      // The plus key has no system key of its own, and Unknown must not enter the set or the
      // return check below.
      EXPECT_EQ(code, sf::Keyboard::Unknown);
      continue;
    }
    ASSERT_NE(code, sf::Keyboard::Unknown) << GetKeyName(static_cast<Key::Enum>(key));
    // The insertion reports false if the code is already in the set, that is, if two engine keys
    // read the same system key.
    EXPECT_TRUE(read.insert(code).second) << GetKeyName(static_cast<Key::Enum>(key));
    EXPECT_EQ(TranslateKey(code), key);
  }
  // Numbers that are no engine key must give Unknown as well, both above the range and below it.
  for (int key : {100, 101, -1}) EXPECT_EQ(ToSystemKey(static_cast<Key::Enum>(key)), sf::Keyboard::Unknown) << key;
}

// --- Real input

class RealInputFrame : public testing::Test {
protected:
  void SetUp() override {
    // Each test of this group opens a window and sends it input, so without a display they are
    // skipped instead of failing.
    if (!HasDisplay()) GTEST_SKIP() << "no display";
  }
};

TEST_F(RealInputFrame, KeysArriveTranslatedWithTheCharactersTheyType) {
  struct Case {
    const char* keys;  // for xdotool key
    // In the order the presses arrive: for "shift+2" the modifier comes before the digit, and the
    // vectors are compared in order.
    std::vector<Key::Enum> pressed;
    const char* typed;
  };
  const Case cases[] = {
      {"shift+2", {Key::LShift, Key::Num2}, "@"},
      {"Super_L", {Key::Unknown}, ""},
      {"a", {Key::A}, "a"},
      {"shift+a", {Key::LShift, Key::A}, "A"},
      {"shift+bracketleft", {Key::LShift, Key::LBracket}, "{"},
      {"grave", {Key::Tilde}, "`"},
      {"shift+grave", {Key::LShift, Key::Tilde}, "~"},
      {"shift+0", {Key::LShift, Key::Num0}, ")"},
      {"space", {Key::Space}, " "},
      {"F5", {Key::F5}, ""},
      {"Return", {Key::Return}, ""},
      {"ctrl+BackSpace", {Key::LControl, Key::Backspace}, ""},
  };
  // Declared before the program and therefore destroyed after it, so the input source is there for
  // as long as the program may read it.
  WindowInput input;
  ScriptedProgram program;
  for (const Case& c : cases) {
    // Each case becomes two steps, one that sends the keys and one that waits for them, because
    // they arrive some frames later. Capturing c by reference works since the array outlives Run.
    program.steps.push_back(Once([&c]() { Xdotool(std::string("key ") + c.keys); }));
    program.steps.push_back(Until([&c]() {
      // The wait ends at the first frame with any press, so both keys of a combination must land
      // in that frame. An unknown key counts too: Super_L gives a list holding Unknown, not an
      // empty one.
      if (Keyboard::Get()->GetPressedKeys().empty()) return false;
      EXPECT_EQ(Keyboard::Get()->GetPressedKeys(), c.pressed) << c.keys << ": " << PressedKeyNames();
      std::string text;
      // Editing an empty string leaves just what the frame typed. Return and ctrl+BackSpace must
      // leave it empty.
      Keyboard::Get()->EditText(text);
      EXPECT_EQ(text, c.typed) << c.keys;
      return true;
    }));
  }
  EXPECT_TRUE(program.Run());
}

TEST_F(RealInputFrame, QuitInOnUpdateEndsTheLoopOnceTheFrameIsPresented) {
  ScriptedProgram program;
  int lastFrame = 0;
  // The script's last step: OnUpdate sets quit in the same call, so the red painted here is in the
  // frame that ends the loop.
  program.steps.push_back(Once([&]() {
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    lastFrame = program.frame;
  }));
  EXPECT_TRUE(program.Run());
  EXPECT_TRUE(program.quit);
  // An equal count shows that no further OnUpdate followed the one that set quit.
  EXPECT_EQ(program.frame, lastFrame);
  // Start closes nothing, and the X server shows the frame.
  ASSERT_TRUE(program.window.isOpen());
  // Read from the X server and not from OpenGL, so red here means that the last frame was really
  // presented.
  EXPECT_EQ(PresentedPixel(program.window.getSystemHandle(), 10, 10), 0xFF0000ul);
}

TEST_F(RealInputFrame, TheFrameTimeIsTheLastFrameMeasuredOnTheTimersClock) {
  ManualTime time;
  ScriptedProgram program;
  // Time passed in one frame's OnUpdate is that frame's length, read in the
  // next; a frame in which none passed lasts 0 (the clock restarts).
  const double lengths[] = {0.05, 0, 0.125, 1.5};
  for (std::size_t i = 0; i < std::size(lengths); ++i) {
    const double length = lengths[i];
    // The first step has no earlier advance to check, which -1 marks; 0 cannot serve, as it is one
    // of the lengths.
    const double before = i == 0 ? -1 : lengths[i - 1];
    // Length and before are copied because they end with the loop pass, long before Run calls the
    // step. Step 0 advances 0.05; step 1 expects 0.05 and advances 0; step 2 expects 0 and
    // advances 0.125; step 3 expects that and advances 1.5.
    program.steps.push_back(Once([&time, &program, length, before]() {
      if (before >= 0) {
        EXPECT_FLOAT_EQ(program.frameTime, static_cast<float>(before));
      }
      time.Advance(length);
    }));
  }
  // The last advance is seen one frame later, so it needs a step of its own.
  program.steps.push_back(Once([&program]() { EXPECT_FLOAT_EQ(program.frameTime, 1.5f); }));
  EXPECT_TRUE(program.Run());
}

TEST_F(RealInputFrame, EveryJoystickIsUpdatedAtTheStartOfEachFrameWithFocus) {
  WindowInput input;
  ScriptedProgram program;
  program.steps = {
      Once([&]() {
        for (uint j = 0; j < Joystick::GetCount(); ++j) {
          // Changed after this frame's update, so the live state already differs from the stored
          // one: the button counts as pressed at once, and the axis going from 0 to 50 gives a
          // delta of 0.5.
          input.joystickButtons[j][0] = true;
          input.joystickAxes[j][0] = 50;
          EXPECT_TRUE(Joystick::Get(j)->IsPressed(0)) << j;
          EXPECT_FLOAT_EQ(Joystick::Get(j)->GetAxisDelta(0), 0.5f) << j;
        }
      }),
      Once([&]() {
        for (uint j = 0; j < Joystick::GetCount(); ++j) {
          // The button is still down and the axis still at 50. Only the update at the start of
          // this frame, which stored both, can make the press and the delta vanish.
          EXPECT_FALSE(Joystick::Get(j)->IsPressed(0)) << j;
          EXPECT_FLOAT_EQ(Joystick::Get(j)->GetAxisDelta(0), 0) << j;
          input.joystickButtons[j][0] = false;
          input.joystickAxes[j][0] = 0;
        }
      }),
      Frames(1),
  };
  EXPECT_TRUE(program.Run());
}

// The drawing view, the viewport and OpenGL's viewport are all (0, 0, w, h).
void ExpectFitted(Program& program, int w, int h, const std::string& when) {
  const sf::View& view = program.window.getView();
  EXPECT_EQ(view.getSize().x, static_cast<float>(w)) << when;
  EXPECT_EQ(view.getSize().y, static_cast<float>(h)) << when;
  EXPECT_EQ(view.getCenter().x, w / 2.0f) << when;
  EXPECT_EQ(view.getCenter().y, h / 2.0f) << when;
  EXPECT_EQ(program.window.viewport.size.x, static_cast<float>(w)) << when;
  EXPECT_EQ(program.window.viewport.size.y, static_cast<float>(h)) << when;
  GLint viewport[4] = {};
  // Asks the current OpenGL context, so the function has to be called from a step while the window
  // is open.
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], w) << when;
  EXPECT_EQ(viewport[3], h) << when;
}

// Whether the main loop took an event of the type in this frame: each call
// looks at the events taken since the call before.
std::function<bool()> TookThisFrame(WindowInput& input, WindowEvent::Type type) {
  // Shared, because copying a std::function copies the lambda, and Run copies the steps: all
  // copies must advance one count. It starts at 0, so the first call looks at all events recorded
  // so far.
  auto seen = std::make_shared<std::size_t>(0);
  return [&input, type, seen]() {
    const bool took = input.Took(type, *seen);
    *seen = input.taken.size();
    return took;
  };
}

TEST_F(RealInputFrame, AResizeIsFittedBeforeOnUpdateOfItsFrame) {
  WindowInput input;
  ScriptedProgram program;
  program.steps = {
      Once([&]() { ExpectFitted(program, 800, 640, "at the start"); }),
      Once([&]() { Xdotool("windowsize " + program.WindowId() + " 500 300"); }),
      Until([&, resized = TookThisFrame(input, WindowEvent::Resized)]() {
        // The resize arrives some frames after it was requested. Checking in the very frame that
        // took the event shows that the fitting comes before OnUpdate.
        if (!resized()) return false;
        ExpectFitted(program, 500, 300, "in the frame of the resize");
        return true;
      }),
      // Minimised (as some window systems report it): a size of 0 is fitted as 1.
      Once([&]() {
        // Injected events are taken in the next frame and in this order, so the step below sees
        // the effect of both.
        input.Inject(WindowEvent::Resized, 0, 0);
        input.Inject(WindowEvent::LostFocus);
      }),
      Once([&]() {
        ExpectFitted(program, 1, 1, "minimised");
        EXPECT_FALSE(program.hasFocus);
      }),
      Once([&]() {
        // Without focus the frame time is 0, so time does not pass for the program while it is
        // minimised.
        EXPECT_EQ(program.frameTime, 0);
        input.Inject(WindowEvent::Resized, 640, 480);
        input.Inject(WindowEvent::GainedFocus);
      }),
      Once([&]() {
        ExpectFitted(program, 640, 480, "restored");
        EXPECT_TRUE(program.hasFocus);
      }),
  };
  EXPECT_TRUE(program.Run());
}

TEST_F(RealInputFrame, TheConfinedMouseIsKeptOnePixelInsideTheWindow) {
  struct Case {
    int x, y;        // where the pointer is put
    int keptX, keptY;
  };
  // In a window of 800 by 640, x is kept from 1 to 799 and y from 1 to 639. So (900, 700) becomes
  // (799, 639), (0, 320) changes in x alone, and (500, 639) is on the limit and stays.
  const Case cases[] = {{0, 0, 1, 1},       {900, 700, 799, 639}, {400, 300, 400, 300},
                        {800, 640, 799, 639}, {0, 320, 1, 320},    {500, 639, 500, 639}};
  ScriptedProgram program;
  program.confineMouse = true;
  for (const Case& c : cases) {
    const std::string at = std::to_string(c.x) + "," + std::to_string(c.y);
    program.steps.push_back(
        Once([c]() { Xdotool("mousemove --sync " + std::to_string(c.x) + " " + std::to_string(c.y)); }));
    // Gives the move time to arrive, be corrected and be read again.
    program.steps.push_back(Frames(3));
    program.steps.push_back(Once([c, at]() {
      EXPECT_EQ(Mouse::Get()->GetX(), c.keptX) << at;
      EXPECT_EQ(Mouse::Get()->GetY(), c.keptY) << at;
      // The pointer itself was moved there.
      const std::string location = Xdotool("getmouselocation --shell");
      // A search that may match at position 0 only is a test for a prefix. The line breaks belong
      // to it, so that X=1 does not match X=100; the lines that follow are ignored.
      EXPECT_EQ(location.rfind("X=" + std::to_string(c.keptX) + "\nY=" + std::to_string(c.keptY) + "\n", 0), 0u)
          << at << ": " << location;
    }));
  }
  EXPECT_TRUE(program.Run());
}

TEST_F(RealInputFrame, WithoutFocusDevicesWaitKeysAndTheWheelAreIgnoredAndResizesHandled) {
  WindowInput input;
  ScriptedProgram program;
  const std::string root = std::to_string(RootWindowId());
  // How many events had been taken when the input without focus was sent; Took then ignores those
  // before it.
  std::size_t takenBefore = 0;
  program.steps = {
      // A key pressed in the frame the focus goes.
      Once([&]() { Xdotool("key k windowfocus " + root); }),
      Until([&]() {
        if (program.hasFocus) return false;
        // Checked in the same frame in which the focus was found gone, so the press is known to
        // have come in before the loss.
        EXPECT_TRUE(Keyboard::Get()->IsPressed(Key::K)) << PressedKeyNames();
        return true;
      }),
      Once([&]() {
        EXPECT_EQ(program.frameTime, 0);
        // The keyboard has not been updated: the press is still this frame's.
        EXPECT_TRUE(Keyboard::Get()->IsPressed(Key::K));
        // Nor the joysticks: a button that goes down now stays pressed.
        input.joystickButtons[1][4] = true;
        takenBefore = input.taken.size();
        // Button 1 is left held down, so that finding it up later is due to the missing focus and
        // not to a release.
        Xdotool("key b click 4 mousedown 1 mousemove --sync 123 45");
        Xdotool("windowsize " + program.WindowId() + " 640 480");
      }),
      Until([&]() { return input.Took(WindowEvent::Resized, takenBefore); }),
      Frames(2),
      Once([&]() {
        // The key and the wheel arrived and were dropped; the resize was fitted.
        EXPECT_TRUE(input.Took(WindowEvent::KeyPressed, takenBefore));
        EXPECT_TRUE(input.Took(WindowEvent::MouseWheel, takenBefore));
        // K is still listed as pressed, as no update has cleared it, and the b sent meanwhile was
        // not added.
        EXPECT_EQ(Keyboard::Get()->GetPressedKeys(), std::vector<Key::Enum>{Key::K}) << PressedKeyNames();
        EXPECT_EQ(Mouse::Get()->GetScroll(), 0);
        ExpectFitted(program, 640, 480, "without focus");
        EXPECT_EQ(program.frameTime, 0);
        // The button went down several frames ago. It still counts as pressed, since no joystick
        // update has stored its state.
        EXPECT_TRUE(Joystick::Get(1)->IsPressed(4));
        // The mouse is updated: its position, with every button up.
        EXPECT_EQ(Mouse::Get()->GetX(), 123);
        EXPECT_EQ(Mouse::Get()->GetY(), 45);
        EXPECT_FALSE(Mouse::Get()->IsDown(MouseButton::Left));
        EXPECT_FALSE(Keyboard::Get()->IsDown(Key::K));
        // The button is released before the focus comes back, so no click reaches the program. The
        // focus goes last, which lets the next step wait for it.
        Xdotool("mouseup 1 mousemove --sync 400 300 windowfocus " + program.WindowId());
      }),
      Until([&]() { return program.hasFocus; }),
      Once([&]() {
        EXPECT_GT(program.frameTime, 0);
        // The button is still held at this point, so the press has ended because updates run
        // again, not because it was let go.
        EXPECT_FALSE(Joystick::Get(1)->IsPressed(4));
        EXPECT_FALSE(Keyboard::Get()->IsPressed(Key::K));
        input.joystickButtons[1][4] = false;
      }),
  };
  EXPECT_TRUE(program.Run());
}

// Both hooks below capture nothing and reach these vectors by name. The test empties them first,
// so that a repeated run starts afresh.
std::vector<std::string> gQueriedIn;
std::vector<std::string> gReportedLocations;

TEST_F(RealInputFrame, EachFrameRunsInItsFourProfilerSections) {
  WindowInput input;
  gQueriedIn.clear();
  gReportedLocations.clear();
  // Called on each query, event polling included, and notes which profiler section is open at that
  // moment.
  input.onQuery = []() { gQueriedIn.push_back(GetProfiler()->GetLocation()); };
  Profiler::SetReportHook([](const ProfilerReport& report) {
    for (const ProfilerReport::Row& row : report.GetRows()) gReportedLocations.push_back(row.location);
  });
  ScriptedProgram program;
  std::vector<std::string> updatedIn;
  program.everyFrame = [&]() { updatedIn.push_back(GetProfiler()->GetLocation()); };
  // Profiling starts in the first step, 60 frames give the sampler something to collect, and the
  // report then calls the hook.
  program.steps = {Once([]() { GetProfiler()->Start(); }), Frames(60), Once([]() { GetProfiler()->Report(); })};
  EXPECT_TRUE(program.Run());
  // The hook belongs to the Profiler class and would outlast this test, so it is taken out before
  // later tests can report.
  Profiler::SetReportHook(nullptr);
  input.onQuery = nullptr;

  // The devices are polled in one section, the events taken in another.
  std::set<std::string> queried(gQueriedIn.begin(), gQueriedIn.end());
  // Equality of the sets asks for both: each section was seen, and no query came from anywhere
  // else.
  EXPECT_EQ(queried, (std::set<std::string>{"Input Update", "Event Processing"}));
  EXPECT_EQ(std::set<std::string>(updatedIn.begin(), updatedIn.end()), std::set<std::string>{"Main Loop"});
  // Presenting the frame takes long enough to be sampled.
  EXPECT_NE(std::find(gReportedLocations.begin(), gReportedLocations.end(), "Window Display / VSync"),
            gReportedLocations.end());
  // Samples between two sections have no location.
  for (const std::string& location : gReportedLocations)
    EXPECT_TRUE(location.empty() || location == "Input Update" || location == "Event Processing" ||
                location == "Main Loop" || location == "Window Display / VSync" ||
                location.rfind("Main Loop -> ", 0) == 0)
        << location;
}

TEST_F(RealInputFrame, ACloseRequestEndsTheLoopAfterItsFrame) {
  WindowInput input;
  ScriptedProgram program;
  int closedIn = 0;
  // The event injected in one frame is taken in the next, and the window is closed by the time
  // that frame's OnUpdate runs the second step.
  program.steps = {Once([&]() { input.Inject(WindowEvent::Closed); }),
                   Until([&]() {
                     // Overwritten in each frame of the wait, so it ends up holding the frame in
                     // which the window was found closed.
                     closedIn = program.frame;
                     return !program.window.isOpen();
                   }),
                   Frames(100)};
  // False because the hundred waiting frames cannot finish once the loop has ended, not because a
  // step waited too long.
  EXPECT_FALSE(program.Run());
  EXPECT_FALSE(program.window.isOpen());
  // The frame of the close ran its OnUpdate; no frame followed it.
  EXPECT_EQ(program.frame, closedIn);
}

} // namespace
