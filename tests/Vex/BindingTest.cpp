/*
 * Exercises input bindings, the button and axis objects that read the keyboard, mouse and
 * joysticks, against faked devices. A test writes raw state into the fixture's input, calls
 * NextFrame to let the devices take it in, and then asks the bindings what they report. Some state
 * is read live and some only at an update, so whether a change is made before or after NextFrame
 * decides if it counts as held, pressed or moved. Further tests capture a binding from current
 * input, and save and load bindings through memory to check their fields, their bytes and their
 * behaviour with out-of-range values.
 */
#include "support/FakeInput.h"

#include <Vex/Axis.h>
#include <Vex/Button.h>
#include <Vex/Joystick.h>
#include <Vex/Keyboard.h>
#include <Vex/Location.h>
#include <Vex/Mouse.h>
#include <Vex/Serializer.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace Vex;
using namespace VexTest;

namespace {

// Bindings over a faked keyboard, mouse and joysticks, with the window's
// focus: every device starts the test with nothing held or pressed.
class BindingTest : public testing::Test {
protected:
  // Shared by the whole test as the source of device state. Being a member, it is constructed
  // before the fixture's constructor body runs the first updates.
  FakeInput input;

  // Two frames are needed because the devices outlast a single test: the first takes in the fresh
  // input, and the second makes that the previous state too, so no leftover change counts as a
  // press or a move.
  BindingTest() {
    input.focus = true;
    NextFrame();
    NextFrame();
  }
  // Runs after every test body, so any test on this fixture also fails if a binding asked for a
  // key, button or axis outside the device's range.
  ~BindingTest() override { EXPECT_EQ(input.outOfRange, std::vector<std::string>()); }

  // The devices' updates at the start of a frame, as the main loop makes them.
  void NextFrame() {
    // Updating also ends the previous frame's key presses, so a test must call Press after
    // NextFrame, not before it.
    Mouse::Get()->Update(true);
    Keyboard::Get()->Update();
    for (uint j = 0; j < Joystick::GetCount(); ++j) Joystick::Get(j)->Update();
  }
  // A key press event of this frame, the key held.
  void Press(Key::Enum key) {
    // Both parts are needed: the held state answers IsDown, while the event answers IsPressed and
    // feeds capture. Setting only the array models a key held from earlier.
    input.keys[key] = true;
    Keyboard::Get()->OnKeyPressed(key, 0);
  }
};

// Saves the binding and loads it back; whether the load was valid.
template <class Base>
bool RoundTrip(AutoPtr<Base>& saved, AutoPtr<Base>& loaded) {
  // The result only says whether the stream was valid. Callers still have to compare the loaded
  // fields, as a wrong value can load without an error.
  LocationMemory memory;
  SaveObject(saved, memory, 0);
  return LoadObject(loaded, memory, 0);
}

// Directions that a stored float can hold but that name neither side of an axis.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInfinity = std::numeric_limits<float>::infinity();

// --- Making and naming

TEST_F(BindingTest, CreateMakesASingleKeyWithoutModifiersAndAKeyWithModifiersWithAny) {
  struct Case {
    bool shift, alt, ctrl;
  };
  const Case cases[] = {{false, false, false}, {true, false, false}, {false, true, false},
                        {false, false, true},  {true, true, true}};
  for (const Case& c : cases) {
    AutoPtr<Button> button = Button::Create(Key::S, c.shift, c.alt, c.ctrl);
    // With no modifier asked for, the plain key type is expected and the modifier checks below do
    // not apply. One flag is enough to get the other type.
    if (!c.shift && !c.alt && !c.ctrl) {
      const SingleKey* single = dynamic_cast<const SingleKey*>(button.Get());
      ASSERT_NE(single, nullptr);
      EXPECT_EQ(single->key, Key::S);
      continue;
    }
    const KeyWithModifiers* modified = dynamic_cast<const KeyWithModifiers*>(button.Get());
    // The cast doubles as the type check and must stop the test when it fails, since the fields
    // are read through its result.
    ASSERT_NE(modified, nullptr) << c.shift << c.alt << c.ctrl;
    EXPECT_EQ(modified->key, Key::S);
    EXPECT_EQ(modified->shift, c.shift);
    EXPECT_EQ(modified->alt, c.alt);
    EXPECT_EQ(modified->ctrl, c.ctrl);
  }
  AutoPtr<Button> mouse = Button::Create(MouseButton::X2);
  const ControlMouseButton* control = dynamic_cast<const ControlMouseButton*>(mouse.Get());
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->button, MouseButton::X2);

  AutoPtr<Axis> joystick = Axis::Create(5, JoystickAxis::PovX);
  const AxisJoystick* stick = dynamic_cast<const AxisJoystick*>(joystick.Get());
  ASSERT_NE(stick, nullptr);
  EXPECT_EQ(stick->joystick, 5u);
  EXPECT_EQ(stick->axis, JoystickAxis::PovX);
  AutoPtr<Axis> x = Axis::CreateMouseX(), y = Axis::CreateMouseY();
  ASSERT_NE(dynamic_cast<const AxisMouse*>(x.Get()), nullptr);
  ASSERT_NE(dynamic_cast<const AxisMouse*>(y.Get()), nullptr);
  // The two mouse axes share one class and differ only in this flag.
  EXPECT_FALSE(dynamic_cast<const AxisMouse*>(x.Get())->vertical);
  EXPECT_TRUE(dynamic_cast<const AxisMouse*>(y.Get())->vertical);
}

