/*
 * Checks how joysticks, keyboard and mouse turn raw input into presses, deltas, edited text and
 * cursor moves. Most tests write the state of a FakeInput, call a device's Update where a frame
 * would pass, and compare the answers. The devices are reached through Get() and outlive a single
 * test, so the fixture first brings them to a known state. What holds just after a device is
 * created, or ends in a failed invariant, is tested in a child process through the input_probe
 * helper.
 */
#include "support/AssertReport.h"
#include "support/ChildProcess.h"
#include "support/FakeInput.h"
#include "support/UserData.h"

#include <Vex/Joystick.h>
#include <Vex/Keyboard.h>
#include <Vex/Mouse.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace Vex;
using namespace VexTest;

namespace {

// The devices over a faked source; the real keyboard and mouse, driven by
// real input, are tested under a display (tests/graphics/InputTest.cpp).
class InputDevicesTest : public testing::Test {
protected:
  // Declared as a member so that it is in place before the constructor body updates the devices,
  // and is still there when the destructor reads it.
  FakeInput input;

  InputDevicesTest() {
    input.focus = true;
    // Two rounds, because mouse presses, releases and movement compare two successive updates.
    // After one round the older of the two could still hold what the previous test left.
    for (int i = 0; i < 2; ++i) {
      Keyboard::Get()->Update();
      Mouse::Get()->Update(true);
      for (uint j = 0; j < Joystick::GetCount(); ++j) Joystick::Get(j)->Update();
    }
  }
  // An index outside the ranges that gets through to the source fails the test here, even if the
  // device then gave the right answer.
  ~InputDevicesTest() override { EXPECT_EQ(input.outOfRange, std::vector<std::string>()); }
};

TEST_F(InputDevicesTest, AJoystickButtonHeldAcrossTwoUpdatesIsPressedUntilTheFirst) {
  Joystick* joystick = Joystick::Get(2);
  EXPECT_EQ(Joystick::GetCount(), 8u);
  EXPECT_EQ(Joystick::GetButtonCount(), 32u);
  struct Step {
    bool held;   // the button's live state
    bool update; // an update follows the change
    bool down, pressed;
  };
  // IsDown follows the live state, while IsPressed also needs the button to have been up at the
  // last update. Step 1 is a press, and the update in step 2 ends it. Step 4 releases without an
  // update, so step 5 is still no press; step 6 records the release, and step 7 is a press again.
  const Step steps[] = {{false, false, false, false}, {true, false, true, true},   {true, true, true, false},
                        {true, true, true, false},    {false, false, false, false}, {true, false, true, false},
                        {false, true, false, false},  {true, false, true, true}};
  // A release and a press between two updates is no press: the update saw
  // the button down before it.
  int index = 0;
  for (const Step& step : steps) {
    input.joystickButtons[2][5] = step.held;
    if (step.update) joystick->Update();
    EXPECT_EQ(joystick->IsDown(5), step.down) << "step " << index;
    EXPECT_EQ(joystick->IsPressed(5), step.pressed) << "step " << index;
    ++index;
  }
  // The same button of another joystick, and the neighbouring button of this one, must stay
  // untouched.
  EXPECT_FALSE(Joystick::Get(1)->IsDown(5));
  EXPECT_FALSE(joystick->IsDown(4));
}

TEST_F(InputDevicesTest, JoystickAxesReadFromMinusOneToOneAgainstTheLastUpdate) {
  Joystick* joystick = Joystick::Get(6);
  EXPECT_EQ(Joystick::GetAxisCount(), 8u);
  // The source gives axes in hundredths, so -25 reads -0.25. The delta is the same, since the
  // fixture's updates recorded 0.
  input.joystickAxes[6][4] = -25;
  EXPECT_FLOAT_EQ(joystick->GetAxis(4), -0.25f);
  EXPECT_FLOAT_EQ(joystick->GetAxisDelta(4), -0.25f);
  input.joystickAxes[6][4] = 100;
  EXPECT_FLOAT_EQ(joystick->GetAxis(4), 1);
  EXPECT_FLOAT_EQ(joystick->GetAxis(3), 0);
  // Every axis and every button is recorded by the update, and only by it.
  for (uint a = 0; a < 8; ++a) input.joystickAxes[6][a] = 10.0f * a - 35;
  // Raw axes now run from -35 to 35, a different value for each, so an axis recorded in another's
  // place would show up in the deltas below.
  for (uint b = 0; b < 32; ++b) input.joystickButtons[6][b] = true;
  joystick->Update();
  for (uint a = 0; a < 8; ++a) {
    EXPECT_FLOAT_EQ(joystick->GetAxisDelta(a), 0) << a;
    input.joystickAxes[6][a] = 50;
    // With axis 7 recorded at 0.35 and now at 0.5, the delta is 0.15. The change to 50 is seen
    // without an update, and the recorded value stays as it was.
    EXPECT_FLOAT_EQ(joystick->GetAxisDelta(a), 0.5f - (0.1f * a - 0.35f)) << a;
  }
  for (uint b = 0; b < 32; ++b) {
    EXPECT_FALSE(joystick->IsPressed(b)) << b;
    // Released only after the check, so the update below records every button as up and the next
    // change to held counts as a press.
    input.joystickButtons[6][b] = false;
  }
  joystick->Update();
  for (uint b = 0; b < 32; ++b) {
    input.joystickButtons[6][b] = true;
    EXPECT_TRUE(joystick->IsPressed(b)) << b;
  }
  // Buttons and axes outside the ranges read up and 0 without being asked
  // for (the fixture checks).
  for (uint index : {8u, 32u, 4294967295u}) {
    // 8 is the first index past the axes, though still a valid button; 4294967295 is what -1
    // becomes as a uint.
    EXPECT_EQ(joystick->GetAxis(index), 0) << index;
    EXPECT_EQ(joystick->GetAxisDelta(index), 0) << index;
  }
  for (uint index : {32u, 33u, 4294967295u}) {
    EXPECT_FALSE(joystick->IsDown(index)) << index;
    EXPECT_FALSE(joystick->IsPressed(index)) << index;
  }
}

// Needs a fresh process: the fixture updates every joystick, which would overwrite what creation
// recorded. A button already held at creation therefore reads as pressed, while an axis already
// off centre shows no delta until it moves.
TEST(InputDevicesProcess, ANewJoystickRecordsItsAxesAtCreationAndItsButtonsAsUp) {
  SandboxHome home;
  const ChildResult run = RunChild({HelperPath("input_probe"), "new-joystick"}, home.Options());
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(run.out, "delta 0 0\npressed 1 1\nmoved 0.2\n");
}

// Index 8 is the first past the count of eight, so it guards the boundary, and the huge one the
// far end.
TEST(InputDevicesProcess, AJoystickBeyondTheCountAndAnAxisButtonWithoutAxisStopTheProgram) {
  const InvariantCase cases[] = {
      {"joystick-8", "src/engine/Vex/Joystick", "46", "!\"Joystick index beyond Joystick::GetCount()\""},
      {"joystick-huge", "src/engine/Vex/Joystick", "46", "!\"Joystick index beyond Joystick::GetCount()\""},
      {"axis-button-empty-down", "src/engine/Vex/AutoPtr", "61", "!\"Attempt to access null autopointer\""},
      {"axis-button-empty-pressed", "src/engine/Vex/AutoPtr", "61", "!\"Attempt to access null autopointer\""},
      {"axis-button-empty-name", "src/engine/Vex/AutoPtr", "61", "!\"Attempt to access null autopointer\""},
  };
  ExpectInvariantReports("input_probe", cases);
}

TEST_F(InputDevicesTest, KeysReadLiveOnlyWithFocusAndInRange) {
  Keyboard* keyboard = Keyboard::Get();
  // With every key held in the source, a false answer below can come only from the key's mapping,
  // its range or the focus.
  for (bool& key : input.keys) key = true;
  EXPECT_TRUE(keyboard->IsDown(Key::A));
  EXPECT_TRUE(keyboard->IsDown(Key::Add));
  EXPECT_TRUE(keyboard->IsDown(Key::RShift));
  // The plus key has no key of the window system.
  EXPECT_FALSE(keyboard->IsDown(Key::Plus));
  for (int key : {-1, 101, 100000})
    EXPECT_FALSE(keyboard->IsDown(static_cast<Key::Enum>(key))) << key;
  // The keys stay held in the source and no update follows, so the focus must be asked for at the
  // time of the call.
  input.focus = false;
  EXPECT_FALSE(keyboard->IsDown(Key::A));
  input.focus = true;
  input.keys[Key::A] = false;
  EXPECT_FALSE(keyboard->IsDown(Key::A));
}

TEST_F(InputDevicesTest, EditTextAppendsTheTypedCharactersThenDeletesTheLastCharacterOrWord) {
  struct Case {
    const char* text;
    const char* typed;
    bool backspace, control;
    const char* edited;
  };
  // With control, the text is cut at its last space, which goes too: "two " becomes "two", and a
  // text without a space becomes empty. Typed characters go in first, so "one two" plus " three"
  // loses just what was typed.
  const Case cases[] = {
      {"two words", "", true, false, "two word"},
      {"two words", "", true, true, "two"},
      {"two words", "", false, true, "two words"},
      {"two ", "", true, true, "two"},
      {"word", "", true, true, ""},
      {"", "", true, true, ""},
      {"", "", true, false, ""},
      {"a", "bc", false, false, "abc"},
      {"a", "bc", true, false, "ab"},
      {"one two", " three", true, true, "one two"},
  };
  Keyboard* keyboard = Keyboard::Get();
  for (const Case& c : cases) {
    // Drops the characters and the backspace of the case before, which EditText would otherwise
    // apply again.
    keyboard->Update();
    input.keys[Key::LControl] = c.control;
    for (const char* ch = c.typed; *ch; ++ch) keyboard->OnKeyPressed(Key::A, static_cast<uchar>(*ch));
    if (c.backspace) keyboard->OnKeyPressed(Key::Backspace, 0);
    std::string text = c.text;
    keyboard->EditText(text);
    EXPECT_EQ(text, c.edited) << '"' << c.text << "\" + \"" << c.typed << '"' << (c.backspace ? " backspace" : "")
                              << (c.control ? " control" : "");
  }
  // Either control key.
  keyboard->Update();
  // The left key is let go first, so that the right one alone has to turn the backspace into a
  // word deletion.
  input.keys[Key::LControl] = false;
  input.keys[Key::RControl] = true;
  keyboard->OnKeyPressed(Key::Backspace, 0);
  std::string text = "two words";
  keyboard->EditText(text);
  EXPECT_EQ(text, "two");
  // The next frame types nothing more.
  keyboard->Update();
  // Control is still held here; only the backspace of the earlier frame is gone.
  keyboard->EditText(text);
  EXPECT_EQ(text, "two");
}

TEST_F(InputDevicesTest, WithoutFocusEveryMouseButtonReadsUpAndThePositionIsStillTracked) {
  Mouse* mouse = Mouse::Get();
  for (bool& button : input.mouseButtons) button = true;
  input.mouse = V2T<int>(10, 20);
  mouse->Update(true);
  // The fixture left every button up, so this first update with them held makes each one a press.
  for (int b = 0; b < kMouseButtonCount; ++b) EXPECT_TRUE(mouse->IsPressed(static_cast<MouseButton::Enum>(b))) << b;
  input.mouse = V2T<int>(15, 12);
  // The buttons are still held in the source, so the releases below come from the lost focus
  // alone. The movement is taken against the update before: 15 - 10 = 5 and 12 - 20 = -8.
  mouse->Update(false);
  for (int b = 0; b < kMouseButtonCount; ++b) {
    EXPECT_FALSE(mouse->IsDown(static_cast<MouseButton::Enum>(b))) << b;
    EXPECT_TRUE(mouse->IsReleased(static_cast<MouseButton::Enum>(b))) << b;
  }
  EXPECT_EQ(mouse->GetX(), 15);
  EXPECT_EQ(mouse->GetY(), 12);
  EXPECT_EQ(mouse->GetDX(), 5);
  EXPECT_EQ(mouse->GetDY(), -8);
  EXPECT_EQ(mouse->GetDelta().x, 5);
  EXPECT_EQ(mouse->GetDelta().y, -8);
  EXPECT_EQ(mouse->GetPosition().x, 15);
  EXPECT_EQ(mouse->GetPosition().y, 12);
  for (int b : {-1, 5, 1000}) {
    const MouseButton::Enum button = static_cast<MouseButton::Enum>(b);
    EXPECT_FALSE(mouse->IsDown(button)) << b;
    EXPECT_FALSE(mouse->IsPressed(button)) << b;
    // Worth asking after the focus is lost, when every real button does read as released.
    EXPECT_FALSE(mouse->IsReleased(button)) << b;
    EXPECT_EQ(mouse->GetHeldTime(button), 0) << b;
  }
}

TEST_F(InputDevicesTest, TheCursorMovesToTruncatedFinitePositionsOnly) {
  struct Case {
    float x, y;
    int movedX, movedY;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN(), infinity = std::numeric_limits<float>::infinity();
  // Truncation goes towards zero: -7.5 gives -7, where rounding down would give -8. One coordinate
  // that is not finite cancels the whole move. Converting 1e20 to int would be undefined, so it is
  // held to 2147483520, the largest float below 2^31.
  const Case cases[] = {{10.9f, 20.2f, 10, 20}, {-0.5f, 3.99f, 0, 3},        {-7.5f, 0, -7, 0},
                        {nan, 5, 1, 1},         {5, infinity, 1, 1},         {-infinity, 5, 1, 1},
                        {1e20f, -1e20f, 2147483520, -2147483520}};
  for (const Case& c : cases) {
    // Starting from 1,1 tells a cancelled move from one to 0,0.
    input.mouse = V2T<int>(1, 1);
    Mouse::Get()->SetPosition(V2(c.x, c.y));
    EXPECT_EQ(input.mouse.x, c.movedX) << c.x << "," << c.y;
    EXPECT_EQ(input.mouse.y, c.movedY) << c.x << "," << c.y;
  }
  Mouse::Get()->SetPosition(-3, 4);
  EXPECT_EQ(input.mouse.x, -3);
  EXPECT_EQ(input.mouse.y, 4);
}

TEST_F(InputDevicesTest, TheWheelsEventsOfAFrameAddUpAndTheNextFrameStartsAtZero) {
  Mouse* mouse = Mouse::Get();
  EXPECT_EQ(mouse->GetScroll(), 0);
  // SetScroll adds to the frame's total despite its name: three calls with 1 give 3, and -0.5 then
  // leaves 2.5. Update clears the total.
  mouse->SetScroll(1);
  mouse->SetScroll(1);
  mouse->SetScroll(1);
  EXPECT_EQ(mouse->GetScroll(), 3);
  mouse->SetScroll(-0.5f);
  EXPECT_EQ(mouse->GetScroll(), 2.5f);
  mouse->Update(true);
  EXPECT_EQ(mouse->GetScroll(), 0);
}

// Run in a fresh process because the fixture has already made and updated the mouse. The first
// press has no earlier one to pair with, so it must count as a press and not as a double click.
TEST(InputDevicesProcess, TheFirstPressAfterTheMouseIsMadeIsNoDoubleClick) {
  SandboxHome home;
  const ChildResult run = RunChild({HelperPath("input_probe"), "first-click"}, home.Options());
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(run.out, "new scroll 0 down 0\npressed 1 double 0\n");
}

} // namespace
