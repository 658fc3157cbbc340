// Runs one action of the input devices and bindings chosen by the first
// argument, so that tests can watch what it does to a process: its output,
// its exit status, its assertion report.

#include "support/FakeInput.h"
#include "support/ManualTime.h"

#include <Vex/Button.h>
#include <Vex/Joystick.h>
#include <Vex/Mouse.h>

#include <cstdio>
#include <string>

namespace {

int Run(const std::string& action) {
  using namespace Vex;
  if (action == "new-joystick") {
    // A joystick made while its stick is off-centre has not moved.
    VexTest::FakeInput input;
    input.joystickAxes[3][0] = 50;
    input.joystickAxes[3][7] = -100;
    // Its buttons start recorded as up: one held when it is made is pressed.
    input.joystickButtons[3][0] = input.joystickButtons[3][31] = true;
    Joystick* joystick = Joystick::Get(3);
    std::printf("delta %g %g\n", joystick->GetAxisDelta(0), joystick->GetAxisDelta(7));
    std::printf("pressed %d %d\n", joystick->IsPressed(0), joystick->IsPressed(31));
    input.joystickAxes[3][0] = 70;
    std::printf("moved %g\n", joystick->GetAxisDelta(0));
    return 0;
  }
  if (action == "first-click") {
    // A left press at once after the mouse is made has no press before it.
    VexTest::ManualTime time;
    VexTest::FakeInput input;
    Mouse* mouse = Mouse::Get();
    // Before its first update the mouse has nothing held and no wheel movement.
    std::printf("new scroll %g down %d\n", mouse->GetScroll(), mouse->IsDown(MouseButton::Left));
    input.mouseButtons[MouseButton::Left] = true;
    time.Advance(0.05);
    mouse->Update(true);
    std::printf("pressed %d double %d\n", mouse->IsPressed(MouseButton::Left), mouse->IsDoubleClick());
    return 0;
  }
  if (action == "joystick-8") Joystick::Get(8);
  if (action == "joystick-huge") Joystick::Get(4294967295u);
  if (action == "axis-button-empty-down") AxisButton().IsDown();
  if (action == "axis-button-empty-pressed") AxisButton().IsPressed();
  if (action == "axis-button-empty-name") AxisButton().GetName();
  std::printf("unknown action %s\n", action.c_str());
  return 2;
}

} // namespace

int main(int argc, char** argv) { return Run(argc > 1 ? argv[1] : ""); }