TEST_F(BindingTest, BindingsAreNamedForDisplay) {
  struct Case {
    // A raw pointer lets the cases sit in a plain array; the loop hands each one to an AutoPtr,
    // which then owns it.
    Button* button;
    const char* name;
  };
  // Modifiers are written in the order Ctrl, Shift, Alt, whatever the order of the constructor's
  // flags. An axis button ends in + for a direction above 0 and in - otherwise, so direction 0
  // gives "Mouse Y -". Values outside an enum get a fixed word instead of a table lookup.
  const Case cases[] = {
      {new SingleKey(Key::A), "A"},
      {new SingleKey(Key::Numpad7), "Numpad 7"},
      {new SingleKey(Key::Add), "Unknown"},
      {new SingleKey(Key::Unknown), "Unknown"},
      {new SingleKey(static_cast<Key::Enum>(-3)), "Unknown"},
      {new SingleKey(static_cast<Key::Enum>(4096)), "Unknown"},
      {new JoystickButton(2, 17), "Joystick 2 - 17"},
      {new JoystickButton(0, 0), "Joystick 0 - 0"},
      {new JoystickButton(8, 32), "Joystick 8 - 32"},
      {new JoystickButton(4294967295u, 1000), "Joystick 4294967295 - 1000"},
      {new ControlMouseButton(MouseButton::Right), "Right Mouse"},
      {new ControlMouseButton(MouseButton::X1), "Mouse X1"},
      {new ControlMouseButton(static_cast<MouseButton::Enum>(5)), "INVALID"},
      {new ControlMouseButton(static_cast<MouseButton::Enum>(-1)), "INVALID"},
      {new AxisButton(Axis::Create(1, JoystickAxis::Y), 1), "Joy 1 Y +"},
      {new AxisButton(Axis::Create(7, JoystickAxis::PovY), -1), "Joy 7 PovY -"},
      {new AxisButton(Axis::Create(12, static_cast<JoystickAxis::Enum>(8)), 1), "Joy 12 Unknown +"},
      {new AxisButton(Axis::CreateMouseX(), -1), "Mouse X -"},
      {new AxisButton(Axis::CreateMouseY(), 1), "Mouse Y +"},
      {new AxisButton(Axis::CreateMouseY(), 0), "Mouse Y -"},
      {new KeyWithModifiers(Key::S, false, false, false), "S"},
      {new KeyWithModifiers(Key::S, false, false, true), "Ctrl-S"},
      {new KeyWithModifiers(Key::S, true, false, false), "Shift-S"},
      {new KeyWithModifiers(Key::S, false, true, false), "Alt-S"},
      {new KeyWithModifiers(Key::S, true, false, true), "Ctrl-Shift-S"},
      {new KeyWithModifiers(Key::S, false, true, true), "Ctrl-Alt-S"},
      {new KeyWithModifiers(Key::S, true, true, false), "Shift-Alt-S"},
      {new KeyWithModifiers(Key::F12, true, true, true), "Ctrl-Shift-Alt-F12"},
      {new KeyWithModifiers(static_cast<Key::Enum>(777), false, false, true), "Ctrl-Unknown"},
  };
  for (const Case& c : cases) {
    AutoPtr<Button> owned(c.button);
    EXPECT_EQ(owned->GetName(), c.name);
  }
  // An axis on its own has no side, so its name carries no sign.
  EXPECT_EQ(AxisJoystick(3, JoystickAxis::Z).GetName(), "Joy 3 Z");
  EXPECT_EQ(AxisJoystick(0, static_cast<JoystickAxis::Enum>(-1)).GetName(), "Joy 0 Unknown");
  EXPECT_EQ(AxisMouse(false).GetName(), "Mouse X");
  EXPECT_EQ(AxisMouse(true).GetName(), "Mouse Y");
}

// --- Keys and modifiers

