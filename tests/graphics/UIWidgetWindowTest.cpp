#include "GraphicsSupport.h"

#include <UI/UIHost.h>
#include <Vex/Renderer.h>
#include <Vex/UI/UIWidget.h>

#include <vector>

using namespace VexTest;
using Vex::V2;

namespace {

// The platform's host, with every scissor rectangle it pushes recorded.
class RecordingPlatformHost : public UIHost {
public:
  struct Scissor {
    V2 position, size;
  };
  std::vector<Scissor> pushed;

  RecordingPlatformHost() : platform(GetPlatformUIHost()) { SetUIHost(this); }
  ~RecordingPlatformHost() override { SetUIHost(nullptr); }
  float GetFrameTime() override { return platform->GetFrameTime(); }
  V2 GetWindowSize() override { return platform->GetWindowSize(); }
  void PushScissor(const V2& position, const V2& size) override {
    pushed.push_back(Scissor{position, size});
    platform->PushScissor(position, size);
  }
  void PopScissor() override { platform->PopScissor(); }

private:
  UIHost* platform;
};

// Paints its whole unclipped rectangle white through the renderer, in the
// pixel coordinates of the test window (y up).
class WhiteQuad : public UIWidget, public UIDrawHandler {
public:
  explicit WhiteQuad(const V2& size) {
    MakeDrawable();
    drawable->handler = this;
    Resize(size, true)->SetVisible(true, true)->SetGreed(V2(0, 0));
  }
  void Draw(UIWidget*, UIState&, const UIDrawInfo& info) override {
    Vex::GetRenderer()->DrawQuad(V2(info.min.x, kWindowHeight - info.max.y), V2(info.max.x, kWindowHeight - info.min.y),
                                 0);
  }
};

class UIWidgetWindowTest : public GraphicsTest {};

// A quad larger than its clipping ancestor lights exactly the scissor
// rectangle the ancestor pushed; a docked quad outside the ancestor is
// painted within the window's rectangle.
TEST_F(UIWidgetWindowTest, TheRecordedScissorRectanglesAreThePixelsThatArePainted) {
  RecordingPlatformHost host;
  ASSERT_EQ(host.GetWindowSize(), V2(kWindowWidth, kWindowHeight));
  UIState state;
  Vex::AutoPtr<UIWidget> root(CreateUIWidget()->SetLayout(UILayoutFree)->SetClips(false)->SetVisible(true, true));
  UIWidget* frame = CreateUIWidget()->SetLayout(UILayoutFree)->SetExpandable(false, false)->SetVisible(true, true);
  frame->Resize(V2(200, 150), true)->SetGreed(V2(0, 0));
  WhiteQuad* big = new WhiteQuad(V2(400, 400));
  WhiteQuad* docked = new WhiteQuad(V2(30, 20));
  frame->Add(big, V2(-50, -50));
  frame->Dock(docked, UIDockBelowCenter);
  root->Add(frame, V2(100, 200));
  root->base->maxSize = V2(kWindowWidth, kWindowHeight);
  UIRunFrame(state, root.Get());
  ASSERT_EQ(host.pushed.size(), 3u); // the frame's clip in the update and the draw, the dock's window
  const RecordingPlatformHost::Scissor clip = host.pushed[1];
  EXPECT_EQ(clip.position, V2(100, kWindowHeight - 350));
  EXPECT_EQ(clip.size, V2(200, 150));
  const int x0 = static_cast<int>(clip.position.x), y0 = static_cast<int>(clip.position.y);
  const int x1 = x0 + static_cast<int>(clip.size.x), y1 = y0 + static_cast<int>(clip.size.y);
  struct Probe {
    int x, y;
    Rgba colour;
  };
  const Probe probes[] = {{x0, y0, kWhite},         {x1 - 1, y1 - 1, kWhite}, {x0 - 1, y0, kBlack},
                          {x0, y0 - 1, kBlack},     {x1, y1 - 1, kBlack},     {x1 - 1, y1, kBlack},
                          {(x0 + x1) / 2, y0 + 10, kWhite},
                          // The docked quad: centred 5 pixels below the frame, outside its clip.
                          {100 + 85, kWindowHeight - 356, kWhite}, {100 + 114, kWindowHeight - 374, kWhite},
                          {100 + 84, kWindowHeight - 356, kBlack}, {100 + 100, kWindowHeight - 376, kBlack}};
  for (const Probe& p : probes)
    EXPECT_TRUE(Near(Pixel(p.x, p.y), p.colour)) << "at (" << p.x << ", " << p.y << "): " << Pixel(p.x, p.y);
  EXPECT_EQ(host.pushed[2].position, V2(0, 0));
  EXPECT_EQ(host.pushed[2].size, V2(kWindowWidth, kWindowHeight));
  TheRenderer().SetScissorOff();
}

} // namespace
