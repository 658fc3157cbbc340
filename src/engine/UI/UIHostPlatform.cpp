// The platform's host where the build has a window and a renderer.

#include "UI/UIHost.h"

#include <Vex/InputSource.h>
#include <Vex/Program.h>
#include <Vex/Renderer.h>

namespace {

class PlatformHost : public UIHost {
public:
  float GetFrameTime() override {
    Vex::Program* program = Vex::GetActiveProgram();
    // Without an active program the time is 0, so the exponential easing factors computed from it
    // are 0 as well and the animations stand still.
    return program ? program->frameTime : 0.0f;
  }
  Vex::V2 GetWindowSize() override {
    const Vex::V2T<int> size = Vex::GetInputSource()->GetWindowSize();
    return Vex::V2(static_cast<float>(size.x), static_cast<float>(size.y));
  }
  void PushScissor(const Vex::V2& position, const Vex::V2& size) override {
    Vex::GetRenderer()->PushScissorOn(position, size);
  }
  void PopScissor() override { Vex::GetRenderer()->PopScissor(); }
};

} // namespace

UIHost* GetPlatformUIHost() {
  // Built on the first call and shared by later ones; callers must not delete it.
  static PlatformHost host;
  return &host;
}