TEST_F(BindingTest, AKeyWithModifiersNeedsItsModifiersAndAllowsOthers) {
  struct Case {
    bool shift, alt, ctrl;            // required
    std::vector<Key::Enum> held;      // besides S, pressed this frame
    bool down;
  };
  // Required modifiers are a minimum, and the left or right key satisfies each. With all three
  // required, L Shift and R Alt still lack Ctrl, so the binding stays up; with only Ctrl required,
  // an extra Shift does no harm.
  const Case cases[] = {
      {false, false, true, {Key::LControl}, true},
      {false, false, true, {Key::RControl}, true},
      {false, false, true, {Key::LControl, Key::LShift}, true},  // Ctrl+S fires with Ctrl+Shift+S
      {false, false, true, {Key::RControl, Key::RAlt, Key::RShift}, true},
      {false, false, true, {}, false},
      {false, false, true, {Key::LShift}, false},
      {false, false, true, {Key::LAlt, Key::RAlt}, false},
      {true, false, false, {Key::RShift}, true},
      {true, false, false, {Key::LControl}, false},
      {false, true, false, {Key::LAlt}, true},
      {false, true, false, {Key::RAlt}, true},
      {false, true, false, {Key::LShift}, false},
      {true, true, true, {Key::LShift, Key::RAlt, Key::RControl}, true},
      {true, true, true, {Key::LShift, Key::RAlt}, false},
      {true, true, true, {Key::LShift, Key::LControl}, false},
      {true, true, true, {Key::LAlt, Key::LControl}, false},
  };
  for (const Case& c : cases) {
    // Keys and press events carry over from the case before, so both are cleared: the array by
    // hand, the events by the new frame.
    for (bool& key : input.keys) key = false;
    NextFrame();
    // The modifiers are only held, without a press event, so IsPressed must take the event from
    // the main key and just the held state from the modifiers.
    for (Key::Enum key : c.held) input.keys[key] = true;
    Press(Key::S);
    KeyWithModifiers binding(Key::S, c.shift, c.alt, c.ctrl);
    const std::string name = binding.GetName() + " with " + std::to_string(c.held.size()) + " modifiers";
    EXPECT_EQ(binding.IsDown(), c.down) << name;
    EXPECT_EQ(binding.IsPressed(), c.down) << name;
    // Held but not pressed this frame.
    NextFrame();
    EXPECT_EQ(binding.IsDown(), c.down) << name;
    EXPECT_FALSE(binding.IsPressed()) << name;
    // Modifiers alone.
    input.keys[Key::S] = false;
    // No frame passes after the release, which shows that the held state is read live and not from
    // the last update.
    EXPECT_FALSE(binding.IsDown()) << name;
  }
}

TEST_F(BindingTest, KeysReadUpWithoutFocusAndThePlusKeyNeverReadsDown) {
  Press(Key::Q);
  // Held in the fake just as Q is, yet the binding below must still read up.
  input.keys[Key::Plus] = true;
  SingleKey q(Key::Q), plus(Key::Plus);
  EXPECT_TRUE(q.IsDown());
  EXPECT_TRUE(q.IsPressed());
  EXPECT_FALSE(plus.IsDown());
  // Focus is dropped without a new frame, so IsDown has to check it at the time of the call.
  input.focus = false;
  EXPECT_FALSE(q.IsDown());
  EXPECT_FALSE(Keyboard::Get()->IsDown(Key::Q));
  // The frame's press was delivered while the window had focus.
  EXPECT_TRUE(q.IsPressed());
}

TEST_F(BindingTest, TheFirstAndLastKeysAndTheUnknownKeyAreBindable) {
  // Covers the ends of the key range, where an off-by-one bound would show, and the Unknown value,
  // which can be held and pressed like a real key.
  for (Key::Enum key : {Key::A, Key::RShift, Key::Unknown}) {
    for (bool& held : input.keys) held = false;
    NextFrame();
    // Set after the clearing loop and the new frame, so that the binding with Ctrl has its
    // modifier in each round.
    input.keys[Key::LControl] = true;
    Press(key);
    SingleKey single(key);
    KeyWithModifiers withCtrl(key, false, false, true);
    EXPECT_TRUE(single.IsDown()) << key;
    EXPECT_TRUE(single.IsPressed()) << key;
    EXPECT_TRUE(withCtrl.IsDown()) << key;
    EXPECT_TRUE(withCtrl.IsPressed()) << key;
  }
}

// --- Mouse, joystick and axis buttons

TEST_F(BindingTest, MouseAndJoystickButtonsFollowTheirDevices) {
  ControlMouseButton right(MouseButton::Right);
  JoystickButton trigger(6, 31);
  input.mouseButtons[MouseButton::Right] = true;
  input.joystickButtons[6][31] = true;
  // One update serves both devices but they differ afterwards: the mouse reports a press for the
  // frame in which the update first sees the button, while the joystick compares the live state
  // with what the update recorded.
  NextFrame();
  EXPECT_TRUE(right.IsDown());
  EXPECT_TRUE(right.IsPressed());
  EXPECT_TRUE(trigger.IsDown());
  EXPECT_FALSE(trigger.IsPressed());  // recorded down by the update
  NextFrame();
  EXPECT_TRUE(right.IsDown());
  EXPECT_FALSE(right.IsPressed());
  // The release has to be recorded by an update first. Only then does setting the button again
  // differ from the recorded state and count as a press.
  input.joystickButtons[6][31] = false;
  NextFrame();
  input.joystickButtons[6][31] = true;
  EXPECT_TRUE(trigger.IsPressed());
  // The neighbouring button and the neighbouring joystick stay up, which would catch swapped or
  // shifted indices.
  EXPECT_FALSE(JoystickButton(6, 30).IsDown());
  EXPECT_FALSE(JoystickButton(5, 31).IsDown());
}

TEST_F(BindingTest, AnAxisButtonIsDownBeyondATenthOnItsSide) {
  struct Case {
    float axis;  // -100 to 100
    float direction;
    bool down;
  };
  // The raw value is the axis divided by 100 and must lie strictly beyond 0.1 on the chosen side:
  // 11 gives 0.11 and is down, 10 gives 0.1 and is not. A direction other than 1 or -1 is never
  // down here, not even 0.5 with the stick at 50.
  const Case cases[] = {{50, 1, true},       {50, -1, false},      {-50, -1, true},   {-50, 1, false},
                        {11, 1, true},       {10, 1, false},       {-11, -1, true},   {-10, -1, false},
                        {0, 1, false},       {100, 1, true},       {-100, -1, true},  {50, 0, false},
                        {50, 0.5f, false},   {50, kNaN, false},    {-50, kNaN, false}, {50, kInfinity, false},
                        {-50, -kInfinity, false}};
  for (const Case& c : cases) {
    // The new position is read without an update. The last recorded position stays centred through
    // the loop, so a binding that is down has also just been pressed.
    input.joystickAxes[2][3] = c.axis;
    AxisButton binding(Axis::Create(2, JoystickAxis::R), c.direction);
    EXPECT_EQ(binding.IsDown(), c.down) << c.axis << " " << c.direction;
    EXPECT_EQ(binding.IsPressed(), c.down) << c.axis << " " << c.direction;
  }
}

