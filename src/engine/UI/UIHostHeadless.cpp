// The platform's host where the build has no window: no program, so no frame
// time, and no renderer, so no scissor rectangles.

#include "UI/UIHost.h"

#include <Vex/InputSource.h>

namespace {

class HeadlessHost : public UIHost {
public:
  float GetFrameTime() override { return 0.0f; }
  Vex::V2 GetWindowSize() override {
    const Vex::V2T<int> size = Vex::GetInputSource()->GetWindowSize();
    return Vex::V2(static_cast<float>(size.x), static_cast<float>(size.y));
  }
  void PushScissor(const Vex::V2&, const Vex::V2&) override {}
  void PopScissor() override {}
};

} // namespace

UIHost* GetPlatformUIHost() {
  static HeadlessHost host;
  return &host;
}
