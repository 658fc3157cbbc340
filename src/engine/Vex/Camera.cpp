#include <Vex/Camera.h>

#include <Vex/Assert.h>
#include <Vex/Basis.h>
#include <Vex/Math.h>
#include <Vex/Matrix.h>
#include <Vex/Plane.h>
#include <Vex/Renderer.h>
#include <Vex/RendererDetail.h>
#include <Vex/Viewport.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Vex {
namespace {

const std::size_t kMaxActive = 100;

// Never destroyed, like the viewports' stack.
std::vector<Camera*>& ActiveStack() {
  static std::vector<Camera*>* stack = new std::vector<Camera*>();
  return *stack;
}

// The frustum's planes: each through the point a (normalised device
// coordinates, mapped back to the world) with the normal of the clip-space
// plane (n, -1), pointing out of the visible volume. Each passes through a
// point of its own face: the near plane, the far plane, and each side at
// normalised depth 0 (a side plane through the opposite side would cut a
// strip off the inside of the volume, and drop boxes in view, as would a
// near plane at depth 0).
struct PlaneRecipe {
  V3 a;
  V3 n;
};
const PlaneRecipe kPlanes[6] = {
    {V3(0.5f, 0.5f, -1), V3(0, 0, -1)}, {V3(0.5f, 0.5f, 1), V3(0, 0, 1)}, {V3(-1, 0.5f, 0), V3(-1, 0, 0)},
    {V3(1, 0.5f, 0), V3(1, 0, 0)},      {V3(0.5f, -1, 0), V3(0, -1, 0)},  {V3(0.5f, 1, 0), V3(0, 1, 0)}};

// Above this cosine between the view direction and the up hint (either way
// along it), the hint is replaced by a vector perpendicular to the view
// direction.
const float kParallelUp = 0.999f;

class CameraImpl : public Camera {
public:
  V3 position = V3(0, 0, 0);
  V3 lookAt = V3(0, 0, 1);
  V3 up = V3(0, 1, 0);
  float fov = kPi / 4;
  float zNear = 0.1f;
  float zFar = 100000.0f;
  uint version = 1;
  uint builtVersion = 0;
  float aspect = 1;
  Plane planes[6];
  Matrix view, proj, invProj, invView;

  bool IsVisible(const AABB& box) const override {
    for (const Plane& plane : planes) {
      bool passed = false;
      for (uint corner = 0; corner < 8 && !passed; ++corner) passed = plane.SignedDistance(box.GetCorner(corner)) < 0;
      if (!passed) return false;
    }
    return true;
  }

  V3 Project(const V3& point) const override { return ProjectThrough(view, proj, point); }

  V3 Unproject(const V3& ndc) const override { return (invView * invProj).TransformV3Norm(ndc, 1); }

  V3 GetPosition() const override { return position; }
  V3 GetLook() const override { return Normalize(lookAt - position); }
  V3 GetLookAt() const override { return lookAt; }
  V3 GetRight() const override { return Normalize(Cross(GetUp(), GetLook())); }
  V3 GetUp() const override { return Normalize(up); }
  V3 GetViewUp() const override { return Normalize(invView.TransformVector(V3(0, 1, 0))); }

  Ray GetRay(const V2& ndc) const override {
    const V3 f = SafeNormalize(lookAt - position);
    const V3 r = SafeNormalize(Cross(GetUp(), f));
    const V3 u = Cross(f, r);
    const V3 direction = SafeNormalize(f / std::tan(fov / 2) + r * (aspect * ndc.x) + u * ndc.y);
    return Ray(position, direction);
  }

  float GetFov() const override { return fov; }

  V3& Position() override {
    ++version;
    return position;
  }
  V3& LookAt() override {
    ++version;
    return lookAt;
  }
  V3& Up() override {
    ++version;
    return up;
  }
  float& Fov() override {
    ++version;
    return fov;
  }

  Renderer* Apply() override {
    if (version != builtVersion) Rebuild();
    Renderer* renderer = GetRenderer();
    renderer->SetViewMatrix(view);
    renderer->SetProjMatrix(proj);
    return renderer;
  }

private:
  void Rebuild() {
    if (!(position.IsFinite())) VEX_ASSERT_FAILURE("src/engine/Vex/Camera", 180, "position.IsFinite()");
    if (!(lookAt.IsFinite())) VEX_ASSERT_FAILURE("src/engine/Vex/Camera", 181, "lookAt.IsFinite()");
    if (!(up.IsFinite())) VEX_ASSERT_FAILURE("src/engine/Vex/Camera", 182, "up.IsFinite()");
    // Without an active viewport there is no aspect ratio: not a number.
    const Viewport* viewport = GetViewport();
    aspect = viewport ? viewport->size.x / viewport->size.y : std::nanf("");
    if (!(IsFinite(aspect))) VEX_ASSERT_FAILURE("src/engine/Vex/Camera", 185, "IsFinite(aspect)");

    const V3 f = SafeNormalize(lookAt - position);
    const V3 usedUp = std::fabs(Dot(f, SafeNormalize(up))) > kParallelUp ? OrthoVector(f) : up;
    view = Matrix::LookAt(position, lookAt, usedUp);
    proj = Matrix::Perspective(fov, aspect, zNear, zFar);
    invView = view.Inverse();
    invProj = proj.Inverse();
    const Matrix unproject = invView * invProj;
    const Matrix clipToWorldPlanes = Transpose(proj * view);
    for (uint i = 0; i < 6; ++i) {
      const V3 point = unproject.TransformV3Norm(kPlanes[i].a, 1);
      const V3 normal = SafeNormalize(clipToWorldPlanes.TransformV3(kPlanes[i].n, -1));
      planes[i] = Plane(normal, Dot(point, normal));
    }
    builtVersion = version;
  }
};

} // namespace

Camera::~Camera() {
  std::vector<Camera*>& active = ActiveStack();
  active.erase(std::remove(active.begin(), active.end(), this), active.end());
}

void Camera::Push() {
  std::vector<Camera*>& active = ActiveStack();
  if (!(active.size() < kMaxActive)) VEX_ASSERT_FAILURE("src/engine/Vex/Camera", 29, "gActive.size() < 100");
  active.push_back(this);
  Apply();
}

void Camera::Pop() {
  std::vector<Camera*>& active = ActiveStack();
  if (!(!active.empty())) VEX_ASSERT_FAILURE("src/engine/Vex/Camera", 35, "!gActive.empty()");
  if (!(active.back() == this)) VEX_ASSERT_FAILURE("src/engine/Vex/Camera", 36, "gActive.back() == this");
  active.pop_back();
  if (!active.empty()) active.back()->Apply();
}

Camera* CreateCamera() { return new CameraImpl(); }

Camera* GetCamera() {
  const std::vector<Camera*>& active = ActiveStack();
  return active.empty() ? nullptr : active.back();
}

Camera* GetCameraSafe() {
  const std::vector<Camera*>& active = ActiveStack();
  if (!(!active.empty())) VEX_ASSERT_FAILURE("src/engine/Vex/Camera", 24, "!gActive.empty()");
  return active.back();
}

} // namespace Vex