// --- Axes

TEST_F(BindingTest, TheMouseAxisSpansHalfTheSmallerExtentFromTheCentre) {
  struct Case {
    int width, height, x, y;
    float horizontal, vertical;
  };
  // Expected values are (position - extent / 2) / (smaller extent / 2), clamped to -1..1. At
  // 800x400 and x = 300 that is (300 - 400) / 200 = -0.5; at 300x900 and y = 500 it is (500 - 450)
  // / 150 = 1/3; at 400x400 and y = 1000 the 4 is cut to 1.
  const Case cases[] = {
      // A square window: -1 at the left and top edges, 0 in the centre, 1 at the right and bottom.
      {400, 400, 0, 0, -1, -1},
      {400, 400, 200, 200, 0, 0},
      {400, 400, 400, 400, 1, 1},
      {400, 400, 100, 300, -0.5f, 0.5f},
      // A wide window saturates before its left and right edges.
      {800, 400, 0, 0, -1, -1},
      {800, 400, 200, 200, -1, 0},
      {800, 400, 300, 100, -0.5f, -0.5f},
      {800, 400, 400, 400, 0, 1},
      {800, 400, 600, 200, 1, 0},
      {800, 400, 800, 200, 1, 0},
      // A tall one before its top and bottom.
      {300, 900, 150, 150, 0, -1},
      {300, 900, 0, 500, -1, 1.0f / 3},
      // Outside the window (a captured pointer).
      {400, 400, -50, 1000, -1, 1},
  };
  AxisMouse x(false), y(true);
  for (const Case& c : cases) {
    input.windowSize = V2T<int>(c.width, c.height);
    input.mouse = V2T<int>(c.x, c.y);
    // The mouse takes in the new pointer position in its update, so the frame must come before the
    // axes are read.
    NextFrame();
    EXPECT_FLOAT_EQ(x.GetRaw(), c.horizontal) << c.width << "x" << c.height << " at " << c.x << "," << c.y;
    EXPECT_FLOAT_EQ(y.GetRaw(), c.vertical) << c.width << "x" << c.height << " at " << c.x << "," << c.y;
    // With the default dead zone of 0 and exponent of 1, the shaped value equals the raw one.
    EXPECT_FLOAT_EQ(x.Get(), c.horizontal);
  }
}

TEST_F(BindingTest, TheShapedValueIsTheRawOnePastTheDeadZoneToThePower) {
  struct Case {
    float deadZone, exponent, raw, shaped;
  };
  // The size is shaped as ((|raw| - deadZone) / (1 - deadZone)) ^ exponent and the sign put back.
  // For 0.2, 2 and -0.6 that is (0.4 / 0.8)^2 = 0.25, so -0.25. A raw value at or inside the dead
  // zone gives 0, and full deflection stays at 1 or -1.
  const Case cases[] = {
      // The defaults leave the raw value as it is.
      {0, 1, 0, 0},        {0, 1, 0.37f, 0.37f},  {0, 1, -0.37f, -0.37f}, {0, 1, 1, 1},
      {0, 1, -1, -1},      {0, 1, 0.01f, 0.01f},
      // Past the dead zone, rescaled to [0, 1], then raised.
      {0.2f, 1, 0.6f, 0.5f}, {0.2f, 2, 0.6f, 0.25f},  {0.2f, 2, -0.6f, -0.25f}, {0.2f, 2, 0.1f, 0},
      {0.2f, 2, -0.2f, 0},   {0.2f, 2, 1, 1},         {0.2f, 2, -1, -1},        {0, 3, 0.5f, 0.125f},
      {0.5f, 0.5f, 0.75f, 0.70710677f},
      // A dead zone that covers everything reads 0 (1 - deadZone would divide by 0).
      {1, 1, 1, 0},          {1, 2, -0.5f, 0},        {1.5f, 1, 1, 0},
  };
  for (const Case& c : cases) {
    // The fake holds joystick axes from -100 to 100, while bindings work from -1 to 1.
    input.joystickAxes[0][1] = c.raw * 100;
    AxisJoystick axis(0, JoystickAxis::Y);
    EXPECT_EQ(axis.deadZone, 0);
    EXPECT_EQ(axis.exponent, 1);
    axis.deadZone = c.deadZone;
    axis.exponent = c.exponent;
    // Shaping must leave the raw value alone, even with a dead zone that silences the shaped one.
    EXPECT_FLOAT_EQ(axis.GetRaw(), c.raw);
    EXPECT_NEAR(axis.Get(), c.shaped, 1e-6f) << c.deadZone << " " << c.exponent << " " << c.raw;
  }
}

// --- Capture

