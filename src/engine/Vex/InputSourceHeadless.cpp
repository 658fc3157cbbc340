// The input source of a build without a window system: no window, no focus,
// nothing held, no events.

#include <Vex/InputSource.h>

namespace Vex {
namespace {

class HeadlessInputSource : public InputSource {
public:
  bool HasFocus() override { return false; }
  bool IsKeyDown(Key::Enum) override { return false; }
  bool IsMouseButtonDown(MouseButton::Enum) override { return false; }
  V2T<int> GetMousePosition() override { return V2T<int>(0, 0); }
  void SetMousePosition(int, int) override {}
  void SetCursorVisible(bool) override {}
  V2T<int> GetWindowSize() override { return V2T<int>(1, 1); }
  bool IsJoystickButtonDown(uint, uint) override { return false; }
  float GetJoystickAxisPosition(uint, uint) override { return 0; }
  bool PollEvent(Window&, WindowEvent&) override { return false; }
};

} // namespace

InputSource* GetPlatformInputSource() {
  static HeadlessInputSource source;
  return &source;
}

} // namespace Vex
