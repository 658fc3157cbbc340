/*
 * Checks the viewport's coordinate mapping, its stack of active viewports and its effect on
 * OpenGL. The plain tests compute on viewports alone, while the fixture's tests need a window and
 * renderer. Tables pair window viewports, where y runs down, with others, where y runs up, so a
 * lost or doubled flip shows. The stack tests compare against whatever was active before, so they
 * don't depend on test order.
 */
#include "GraphicsSupport.h"

#include <Vex/GL.h>
#include <Vex/Viewport.h>

#include <vector>

using namespace Vex;
using namespace VexTest;

namespace {

::testing::AssertionResult Near(const V2& a, const V2& b) {
  // The tolerance is absolute and per axis. Floats near 800 lie about 0.00006 apart, so it leaves
  // room for one rounding step there. A NaN fails both comparisons and so counts as a mismatch.
  if (std::fabs(a.x - b.x) <= 1e-4f && std::fabs(a.y - b.y) <= 1e-4f) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << a << " is not " << b;
}

// The caller owns the result; the tests here put it in a unique_ptr at once.
Viewport* MakeViewport(bool isWindow, V2 position, V2 size) {
  Viewport* viewport = new Viewport(isWindow);
  viewport->position = position;
  viewport->size = size;
  return viewport;
}

TEST(Viewport, MapsPixelsToNormalisedDeviceCoordinatesWithYDownInAWindow) {
  struct Case {
    bool isWindow;
    V2 position, size, pixel, ndc;
  };
  // Fourth from last point aside, the flip touches y only: pixel (400, 160) of 800 x 640 lies a
  // quarter down, giving 1 - 2 * 0.25 = 0.5 in a window. In the last case the position comes off
  // first: (250 - 100) / 200 = 0.75 gives x 0.5, and (75 - 50) / 100 = 0.25 gives y -0.5,
  // unflipped.
  const Case cases[] = {
      {true, V2(0, 0), V2(800, 640), V2(0, 0), V2(-1, 1)},
      {true, V2(0, 0), V2(800, 640), V2(800, 640), V2(1, -1)},
      {true, V2(0, 0), V2(800, 640), V2(400, 160), V2(0, 0.5f)},
      {false, V2(0, 0), V2(800, 640), V2(0, 0), V2(-1, -1)},
      {false, V2(0, 0), V2(800, 640), V2(800, 640), V2(1, 1)},
      {true, V2(100, 50), V2(200, 100), V2(100, 50), V2(-1, 1)},
      {false, V2(100, 50), V2(200, 100), V2(250, 75), V2(0.5f, -0.5f)},
  };
  for (const Case& c : cases) {
    std::unique_ptr<Viewport> viewport(MakeViewport(c.isWindow, c.position, c.size));
    EXPECT_TRUE(Near(viewport->ToNDC(c.pixel), c.ndc)) << c.pixel << (c.isWindow ? " in a window" : "");
    EXPECT_TRUE(Near(viewport->FromNDC(c.ndc), c.pixel)) << c.ndc << (c.isWindow ? " in a window" : "");
  }
}

TEST(Viewport, ConvertsBackAndForth) {
  for (bool isWindow : {true, false}) {
    std::unique_ptr<Viewport> viewport(MakeViewport(isWindow, V2(30, 40), V2(640, 480)));
    // Transform scales a fraction of the size and adds the position, 30 + 0.25 * 640 = 190 and 40
    // + 0.5 * 480 = 280, with no flip in either mode.
    EXPECT_TRUE(Near(viewport->Transform(V2(0.25f, 0.5f)), V2(190, 280)));
    EXPECT_TRUE(Near(viewport->InvTransform(V2(190, 280)), V2(0.25f, 0.5f)));
    // Points outside the viewport, such as (2, 3), must survive the round trip too, so nothing may
    // clamp.
    for (const V2& p : {V2(0, 0), V2(-1, 1), V2(0.3f, -0.7f), V2(2, 3)}) {
      EXPECT_TRUE(Near(viewport->ToNDC(viewport->FromNDC(p)), p)) << p;
      EXPECT_TRUE(Near(viewport->InvTransform(viewport->Transform(p)), p)) << p;
    }
  }
}

TEST(Viewport, StackOfActiveViewports) {
  Viewport* const below = GetViewport();
  // The bottom entry only when the stack was empty.
  Viewport first(false);
  EXPECT_EQ(GetViewport(), below ? below : &first);
  {
    Viewport pushed(false);
    pushed.PushActive();
    EXPECT_EQ(GetViewport(), &pushed);
    Viewport other(false);
    other.PushActive();
    other.PopActive();
    EXPECT_EQ(GetViewport(), &pushed);
  } // popped by its destructor, being on top
  EXPECT_EQ(GetViewport(), below ? below : &first);
  {
    // Locals are destroyed in reverse order, so notOnTop must be declared second to die while
    // pushed is still on top.
    Viewport pushed(false), notOnTop(false);
    pushed.PushActive();
  } // notOnTop goes first and leaves the stack alone
  EXPECT_EQ(GetViewport(), below ? below : &first);
}

class ViewportTest : public GraphicsTest {};

TEST_F(ViewportTest, UseSetsTheOpenGLViewportMirroredAgainstTheWindowHeight) {
  struct Case {
    unsigned windowWidth, windowHeight;
    bool isWindow;
    V2 position, size;
    std::vector<GLint> expected;
  };
  // OpenGL counts y from the bottom, so a window viewport starts at 600 - 50 - 100 = 450. The
  // fractional case fixes the rounding: 600 - 20.9 - 40.5 = 538.6 is cut to 538, whereas cutting
  // each term first would give 540.
  const Case cases[] = {
      {800, 640, true, V2(0, 0), V2(800, 640), {0, 0, 800, 640}},
      {800, 600, true, V2(100, 50), V2(200, 100), {100, 450, 200, 100}},
      {800, 600, false, V2(100, 50), V2(200, 100), {100, 50, 200, 100}},
      {800, 600, true, V2(10.7f, 20.9f), V2(30.9f, 40.5f), {10, 538, 30, 40}},
  };
  for (const Case& c : cases) {
    TheWindow().Create(c.windowWidth, c.windowHeight, "viewports", true, false);
    std::unique_ptr<Viewport> viewport(MakeViewport(c.isWindow, c.position, c.size));
    EXPECT_EQ(viewport->Use(), viewport.get());
    std::vector<GLint> actual(4);
    glGetIntegerv(GL_VIEWPORT, actual.data());
    EXPECT_EQ(actual, c.expected) << c.position << " " << c.size << " in a window " << c.windowHeight << " high";
  }
}

TEST_F(ViewportTest, LoadMatrixMakesDrawingCoordinatesTheViewportsPixels) {
  struct Case {
    bool isWindow;
    V2 pixel, ndc;
  };
  const V2 size(400, 200);
  const Case cases[] = {{true, V2(0, 0), V2(-1, 1)},   {true, V2(400, 200), V2(1, -1)}, {true, V2(100, 150), V2(-0.5f, -0.5f)},
                        {false, V2(0, 0), V2(-1, -1)}, {false, V2(400, 200), V2(1, 1)}, {false, V2(100, 150), V2(-0.5f, 0.5f)}};
  for (const Case& c : cases) {
    std::unique_ptr<Viewport> viewport(MakeViewport(c.isWindow, V2(0, 0), size));
    viewport->LoadMatrix();
    const V3 ndc = TheRenderer().GetProjMatrix().TransformV3Norm(V3(c.pixel.x, c.pixel.y, 0), 1);
    EXPECT_TRUE(Near(V2(ndc.x, ndc.y), c.ndc)) << c.pixel << (c.isWindow ? " in a window viewport" : "");
  }

  // Drawn through the window's own viewport: y runs down from the top edge.
  TheWindow().viewport.Use();
  TheWindow().viewport.LoadMatrix();
  // Pixel counts rows from the bottom, so the quad near the top edge is found at height - 15, and
  // the black pixel at 15 rules out an unflipped drawing.
  TheRenderer().SetGLMatrices()->SetColor(V3(0, 1, 0), 1)->DrawQuad(V2(10, 10), V2(20, 20), 0);
  EXPECT_EQ(Pixel(15, kWindowHeight - 15), kGreen);
  EXPECT_EQ(Pixel(15, 15), kBlack);
}

TEST_F(ViewportTest, StackMisuseStopsTheProgram) {
  // The conditions set the stack's rules: a push needs fewer than 100 entries, a pop needs a
  // non-empty stack with this viewport on top.
  const InvariantCase cases[] = {
      {"viewport-push-full", "src/engine/Vex/Viewport", "15", "gActive.size() < 100"},
      {"viewport-pop-empty", "src/engine/Vex/Viewport", "20", "!gActive.empty()"},
      {"viewport-pop-not-top", "src/engine/Vex/Viewport", "21", "gActive.back() == this"},
  };
  ExpectGraphicsInvariantReports(cases);
}

} // namespace