TEST_F(BindingTest, ButtonCaptureTakesTheFirstKeyWithTheModifiersHeld) {
  struct Case {
    std::vector<Key::Enum> held;     // held, not pressed
    std::vector<Key::Enum> pressed;  // this frame, in order
    const char* captured;
    bool single;
  };
  // The first press event decides and later ones in the same frame are ignored, so Q then W gives
  // Q. A modifier that is itself pressed is captured alone even while another is held: L Alt under
  // Ctrl gives "L Alt", not "Ctrl-L Alt".
  const Case cases[] = {
      {{}, {Key::LShift}, "L Shift", true},  // a lone modifier is a key of its own
      {{}, {Key::RControl}, "R Control", true},
      {{Key::LControl}, {Key::LAlt}, "L Alt", true},
      {{}, {Key::S}, "S", true},
      {{Key::LControl}, {Key::S}, "Ctrl-S", false},
      {{Key::RShift, Key::LAlt}, {Key::F4}, "Shift-Alt-F4", false},
      {{}, {Key::Q, Key::W}, "Q", true},
      {{Key::RShift}, {Key::LShift, Key::S}, "L Shift", true},
  };
  for (const Case& c : cases) {
    for (bool& key : input.keys) key = false;
    NextFrame();
    // Held keys are set without an event, and so can only add modifiers to the capture, not be
    // captured themselves.
    for (Key::Enum key : c.held) input.keys[key] = true;
    for (Key::Enum key : c.pressed) Press(key);
    AutoPtr<Button> captured = Button::Capture();
    ASSERT_TRUE(captured) << c.captured;
    EXPECT_EQ(captured->GetName(), c.captured);
    // The name alone cannot tell the two types apart, because a key with no modifiers set has the
    // same name as a single key.
    EXPECT_EQ(dynamic_cast<SingleKey*>(captured.Get()) != nullptr, c.single) << c.captured;
  }
}

TEST_F(BindingTest, ButtonCaptureTakesMouseButtonsThenJoystickButtonsThenMovedSticks) {
  // With nothing pressed or moved the capture is empty, and callers have to test for that.
  EXPECT_FALSE(Button::Capture());
  // The mouse's first button pressed this frame.
  input.mouseButtons[MouseButton::Middle] = true;
  // Two buttons go down in the same frame; the one earlier in the button order is expected.
  input.mouseButtons[MouseButton::X2] = true;
  NextFrame();
  AutoPtr<Button> captured = Button::Capture();
  ASSERT_TRUE(captured);
  EXPECT_EQ(captured->GetName(), "Middle Mouse");
  // Held from the frame before: no longer pressed.
  NextFrame();
  EXPECT_FALSE(Button::Capture());
  // Released before the joystick part, so that the mouse, which is asked first, cannot take the
  // later captures.
  input.mouseButtons[MouseButton::Middle] = input.mouseButtons[MouseButton::X2] = false;

  // A joystick button held now, even from before.
  input.joystickButtons[3][9] = true;
  // A second joystick holds a button with a lower number, which shows that the search goes by
  // joystick first and by button second.
  input.joystickButtons[5][0] = true;
  NextFrame();
  // The second frame makes the buttons old news. Unlike the mouse, a joystick button is still
  // captured while it is merely held.
  NextFrame();
  captured = Button::Capture();
  ASSERT_TRUE(captured);
  EXPECT_EQ(captured->GetName(), "Joystick 3 - 9");
  input.CentreJoysticks();

  // A stick held still but off-centre captures nothing.
  input.joystickAxes[4][1] = 80;
  // Records 0.8 as the position that later moves are measured from.
  NextFrame();
  EXPECT_FALSE(Button::Capture());
  // Moved further out by more than 0.1 in one frame: that direction.
  input.joystickAxes[4][1] = 95;
  // No update since the 0.8 was recorded, so the move is 0.95 - 0.8 = 0.15, outward and above the
  // limit.
  captured = Button::Capture();
  ASSERT_TRUE(captured);
  EXPECT_EQ(captured->GetName(), "Joy 4 Y +");
  AxisButton* axisButton = dynamic_cast<AxisButton*>(captured.Get());
  ASSERT_NE(axisButton, nullptr);
  EXPECT_EQ(axisButton->direction, 1);
  // Moved back towards the centre: nothing.
  NextFrame();
  // The update above recorded 0.95, so this is a large change, but it leads towards the centre and
  // the stick stays on the positive side.
  input.joystickAxes[4][1] = 30;
  EXPECT_FALSE(Button::Capture());
  // Past the centre to the other side: that side.
  input.joystickAxes[4][1] = -40;
  // Still measured from 0.95, the stick has now crossed the centre, and the side it ends on gives
  // the direction.
  captured = Button::Capture();
  ASSERT_TRUE(captured);
  EXPECT_EQ(captured->GetName(), "Joy 4 Y -");
  // From the far side back to the centre counts as positive.
  NextFrame();
  // The recorded position is now -0.4, so returning to 0 is a move of +0.4 and is taken as
  // positive although the stick ends up centred.
  input.joystickAxes[4][1] = 0;
  captured = Button::Capture();
  ASSERT_TRUE(captured);
  EXPECT_EQ(captured->GetName(), "Joy 4 Y +");
  // Out from the centre by 0.1 exactly is no move; by 0.11 it is.
  NextFrame();
  // The centre was recorded by the frame above. Neither of the next two positions is followed by
  // an update, so both are measured from 0.
  input.joystickAxes[4][1] = 10;
  EXPECT_FALSE(Button::Capture());
  input.joystickAxes[4][1] = 11;
  captured = Button::Capture();
  ASSERT_TRUE(captured);
  EXPECT_EQ(captured->GetName(), "Joy 4 Y +");
}

