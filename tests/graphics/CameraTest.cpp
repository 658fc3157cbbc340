/*
 * Checks a camera's projection, box visibility, rays and place on the camera stack against the
 * matrices the renderer ends up with. The fixture supplies a 100 x 100 viewport, so the aspect
 * ratio is 1 unless a test resizes it. A typical test creates a camera, sets values through its
 * reference accessors, calls Push to build the matrices, then queries the camera or TheRenderer().
 * The stack outlives a single camera, so a test has to pop or delete what it pushed. Misuse is
 * covered last, through named cases and the check each is expected to report.
 */
#include "GraphicsSupport.h"

#include <Vex/Camera.h>
#include <Vex/Math.h>
#include <Vex/Viewport.h>

#include <cmath>
#include <memory>

using namespace Vex;
using namespace VexTest;

namespace {

::testing::AssertionResult Near(const V3& a, const V3& b, float tolerance = 1e-4f) {
  // The tolerance bounds the distance between the points, not each component. A NaN distance fails
  // the comparison, so it counts as not near.
  if (Length(a - b) <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << a << " is not " << b;
}

bool AllFinite(const Matrix& m) {
  for (float value : m.data)
    if (!IsFinite(value)) return false;
  return true;
}

// The renderer and a square viewport on top of the stack, which every
// camera of these tests builds against.
class CameraTest : public GraphicsTest {
protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    // The base SetUp may skip the test; square then stays null, which TearDown checks for.
    if (IsSkipped()) return;
    square.reset(new Viewport(false));
    square->size = V2(100, 100);
    square->PushActive();
  }
  void TearDown() override {
    // Undoes SetUp in reverse: the viewport leaves the stack before the base class tears down, and
    // is deleted later with the fixture.
    if (square) square->PopActive();
    GraphicsTest::TearDown();
  }
  std::unique_ptr<Viewport> square;
};

TEST_F(CameraTest, ANewCameraSeesAlongZ) {
  std::unique_ptr<Camera> camera(CreateCamera());
  EXPECT_EQ(camera->GetPosition(), V3(0, 0, 0));
  EXPECT_EQ(camera->GetLookAt(), V3(0, 0, 1));
  EXPECT_FLOAT_EQ(camera->GetFov(), kPi / 4);
  camera->Push();
  EXPECT_EQ(GetCamera(), camera.get());
  EXPECT_EQ(GetCameraSafe(), camera.get());

  const V3 projected = camera->Project(V3(0, 0, 10));
  EXPECT_NEAR(projected.x, 0, 1e-6);
  EXPECT_NEAR(projected.y, 0, 1e-6);
  EXPECT_TRUE(Near(camera->Unproject(projected), V3(0, 0, 10), 1e-2f));
  // The field of view is a full angle, so the edge lies at tan(kPi / 8) times the depth: about
  // 4.14 at depth 10, which projects to 1 on both axes of a square viewport.
  const V3 corner = camera->Project(V3(10 * std::tan(kPi / 8), 10 * std::tan(kPi / 8), 10));
  EXPECT_NEAR(corner.x, 1, 1e-4);
  EXPECT_NEAR(corner.y, 1, 1e-4);
  // Behind the eye the depth takes the other sign.
  EXPECT_GT(camera->Project(V3(0, 0, 10)).z, 0);
  EXPECT_LT(camera->Project(V3(0, 0, -10)).z, 0);

  struct Case {
    V3 centre;
    bool visible;
  };
  // Touching the view is enough: the box at x 4.5 spans 4 to 5 across the edge at about 4.14, and
  // the one around the eye reaches 0.5 ahead, past the near plane.
  const Case boxes[] = {{V3(0, 0, 10), true},    {V3(0, 0, -10), false}, {V3(100, 0, 10), false},
                        {V3(0, -100, 10), false}, {V3(4.5f, 0, 10), true}, {V3(0, 0, 0), true},
                        {V3(0, 0, 200000), false}};
  for (const Case& c : boxes)
    EXPECT_EQ(camera->IsVisible(AABB(c.centre - V3(0.5f, 0.5f, 0.5f), c.centre + V3(0.5f, 0.5f, 0.5f))), c.visible)
        << "a unit box around " << c.centre;
  camera->Pop();
  EXPECT_EQ(GetCamera(), nullptr);
}

TEST_F(CameraTest, IsVisibleKeepsBoxesJustInsideEveryEdgeAndDropsThoseJustOutside) {
  std::unique_ptr<Camera> camera(CreateCamera());
  camera->Push();
  // Small boxes around points given in normalised device x and y (0.85 is
  // inside an edge, 1.15 outside) at a camera depth; the near plane is at
  // 0.1, the far one at 100000 (found again from the matrices in floats, it
  // lands at about 95000).
  struct Case {
    float x, y, depth;
    bool visible;
  };
  // The box at depth 101000 begins at 99990, so it is outside because of the far plane found at
  // about 95000, not the nominal 100000.
  const Case cases[] = {
      {0.85f, 0, 1, true},     {-0.85f, 0, 1, true},    {0, 0.85f, 1, true},     {0, -0.85f, 1, true},
      {1.15f, 0, 1, false},    {-1.15f, 0, 1, false},   {0, 1.15f, 1, false},    {0, -1.15f, 1, false},
      {0.85f, 0.85f, 0.3f, true}, {-0.85f, -0.85f, 50, true}, {1.15f, 0.5f, 50, false},
      {0, 0, 0.15f, true},     {0, 0, 0.05f, false},    {0, 0, -1, false},
      {0, 0, 50000, true},     {0, 0, 101000, false},
  };
  const float tangent = std::tan(kPi / 8); // half the field of view
  for (const Case& c : cases) {
    const V3 centre(c.x * tangent * c.depth, c.y * tangent * c.depth, c.depth);
    // Growing with depth keeps the box the same size on screen, about 0.024 to either side in
    // device units, so 0.85 stays wholly inside and 1.15 wholly outside at any depth.
    const V3 half = V3(0.01f, 0.01f, 0.01f) * c.depth;
    EXPECT_EQ(camera->IsVisible(AABB(centre - half, centre + half)), c.visible)
        << "a box at (" << c.x << ", " << c.y << ") at depth " << c.depth;
  }
  camera->Pop();
}

TEST_F(CameraTest, IsVisibleLooksAtEveryCornerOfTheBox) {
  // Looking along each diagonal, a box around the eye with one corner just
  // in front of it: that corner alone is beyond the near plane (0.1).
  for (uint corner = 0; corner < 8; ++corner) {
    // Each bit of corner gives the sign of one axis: corner 5 looks along (1, -1, 1).
    const V3 towards((corner & 1) ? 1.0f : -1.0f, (corner & 2) ? 1.0f : -1.0f, (corner & 4) ? 1.0f : -1.0f);
    std::unique_ptr<Camera> camera(CreateCamera());
    camera->LookAt() = towards * 10;
    camera->Push();
    struct Case {
      float reach; // of the corner along each axis; its distance ahead is reach * sqrt(3)
      bool visible;
    };
    // A reach of 0.1 puts the corner about 0.17 ahead, beyond the near plane; 0.03 gives about
    // 0.05, short of it.
    for (const Case& c : {Case{0.1f, true}, Case{0.03f, false}}) {
      AABB box;
      for (uint axis = 0; axis < 3; ++axis) {
        // The opposite side lies a full unit back, so the other seven corners stay behind the eye:
        // at best (0.1 + 0.1 - 1) / sqrt(3), about -0.46 ahead.
        box.lower[axis] = towards[axis] > 0 ? -1.0f : -c.reach;
        box.upper[axis] = towards[axis] > 0 ? c.reach : 1.0f;
      }
      EXPECT_EQ(camera->IsVisible(box), c.visible) << "corner " << corner << " reaching " << c.reach;
    }
    camera->Pop();
  }
}

TEST_F(CameraTest, ApplyRebuildsOnlyAfterTheCameraChanged) {
  std::unique_ptr<Camera> camera(CreateCamera());
  camera->Push();
  const Matrix squareProj = TheRenderer().GetProjMatrix();
  EXPECT_FLOAT_EQ(squareProj(0, 0), squareProj(1, 1));
  // A wider viewport alone changes nothing: there was no change to rebuild for.
  square->size = V2(200, 100);
  camera->Apply();
  EXPECT_EQ(TheRenderer().GetProjMatrix(), squareProj);
  // Any reference accessor counts as a change.
  camera->Position();
  camera->Apply();
  // The aspect ratio is now 2, which halves the x scale from about 2.41 to 1.21 and leaves the y
  // scale alone.
  EXPECT_FLOAT_EQ(TheRenderer().GetProjMatrix()(0, 0), squareProj(1, 1) / 2);
  camera->Fov() = kPi / 2;
  camera->Apply();
  // The y scale is 1 / tan(fov / 2), and tan(kPi / 4) is 1.
  EXPECT_FLOAT_EQ(TheRenderer().GetProjMatrix()(1, 1), 1);
  camera->LookAt() = V3(5, 0, 0);
  EXPECT_EQ(camera->Apply(), &TheRenderer());
  // The eye is still at the origin, so the point looked at lands 5 straight ahead in view space.
  EXPECT_TRUE(Near(TheRenderer().GetViewMatrix().TransformPoint(V3(5, 0, 0)), V3(0, 0, 5)));
  camera->Pop();
}

TEST_F(CameraTest, AnUpHintAlongTheViewingDirectionIsReplaced) {
  // Parallel, opposite and nearly parallel to the up hint. Their cross product with it is zero or
  // tiny, so normalising it could give non-finite or unstable axes. The hint of length 3 shows
  // that its length does not matter.
  for (const V3& lookAt : {V3(0, 10, 0), V3(0, -10, 0), V3(0.001f, 10, 0)}) {
    for (const V3& up : {V3(0, 1, 0), V3(0, 3, 0)}) {
      std::unique_ptr<Camera> camera(CreateCamera());
      camera->LookAt() = lookAt;
      camera->Up() = up;
      camera->Push();
      EXPECT_TRUE(AllFinite(TheRenderer().GetViewMatrix())) << lookAt << " " << up;
      // GetViewUp gives the up direction of the built view, which must be perpendicular to the
      // look even though the hint was not.
      EXPECT_NEAR(Dot(camera->GetViewUp(), camera->GetLook()), 0, 1e-5) << lookAt << " " << up;
      EXPECT_NEAR(camera->Project(lookAt).x, 0, 1e-4);
      camera->Pop();
    }
  }
}

TEST_F(CameraTest, DirectionsAndRaysComeFromTheValuesAsTheyAre) {
  std::unique_ptr<Camera> camera(CreateCamera());
  camera->Position() = V3(1, 2, 3);
  camera->LookAt() = V3(1, 2, 13);
  camera->Up() = V3(0, 2, 0);
  // Nothing is pushed yet, so these come from the stored values; the look of length 10 and the up
  // of length 2 both come back as unit vectors.
  EXPECT_TRUE(Near(camera->GetLook(), V3(0, 0, 1)));
  EXPECT_TRUE(Near(camera->GetUp(), V3(0, 1, 0)));
  EXPECT_TRUE(Near(camera->GetRight(), V3(1, 0, 0)));

  const Ray ahead = camera->GetRay(V2(0, 0));
  EXPECT_EQ(ahead.origin, V3(1, 2, 3));
  EXPECT_TRUE(Near(ahead.direction, V3(0, 0, 1)));
  // Built against the square viewport, the ray through the right edge meets
  // the edge of the projection.
  camera->Push();
  const Ray edge = camera->GetRay(V2(1, 0));
  EXPECT_NEAR(Length(edge.direction), 1, 1e-5);
  EXPECT_NEAR(camera->Project(edge.GetPoint(10)).x, 1, 1e-4);
  // Any point along a ray projects to the same x and y, so the distance 7 is arbitrary.
  EXPECT_NEAR(camera->Project(camera->GetRay(V2(0.5f, -0.25f)).GetPoint(7)).y, -0.25f, 1e-4);
  EXPECT_TRUE(Near(camera->GetViewUp(), V3(0, 1, 0)));
  // The stored values, not the built matrices.
  camera->LookAt() = V3(11, 2, 3);
  // No Apply follows the change, yet the ray already points from (1, 2, 3) towards (11, 2, 3).
  EXPECT_TRUE(Near(camera->GetRay(V2(0, 0)).direction, V3(1, 0, 0)));
  camera->Pop();
}

TEST_F(CameraTest, PopAppliesTheCameraBelowAndDeletingOneTakesItOffTheStack) {
  // Raw pointers, because the test deletes the cameras at chosen moments, some while still on the
  // stack.
  Camera* a = CreateCamera();
  Camera* b = CreateCamera();
  Camera* c = CreateCamera();
  a->Position() = V3(0, 0, -1);
  b->Position() = V3(0, 0, -2);
  c->Position() = V3(0, 0, -3);
  a->Push();
  b->Push();
  // The origin's depth in view space tells which camera is applied: 1 for a, 2 for b, 3 for c.
  EXPECT_EQ(TheRenderer().GetViewMatrix().TransformPoint(V3(0, 0, 0)), V3(0, 0, 2));
  b->Pop();
  EXPECT_EQ(GetCamera(), a);
  EXPECT_EQ(TheRenderer().GetViewMatrix().TransformPoint(V3(0, 0, 0)), V3(0, 0, 1));

  b->Push();
  c->Push();
  delete b; // from the middle: nothing else is applied
  EXPECT_EQ(GetCamera(), c);
  EXPECT_EQ(TheRenderer().GetViewMatrix().TransformPoint(V3(0, 0, 0)), V3(0, 0, 3));
  // With b gone from between them, popping c must uncover a.
  c->Pop();
  EXPECT_EQ(GetCamera(), a);
  EXPECT_EQ(TheRenderer().GetViewMatrix().TransformPoint(V3(0, 0, 0)), V3(0, 0, 1));
  delete c;
  // a was never popped, so its deletion is what empties the stack.
  delete a;
  EXPECT_EQ(GetCamera(), nullptr);
}

TEST_F(CameraTest, MisuseAndNonFiniteValuesStopTheProgram) {
  // The last case is expected to be reported from V3, where a direction too short to normalise is
  // caught, rather than from Camera.
  const InvariantCase cases[] = {
      {"camera-top-empty", "src/engine/Vex/Camera", "24", "!gActive.empty()"},
      {"camera-push-full", "src/engine/Vex/Camera", "29", "gActive.size() < 100"},
      {"camera-pop-empty", "src/engine/Vex/Camera", "35", "!gActive.empty()"},
      {"camera-pop-not-top", "src/engine/Vex/Camera", "36", "gActive.back() == this"},
      {"camera-position nan", "src/engine/Vex/Camera", "180", "position.IsFinite()"},
      {"camera-position inf", "src/engine/Vex/Camera", "180", "position.IsFinite()"},
      {"camera-lookat nan", "src/engine/Vex/Camera", "181", "lookAt.IsFinite()"},
      {"camera-up inf", "src/engine/Vex/Camera", "182", "up.IsFinite()"},
      {"camera-flat-viewport", "src/engine/Vex/Camera", "185", "IsFinite(aspect)"},
      {"camera-look-nowhere", "src/engine/Vex/V3", "265", "l > 1e-8"},
  };
  ExpectGraphicsInvariantReports(cases);
}

} // namespace
