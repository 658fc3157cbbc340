/*
 * Sends real key, button, wheel and pointer input to a window through Xdotool and checks what the
 * keyboard, mouse, button bindings and axes report in the frames after it. A typical test lists
 * steps for a ScriptedProgram and starts them with Run: one step sends input, an Until step
 * returns false until that input shows up, and a later step looks at the following frame. The
 * checks sit inside the polling step because a press, release or scroll is reported for a single
 * frame. Device state is shared by the whole process, so a script lets go of the keys and buttons
 * it holds down.
 */
#include "GraphicsSupport.h"
#include "RealInput.h"
#include "ScreenPixels.h"
#include "WindowIcon.h"

#include "support/ManualTime.h"

#include <Vex/Axis.h>
#include <Vex/Button.h>
#include <Vex/Keyboard.h>
#include <Vex/Mouse.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace Vex;
using namespace VexTest;

namespace {

class RealInputDevices : public testing::Test {
protected:
  void SetUp() override {
    // A skip raised in SetUp keeps the test body from running, so the bodies need no display check
    // of their own.
    if (!HasDisplay()) GTEST_SKIP() << "no display";
  }
};

// Searches the frame's raw list of presses. Unlike IsPressed, the list still names a key while the
// keyboard is consumed, which the consume test relies on.
bool Pressed(Key::Enum key) {
  const std::vector<Key::Enum>& keys = Keyboard::Get()->GetPressedKeys();
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Serves as the signal that input has arrived when the step then checks which key it was. A wrong
// key fails that check instead of leaving the step waiting.
bool AnyPressed() { return !Keyboard::Get()->GetPressedKeys().empty(); }

// --- Keyboard

TEST_F(RealInputDevices, TheSameKeyTwiceInAFrameIsListedTwice) {
  ScriptedProgram program;
  program.steps = {Once([]() { Xdotool("key --delay 40 a a"); }), Until([]() {
                     if (!AnyPressed()) return false;
                     // The first frame that lists anything must list both presses, so a pair split
                     // over two frames fails here, and so does a list that drops duplicates.
                     EXPECT_EQ(Keyboard::Get()->GetPressedKeys(), (std::vector<Key::Enum>{Key::A, Key::A}))
                         << PressedKeyNames();
                     return true;
                   }),
                   Once([]() { EXPECT_FALSE(AnyPressed()) << PressedKeyNames(); })};
  EXPECT_TRUE(program.Run());
}

TEST_F(RealInputDevices, APressAndReleaseWithinOneFrameIsPressedInTheNextThoughNeverSeenHeld) {
  ScriptedProgram program;
  program.steps = {
      Once([]() { Xdotool("key c"); }),
      Until([]() {
        if (!AnyPressed()) return false;
        EXPECT_TRUE(Keyboard::Get()->IsPressed(Key::C));
        // The key is already up again when this frame looks, so the press is known only from the
        // recorded events, not from the key's present state.
        EXPECT_FALSE(Keyboard::Get()->IsDown(Key::C));
        return true;
      }),
      Once([]() {
        EXPECT_FALSE(Keyboard::Get()->IsPressed(Key::C));
        Xdotool("keydown c");
      }),
      // Held: down while held, pressed in one frame only.
      Until([]() { return Keyboard::Get()->IsDown(Key::C); }),
      Frames(2),
      Once([]() {
        EXPECT_TRUE(Keyboard::Get()->IsDown(Key::C));
        EXPECT_FALSE(Keyboard::Get()->IsPressed(Key::C));
        Xdotool("keyup c");
        // No update runs between the keyup and this check, so IsDown has to follow the key's
        // current state and not a copy taken at the start of the frame.
        EXPECT_FALSE(Keyboard::Get()->IsDown(Key::C));
      }),
  };
  EXPECT_TRUE(program.Run());
}

TEST_F(RealInputDevices, ConsumeHoldsForTheRestOfTheFrameAndAllOfTheNext) {
  ScriptedProgram program;
  program.steps = {
      Once([]() { Xdotool("key d"); }),
      Until([]() {
        if (!Keyboard::Get()->IsPressed(Key::D)) return false;
        EXPECT_FALSE(Keyboard::Get()->IsConsumed());
        // Three frames are traced from here: this one consumes after seeing the first D, the next
        // is still consumed though a second D arrives, and the one after that reports the third D
        // normally.
        Keyboard::Get()->Consume();
        EXPECT_TRUE(Keyboard::Get()->IsConsumed());
        EXPECT_FALSE(Keyboard::Get()->IsPressed(Key::D));
        // Sent after Consume so that the next frame has a fresh press to hide; without it,
        // IsPressed would be false there for lack of a key and prove nothing.
        Xdotool("key d");
        return true;
      }),
      Once([]() {
        // Pressed again, and still consumed.
        EXPECT_TRUE(Pressed(Key::D)) << PressedKeyNames();
        EXPECT_TRUE(Keyboard::Get()->IsConsumed());
        EXPECT_FALSE(Keyboard::Get()->IsPressed(Key::D));
        Xdotool("key d");
      }),
      Once([]() {
        EXPECT_FALSE(Keyboard::Get()->IsConsumed());
        EXPECT_TRUE(Keyboard::Get()->IsPressed(Key::D)) << PressedKeyNames();
      }),
  };
  EXPECT_TRUE(program.Run());
}

TEST_F(RealInputDevices, EditTextTypesAndDeletesACharacterOrWithControlAWord) {
  ScriptedProgram program;
  std::string typed;
  program.steps = {
      Once([]() { Xdotool("type --delay 20 'Hi there!'"); }),
      Until([&]() {
        // The text may arrive spread over several frames, so each poll appends that frame's
        // characters to the same string.
        Keyboard::Get()->EditText(typed);
        // "Hi there!" has 9 characters. Using >= lets a surplus character end the wait too, and
        // the comparison in the next step then reports it.
        return typed.size() >= 9;
      }),
      Once([&]() {
        EXPECT_EQ(typed, "Hi there!");
        Xdotool("key BackSpace");
      }),
      Until([]() {
        if (!AnyPressed()) return false;
        // A fresh string is edited in the one frame that has the Backspace, so exactly one
        // deletion is measured.
        std::string text = "two words";
        Keyboard::Get()->EditText(text);
        EXPECT_EQ(text, "two word");
        return true;
      }),
      Once([]() { Xdotool("keydown ctrl"); }),
      Until([]() { return Keyboard::Get()->IsDown(Key::LControl); }),
      Once([]() { Xdotool("key BackSpace"); }),
      Until([]() {
        if (!Pressed(Key::Backspace)) return false;
        std::string text = "two words";
        Keyboard::Get()->EditText(text);
        // With Control held the deletion takes the last word and the space before it, leaving
        // "two" and not "two ".
        EXPECT_EQ(text, "two");
        Xdotool("keyup ctrl");
        return true;
      }),
  };
  EXPECT_TRUE(program.Run());
}

TEST_F(RealInputDevices, AKeyHeldWhileTheWindowHasNoFocusIsNotDown) {
  ScriptedProgram program;
  // The same key is watched through a binding as well as through Keyboard, since both must respect
  // the focus.
  SingleKey j(Key::J);
  program.steps = {
      Once([]() { Xdotool("keydown j"); }),
      Until([&]() { return j.IsDown(); }),
      Once([]() { Xdotool("windowfocus " + std::to_string(RootWindowId())); }),
      // Still held on the keyboard, which the window system reads whatever
      // has the focus.
      Until([&]() {
        if (program.hasFocus) return false;
        EXPECT_FALSE(Keyboard::Get()->IsDown(Key::J));
        EXPECT_FALSE(j.IsDown());
        return true;
      }),
      Once([&]() { Xdotool("windowfocus " + program.WindowId()); }),
      Until([&]() { return program.hasFocus; }),
      Once([&]() {
        // No new keydown was sent: the key stayed held all along, so getting the focus back is
        // enough for it to count as down again.
        EXPECT_TRUE(j.IsDown());
        Xdotool("keyup j");
      }),
  };
  EXPECT_TRUE(program.Run());
}

TEST_F(RealInputDevices, AHeldKeyIsOnePress) {
  ScriptedProgram program;
  int presses = 0;
  std::chrono::steady_clock::time_point downAt;
  // Counts in each frame, whatever step is running. The comparison adds 0 or 1 per list entry, so
  // repeats listed within one frame would be counted too.
  program.everyFrame = [&]() {
    for (Key::Enum key : Keyboard::Get()->GetPressedKeys()) presses += key == Key::E;
  };
  program.steps = {
      Once([&]() {
        Xdotool("keydown e");
        downAt = std::chrono::steady_clock::now();
      }),
      // Longer than the X server's delay before it repeats a key (660 ms).
      Until([&]() {
        // A short sleep keeps the polling from spinning while real time passes; the frames go on,
        // so repeated presses would still be counted.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return std::chrono::steady_clock::now() - downAt > std::chrono::milliseconds(1200);
      }),
      Once([]() {
        EXPECT_TRUE(Keyboard::Get()->IsDown(Key::E));
        Xdotool("keyup e");
      }),
      Frames(2),
  };
  EXPECT_TRUE(program.Run());
  // Checked after Run so that the frames following the keyup are included in the count.
  EXPECT_EQ(presses, 1);
}

// --- Mouse

TEST_F(RealInputDevices, AMouseButtonIsPressedAndReleasedForOneFrameEach) {
  const std::pair<int, MouseButton::Enum> buttons[] = {
      {1, MouseButton::Left}, {2, MouseButton::Middle}, {3, MouseButton::Right}};
  ScriptedProgram program;
  for (const auto& c : buttons) {
    const MouseButton::Enum button = c.second;
    const std::string number = std::to_string(c.first);
    // The steps run later, inside Run, when the loop's locals are gone, so the lambdas copy the
    // button and its number.
    program.steps.push_back(Once([number]() { Xdotool("mousedown " + number); }));
    program.steps.push_back(Until([button]() {
      if (!Mouse::Get()->IsDown(button)) return false;
      EXPECT_TRUE(Mouse::Get()->IsPressed(button)) << button;
      EXPECT_FALSE(Mouse::Get()->IsReleased(button)) << button;
      // Exactly one button may be down, which catches a mix-up between the window system's numbers
      // and the enum.
      for (int other = 0; other < kMouseButtonCount; ++other)
        EXPECT_EQ(Mouse::Get()->IsDown(static_cast<MouseButton::Enum>(other)), other == button) << other;
      return true;
    }));
    program.steps.push_back(Once([button, number]() {
      EXPECT_TRUE(Mouse::Get()->IsDown(button)) << button;
      EXPECT_FALSE(Mouse::Get()->IsPressed(button)) << button;
      Xdotool("mouseup " + number);
    }));
    program.steps.push_back(Until([button]() {
      if (Mouse::Get()->IsDown(button)) return false;
      // This is the first frame that sees the button up, the only one in which it counts as
      // released; the step after it expects the flag to be gone.
      EXPECT_TRUE(Mouse::Get()->IsReleased(button)) << button;
      EXPECT_FALSE(Mouse::Get()->IsPressed(button)) << button;
      return true;
    }));
    program.steps.push_back(Once([button]() { EXPECT_FALSE(Mouse::Get()->IsReleased(button)) << button; }));
  }
  EXPECT_TRUE(program.Run());
}

TEST_F(RealInputDevices, TwoLeftPressesAreADoubleClickAtAFifthOfASecondApartAndNoneAtAQuarter) {
  ManualTime time;
  ScriptedProgram program;
  // The first press only starts the count (a press before it, in another
  // test of this process, was timed by another clock).
  const std::pair<double, std::optional<bool>> presses[] = {
      {10, std::nullopt}, {0.15, true}, {0.25, false}, {0.19, true}, {0.2, false}};
  for (const auto& c : presses) {
    const double after = c.first;
    const std::optional<bool> expected = c.second;
    program.steps.push_back(Once([&time, after]() {
      // The clock moves before the press is sent, so the gap between two presses is the sum
      // advanced here. Gaps of 0.15 and 0.19 give a double click, while 0.25 and exactly 0.2 do
      // not, so the limit itself is excluded.
      time.Advance(after);
      Xdotool("mousedown 1");
    }));
    program.steps.push_back(Until([after, expected]() {
      if (!Mouse::Get()->IsPressed(MouseButton::Left)) return false;
      if (expected) {
        EXPECT_EQ(Mouse::Get()->IsDoubleClick(), *expected) << after << " s after the press before";
      }
      return true;
    }));
    program.steps.push_back(Once([]() {
      // The frame after the press is no double click.
      EXPECT_FALSE(Mouse::Get()->IsDoubleClick());
      Xdotool("mouseup 1");
    }));
    program.steps.push_back(Until([]() { return !Mouse::Get()->IsDown(MouseButton::Left); }));
  }
  EXPECT_TRUE(program.Run());
}

TEST_F(RealInputDevices, TheHeldTimeCountsFromTheUpdateAfterThePress) {
  ManualTime time;
  ScriptedProgram program;
  program.steps = {
      Once([]() { Xdotool("mousedown 3"); }),
      Until([&]() {
        if (!Mouse::Get()->IsPressed(MouseButton::Right)) return false;
        time.Advance(0.3);  // before the next update, which starts the count
        return true;
      }),
      Once([&]() { time.Advance(0.5); }),
      Once([&]() {
        // The clock stands at 0.8 s, but the count began at the update that saw 0.3 s, so 0.5 s is
        // held. The next step sees 1.05 - 0.3 = 0.75.
        EXPECT_FLOAT_EQ(Mouse::Get()->GetHeldTime(MouseButton::Right), 0.5f);
        time.Advance(0.25);
      }),
      Once([]() {
        EXPECT_FLOAT_EQ(Mouse::Get()->GetHeldTime(MouseButton::Right), 0.75f);
        Xdotool("mouseup 3");
      }),
      Until([]() { return !Mouse::Get()->IsDown(MouseButton::Right); }),
  };
  EXPECT_TRUE(program.Run());
}

TEST_F(RealInputDevices, TheWheelNotchesOfAFrameAddUp) {
  // X reports the wheel as buttons: 4 scrolls up and counts +1, 5 scrolls down and counts -1.
  // Three clicks of 4 must therefore give 3 in a single frame.
  const std::pair<const char*, float> cases[] = {{"click --repeat 3 --delay 20 4", 3}, {"click 5", -1},
                                                 {"click --repeat 2 --delay 20 5", -2}};
  ScriptedProgram program;
  for (const auto& c : cases) {
    program.steps.push_back(Once([c]() { Xdotool(c.first); }));
    program.steps.push_back(Until([c]() {
      if (Mouse::Get()->GetScroll() == 0) return false;
      EXPECT_EQ(Mouse::Get()->GetScroll(), c.second) << c.first;
      return true;
    }));
    // The sum starts afresh each frame, so a frame without notches reads 0.
    program.steps.push_back(Once([]() { EXPECT_EQ(Mouse::Get()->GetScroll(), 0); }));
  }
  EXPECT_TRUE(program.Run());
}

TEST_F(RealInputDevices, ThePositionAndItsDeltaAreThoseOfTheLastTwoUpdatesInWindowPixels) {
  ScriptedProgram program;
  program.steps = {
      Once([]() { Xdotool("mousemove --sync 100 100"); }),
      Until([]() { return Mouse::Get()->GetX() == 100 && Mouse::Get()->GetY() == 100; }),
      Once([]() { Xdotool("mousemove --sync 130 90"); }),
      Until([]() {
        // X leaving 100 marks the update that took the move. From (100, 100) to (130, 90) the
        // delta is 30 and -10, as y grows downwards.
        if (Mouse::Get()->GetX() == 100) return false;
        EXPECT_EQ(Mouse::Get()->GetX(), 130);
        EXPECT_EQ(Mouse::Get()->GetY(), 90);
        EXPECT_EQ(Mouse::Get()->GetDX(), 30);
        EXPECT_EQ(Mouse::Get()->GetDY(), -10);
        EXPECT_EQ(Mouse::Get()->GetDelta().x, 30);
        EXPECT_EQ(Mouse::Get()->GetDelta().y, -10);
        EXPECT_EQ(Mouse::Get()->GetPosition().x, 130);
        return true;
      }),
      Once([]() {
        EXPECT_EQ(Mouse::Get()->GetDX(), 0);
        EXPECT_EQ(Mouse::Get()->GetDY(), 0);
      }),
  };
  // Moved away from the origin, the window's pixels are not the screen's.
  program.steps.push_back(Once([&program]() { program.window.setPosition(sf::Vector2i(200, 100)); }));
  // Leaves the window some frames to reach its new place before a position relative to it is set.
  program.steps.push_back(Frames(3));
  // Fractions are dropped, so this puts the pointer on window pixel (10, 20), which is (210, 120)
  // on the screen with the window at (200, 100).
  program.steps.push_back(Once([]() { Mouse::Get()->SetPosition(V2(10.7f, 20.2f)); }));
  program.steps.push_back(Frames(2));
  program.steps.push_back(Once([]() {
    EXPECT_EQ(Mouse::Get()->GetX(), 10);
    EXPECT_EQ(Mouse::Get()->GetY(), 20);
    const std::string location = Xdotool("getmouselocation --shell");
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix
    // and ignores the lines that follow.
    EXPECT_EQ(location.rfind("X=210\nY=120\n", 0), 0u) << location;
  }));
  EXPECT_TRUE(program.Run());
}

// Whether the cursor the pointer shows has a pixel that is not transparent.
bool CursorShows() {
  const std::vector<unsigned long> pixels = CursorImage();
  // Alpha is in bits 24 to 31. The shift binds tighter than the mask, which drops any higher bits
  // of a 64-bit long: 0x80FFFFFF gives 0x80. An image without pixels counts as not shown.
  return std::any_of(pixels.begin(), pixels.end(), [](unsigned long pixel) { return (pixel >> 24 & 0xFF) != 0; });
}

TEST_F(RealInputDevices, TheCursorOverTheWindowIsHiddenAndShownAgain) {
  ScriptedProgram program;
  program.steps = {
      Once([]() {
        EXPECT_TRUE(CursorShows());
        Mouse::Get()->SetCursorVisible(false);
      }),
      Frames(1),
      Once([]() {
        EXPECT_FALSE(CursorShows());
        Mouse::Get()->SetCursorVisible(true);
      }),
      Frames(1),
      Once([]() { EXPECT_TRUE(CursorShows()); }),
  };
  EXPECT_TRUE(program.Run());
}

// --- Bindings

TEST_F(RealInputDevices, CtrlSFiresWithCtrlShiftSAndNotWithoutCtrl) {
  ScriptedProgram program;
  // The last flag requires Ctrl and the one before it Alt. A flag left false does not forbid its
  // modifier, which is why plain S also fires while Ctrl and Shift are held.
  AutoPtr<Button> ctrlS = Button::Create(Key::S, false, false, true);
  AutoPtr<Button> altS = Button::Create(Key::S, false, true, false);
  AutoPtr<Button> s = Button::Create(Key::S, false, false, false);
  program.steps = {
      Once([]() { Xdotool("keydown ctrl keydown shift keydown s"); }),
      Until([&]() {
        if (!Pressed(Key::S)) return false;
        EXPECT_TRUE(ctrlS->IsDown());
        EXPECT_TRUE(ctrlS->IsPressed());
        EXPECT_TRUE(s->IsPressed());
        EXPECT_FALSE(altS->IsDown());
        EXPECT_FALSE(altS->IsPressed());
        return true;
      }),
      Once([&]() {
        EXPECT_TRUE(ctrlS->IsDown());
        EXPECT_FALSE(ctrlS->IsPressed());
        Xdotool("keyup ctrl");
        // Letting go of Ctrl ends the binding at once, within the same step, although S itself is
        // still down.
        EXPECT_FALSE(ctrlS->IsDown());
        EXPECT_TRUE(s->IsDown());
        Xdotool("keyup s keyup shift");
      }),
  };
  EXPECT_TRUE(program.Run());
}

TEST_F(RealInputDevices, CaptureTakesALoneShiftAsItsOwnKeyAndKeysWithTheModifiersHeld) {
  ScriptedProgram program;
  std::vector<std::string> captured;
  // Builds a polling step that captures in the first frame for which ready holds. The step copies
  // ready, since it outlives this call, and refers to the shared result list.
  auto capture = [&captured](std::function<bool()> ready) {
    return Until([&captured, ready]() {
      if (!ready()) return false;
      AutoPtr<Button> button = Button::Capture();
      // A failed capture is recorded as an empty name, so the later entries keep their places in
      // the final comparison.
      captured.push_back(button ? button->GetName() : "");
      return true;
    });
  };
  program.steps = {
      Once([]() { Xdotool("key shift"); }),
      capture(AnyPressed),
      Once([]() { Xdotool("keydown ctrl"); }),
      Until([]() { return Keyboard::Get()->IsDown(Key::LControl); }),
      Once([]() { Xdotool("key s"); }),
      capture([]() { return Pressed(Key::S); }),
      Once([]() { Xdotool("keyup ctrl mousedown 3"); }),
      capture([]() { return Mouse::Get()->IsDown(MouseButton::Right); }),
      Once([]() { Xdotool("mouseup 3"); }),
      Until([]() { return !Mouse::Get()->IsDown(MouseButton::Right); }),
      Once([]() { EXPECT_FALSE(Button::Capture()); }),
  };
  EXPECT_TRUE(program.Run());
  EXPECT_EQ(captured, (std::vector<std::string>{"L Shift", "Ctrl-S", "Right Mouse"}));
}

TEST_F(RealInputDevices, TheMouseAxisReadsTheCursorAndIsCapturedWhenItMoves) {
  ScriptedProgram program;
  program.width = 400;
  program.height = 400;
  AutoPtr<Axis> x = Axis::CreateMouseX(), y = Axis::CreateMouseY();
  // The axis runs from -1 to 1 over the 400 pixels: (300 - 200) / 200 = 0.5 and (399 - 200) / 200
  // = 0.995. The y position is 400 minus x, so its value is the negative.
  const std::pair<int, float> cases[] = {{0, -1}, {200, 0}, {300, 0.5f}, {399, 0.995f}};
  for (const auto& c : cases) {
    const int at = c.first;
    const float value = c.second;
    program.steps.push_back(
        Once([at]() { Xdotool("mousemove --sync " + std::to_string(at) + " " + std::to_string(400 - at)); }));
    program.steps.push_back(Until([&x, &y, at, value]() {
      if (Mouse::Get()->GetX() != at) return false;
      EXPECT_FLOAT_EQ(x->Get(), value) << at;
      EXPECT_FLOAT_EQ(y->Get(), -value) << at;
      // It moved by 2 pixels or more this frame.
      AutoPtr<Axis> captured = Axis::Capture();
      // From the second case on the pointer moves equally far both ways, 200 pixels at first, and
      // the x axis is the one chosen.
      EXPECT_EQ(captured ? captured->GetName() : "", "Mouse X") << at;
      return true;
    }));
    // The pointer rests in the following frame, so there is no axis to capture and the result is
    // null.
    program.steps.push_back(Once([]() { EXPECT_FALSE(Axis::Capture()); }));
  }
  EXPECT_TRUE(program.Run());
}

} // namespace