TEST_F(BindingTest, AxisCaptureTakesTheMouseAfterTwoPixelsThenAMovedJoystickAxis) {
  struct Case {
    int dx, dy;
    int joystick, axis;
    float moved;  // -100 to 100
    const char* captured;
  };
  // The mouse comes first, and its x before its y: (-2, 5) gives Mouse X although y moved further.
  // At (1, 1) neither reaches two pixels, so the joystick decides, where 0.11 counts and 0.1 does
  // not. Either direction of a move names the same axis.
  const Case cases[] = {
      {2, 0, 0, 0, 0, "Mouse X"},     {-2, 5, 0, 0, 0, "Mouse X"},  {1, 2, 0, 0, 0, "Mouse Y"},
      {0, -3, 0, 0, 0, "Mouse Y"},    {1, 1, -1, 0, 0, ""},         {1, 1, 6, 2, 11, "Joy 6 Z"},
      {0, 0, 6, 2, -11, "Joy 6 Z"},   {0, 0, 6, 2, 10, ""},         {5, 0, 1, 7, 50, "Mouse X"},
  };
  for (const Case& c : cases) {
    // Two frames are needed to make a known movement: the first puts the pointer at (100, 100) and
    // the second moves it by exactly dx and dy.
    input.mouse = V2T<int>(100, 100);
    input.CentreJoysticks();
    NextFrame();
    input.mouse = V2T<int>(100 + c.dx, 100 + c.dy);
    NextFrame();
    // Set after the last update, so that the live value differs from the recorded centre. A
    // joystick of -1 marks a case without one.
    if (c.joystick >= 0) input.joystickAxes[c.joystick][c.axis] = c.moved;
    AutoPtr<Axis> captured = Axis::Capture();
    EXPECT_EQ(captured ? captured->GetName() : "", c.captured) << c.dx << "," << c.dy << " " << c.moved;
  }
}

// --- Storage

TEST_F(BindingTest, EveryBindingLoadsAsItWasSaved) {
  {
    AutoPtr<Button> saved(new SingleKey(Key::RShift)), loaded;
    ASSERT_TRUE(RoundTrip(saved, loaded));
    ASSERT_NE(dynamic_cast<SingleKey*>(loaded.Get()), nullptr);
    EXPECT_EQ(dynamic_cast<SingleKey*>(loaded.Get())->key, Key::RShift);
  }
  {
    // Button 300 does not fit in one byte, so a field cut short in storage would come back
    // changed.
    AutoPtr<Button> saved(new JoystickButton(7, 300)), loaded;
    ASSERT_TRUE(RoundTrip(saved, loaded));
    JoystickButton* button = dynamic_cast<JoystickButton*>(loaded.Get());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->joystick, 7u);
    EXPECT_EQ(button->button, 300u);
  }
  {
    AutoPtr<Button> saved(new ControlMouseButton(MouseButton::X1)), loaded;
    ASSERT_TRUE(RoundTrip(saved, loaded));
    ASSERT_NE(dynamic_cast<ControlMouseButton*>(loaded.Get()), nullptr);
    EXPECT_EQ(dynamic_cast<ControlMouseButton*>(loaded.Get())->button, MouseButton::X1);
  }
  {
    AutoPtr<Button> saved(new KeyWithModifiers(Key::F7, true, false, true)), loaded;
    ASSERT_TRUE(RoundTrip(saved, loaded));
    KeyWithModifiers* key = dynamic_cast<KeyWithModifiers*>(loaded.Get());
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->key, Key::F7);
    EXPECT_TRUE(key->shift);
    EXPECT_FALSE(key->alt);
    EXPECT_TRUE(key->ctrl);
  }
  const std::pair<Axis*, float> axisButtons[] = {
      {new AxisJoystick(4, JoystickAxis::V), -1}, {new AxisMouse(true), 1}, {new AxisMouse(false), -1}};
  for (const auto& c : axisButtons) {
    // The axis goes to the button, which goes to the AutoPtr, so each raw pointer in the table is
    // used once.
    AutoPtr<Button> saved(new AxisButton(AutoPtr<Axis>(c.first), c.second)), loaded;
    const std::string name = saved->GetName();
    ASSERT_TRUE(RoundTrip(saved, loaded)) << name;
    AxisButton* button = dynamic_cast<AxisButton*>(loaded.Get());
    ASSERT_NE(button, nullptr) << name;
    EXPECT_EQ(button->direction, c.second);
    ASSERT_TRUE(button->axis);
    // Equal ids mean that the axis came back as the same class, since the id is what selects the
    // class on loading.
    EXPECT_EQ(button->axis->GetSerializationID(), static_cast<AxisButton*>(saved.Get())->axis->GetSerializationID());
    EXPECT_EQ(button->GetName(), name);
    // Null for the two mouse axes, which have no joystick fields to compare.
    if (AxisJoystick* stick = dynamic_cast<AxisJoystick*>(button->axis.Get())) {
      EXPECT_EQ(stick->joystick, 4u);
      EXPECT_EQ(stick->axis, JoystickAxis::V);
    }
  }
  {
    AutoPtr<Axis> saved(new AxisJoystick(2, JoystickAxis::PovY)), loaded;
    // Changed from its default on purpose: the loaded axis must show 0 again, which proves that
    // the value does not travel with the binding.
    saved->deadZone = 0.3f;  // not stored
    ASSERT_TRUE(RoundTrip(saved, loaded));
    AxisJoystick* axis = dynamic_cast<AxisJoystick*>(loaded.Get());
    ASSERT_NE(axis, nullptr);
    EXPECT_EQ(axis->joystick, 2u);
    EXPECT_EQ(axis->axis, JoystickAxis::PovY);
    EXPECT_EQ(axis->deadZone, 0);
    EXPECT_EQ(axis->exponent, 1);
  }
  for (bool vertical : {false, true}) {
    AutoPtr<Axis> saved(new AxisMouse(vertical)), loaded;
    ASSERT_TRUE(RoundTrip(saved, loaded));
    ASSERT_NE(dynamic_cast<AxisMouse*>(loaded.Get()), nullptr);
    EXPECT_EQ(dynamic_cast<AxisMouse*>(loaded.Get())->vertical, vertical);
  }
}

TEST_F(BindingTest, BindingsAreStoredWithTheirIdsAndFieldsInOrder) {
  struct Case {
    Button* button;
    std::vector<uchar> body;  // after the 4-byte version and the pointer id 2
  };
  // Each body starts with the class id. Enums take four bytes, low byte first, and 300 is stored
  // as 254, 44, 1, where 44 + 1 * 256 = 300. An axis button nests its axis as pointer id 3, the
  // axis class id and its fields, and then the direction as a float: 00 00 80 BF is -1. Modifiers
  // are one byte each in the order shift, alt, ctrl.
  const Case cases[] = {
      {new SingleKey(Key::Z), {0, 25, 0, 0, 0}},
      {new JoystickButton(3, 300), {1, 3, 254, 44, 1}},
      {new ControlMouseButton(MouseButton::Right), {2, 2, 0, 0, 0}},
      {new AxisButton(Axis::Create(1, JoystickAxis::U), -1), {3, 3, 0, 1, 4, 0, 0, 0, 0x00, 0x00, 0x80, 0xBF}},
      {new AxisButton(Axis::CreateMouseY(), 1), {3, 3, 1, 1, 0x00, 0x00, 0x80, 0x3F}},
      {new KeyWithModifiers(Key::Tab, true, false, true), {4, 91, 0, 0, 0, 1, 0, 1}},
  };
  for (const Case& c : cases) {
    AutoPtr<Button> saved(c.button);
    LocationMemory memory;
    SaveObject(saved, memory, 0);
    std::vector<uchar> expected = {0, 0, 0, 0, 2};
    expected.insert(expected.end(), c.body.begin(), c.body.end());
    // The comparison below reads this many bytes from the buffer, so a shorter stream has to stop
    // the test here. Longer ones pass, as only the beginning is compared.
    ASSERT_GE(memory.data.size, expected.size()) << saved->GetName();
    EXPECT_EQ(std::vector<uchar>(memory.data.data, memory.data.data + expected.size()), expected) << saved->GetName();
  }
  // New objects from the registry have zeroed fields.
  const std::pair<uint, const char*> made[] = {{0, "A"}, {1, "Joystick 0 - 0"}, {2, "Left Mouse"}, {4, "A"}};
  // Class id 3 is left out and checked separately below, because a new axis button has no axis to
  // take a name from.
  for (const auto& c : made) {
    AutoPtr<Button> button(Button::CreateClass(c.first));
    ASSERT_TRUE(button) << c.first;
    EXPECT_EQ(button->GetSerializationID(), c.first);
    EXPECT_EQ(button->GetName(), c.second);
  }
  AutoPtr<Button> axisButton(Button::CreateClass(3));
  ASSERT_NE(dynamic_cast<AxisButton*>(axisButton.Get()), nullptr);
  EXPECT_FALSE(dynamic_cast<AxisButton*>(axisButton.Get())->axis);
  EXPECT_EQ(dynamic_cast<AxisButton*>(axisButton.Get())->direction, 0);
  // One past the highest button id in use; an unknown id yields null and not an object of some
  // other class.
  EXPECT_EQ(Button::CreateClass(5), nullptr);
  AutoPtr<Axis> stick(Axis::CreateClass(0)), mouse(Axis::CreateClass(1));
  ASSERT_TRUE(stick);
  ASSERT_TRUE(mouse);
  EXPECT_EQ(stick->GetName(), "Joy 0 X");
  EXPECT_EQ(mouse->GetName(), "Mouse X");
  EXPECT_EQ(stick->deadZone, 0);
  // The exponent is the exception to the zeroed fields: it starts at 1, which leaves the axis
  // value unshaped.
  EXPECT_EQ(stick->exponent, 1);
  EXPECT_EQ(Axis::CreateClass(2), nullptr);
}

// Stored bindings out of every range read as up or 0 without asking the
// devices about anything outside theirs (the fixture checks), and are named
// as such.
TEST_F(BindingTest, StoredBindingsOutOfRangeReadUpAndNameThemselvesSafely) {
  // Everything the devices have is switched on, so a binding that wrapped or clamped a bad index
  // onto a real one would read down and fail the test.
  for (bool& key : input.keys) key = true;
  for (bool& button : input.mouseButtons) button = true;
  for (auto& joystick : input.joystickButtons)
    for (bool& button : joystick) button = true;
  for (auto& joystick : input.joystickAxes)
    for (float& axis : joystick) axis = 100;
  NextFrame();
  // Press events are sent after the frame, which would otherwise discard them, and the loop
  // includes the Unknown key itself.
  for (int key = 0; key <= Key::Unknown; ++key) Keyboard::Get()->OnKeyPressed(static_cast<Key::Enum>(key), 0);

  struct Case {
    Button* button;
    const char* name;
  };
  const Case cases[] = {
      {new SingleKey(static_cast<Key::Enum>(101)), "Unknown"},
      {new SingleKey(static_cast<Key::Enum>(-1)), "Unknown"},
      {new SingleKey(static_cast<Key::Enum>(0x7fffffff)), "Unknown"},
      {new KeyWithModifiers(static_cast<Key::Enum>(-100), true, true, true), "Ctrl-Shift-Alt-Unknown"},
      {new KeyWithModifiers(static_cast<Key::Enum>(5000), false, false, false), "Unknown"},
      {new ControlMouseButton(static_cast<MouseButton::Enum>(5)), "INVALID"},
      {new ControlMouseButton(static_cast<MouseButton::Enum>(-2147483647 - 1)), "INVALID"},
      {new JoystickButton(8, 0), "Joystick 8 - 0"},
      {new JoystickButton(0, 32), "Joystick 0 - 32"},
      {new JoystickButton(4000000000u, 4000000000u), "Joystick 4000000000 - 4000000000"},
      {new AxisButton(Axis::Create(8, JoystickAxis::X), 1), "Joy 8 X +"},
      {new AxisButton(Axis::Create(0, static_cast<JoystickAxis::Enum>(8)), 1), "Joy 0 Unknown +"},
      {new AxisButton(Axis::Create(0, static_cast<JoystickAxis::Enum>(-1)), 1), "Joy 0 Unknown +"},
  };
  for (const Case& c : cases) {
    AutoPtr<Button> saved(c.button), loaded;
    // Out-of-range values do not make a stream invalid. They load unchanged, as the names below
    // confirm, and it is the reading that has to cope with them.
    ASSERT_TRUE(RoundTrip(saved, loaded)) << c.name;
    EXPECT_FALSE(loaded->IsDown()) << c.name;
    EXPECT_FALSE(loaded->IsPressed()) << c.name;
    EXPECT_EQ(loaded->GetName(), c.name);
  }
  // The same bindings in range read down.
  EXPECT_TRUE(SingleKey(Key::Unknown).IsPressed());
  // Joystick 7 and button 31 are the last valid indices; the cases above with joystick 8 and
  // button 32 lie just beyond them.
  EXPECT_TRUE(JoystickButton(7, 31).IsDown());
  EXPECT_TRUE(AxisButton(Axis::Create(7, JoystickAxis::PovY), 1).IsDown());
  EXPECT_TRUE(ControlMouseButton(MouseButton::X2).IsDown());
  // The raw value is 0 for a joystick or an axis past the end, though each real axis stands at
  // 100.
  EXPECT_EQ(AxisJoystick(8, JoystickAxis::X).GetRaw(), 0);
  EXPECT_EQ(AxisJoystick(0, static_cast<JoystickAxis::Enum>(8)).GetRaw(), 0);
}

TEST_F(BindingTest, AStoredAxisButtonWithoutAnAxisIsDamagedAndOneWithoutADirectionNeverDown) {
  {
    // The default constructor leaves the axis null. Saving that is allowed, and the load is what
    // reports it.
    AutoPtr<Button> saved(new AxisButton()), loaded;
    EXPECT_FALSE(RoundTrip(saved, loaded));
  }
  // Inside a larger stream, the whole load fails.
  {
    // The damaged entry stands between two good ones, so neither a good start nor a good end may
    // hide it.
    std::vector<Button*> saved = {new SingleKey(Key::A), new AxisButton(), new SingleKey(Key::B)};
    LocationMemory memory;
    SaveObject(saved, memory, 0);
    std::vector<Button*> loaded;
    EXPECT_FALSE(LoadObject(loaded, memory, 0));
    for (Button* button : saved) delete button;
    // Plain pointers in a vector are not freed by it, so the test deletes both lists, including
    // whatever a failed load left behind. Deleting a null entry has no effect.
    for (Button* button : loaded) delete button;
  }
  // Full deflection, so that the unusable direction is the only reason left for the button to read
  // up.
  input.joystickAxes[1][0] = -100;
  for (float direction : {kNaN, kInfinity, -kInfinity}) {
    AutoPtr<Button> saved(new AxisButton(Axis::Create(1, JoystickAxis::X), direction)), loaded;
    // Such a direction is valid in storage, in contrast to a missing axis: the load succeeds and
    // the button simply stays up.
    ASSERT_TRUE(RoundTrip(saved, loaded)) << direction;
    EXPECT_FALSE(loaded->IsDown()) << direction;
    EXPECT_FALSE(loaded->IsPressed()) << direction;
  }
}

} // namespace
