#pragma once

#include <Vex/AABB.h>
#include <Vex/Ray.h>
#include <Vex/Vector.h>

namespace Vex {

class Renderer;

// A perspective eye: position, look-at point, up hint and vertical field of
// view (near 0.1, far 100000). Its view and projection matrices are rebuilt
// in Apply when a value changed since the last build: the reference
// accessors (Position, LookAt, Up, Fov) count as a change, a resize of the
// active viewport alone does not. Cameras form a stack of at most 100; the
// top one is GetCamera().
class Camera {
public:
  // Removes the camera from the stack wherever it stands (no other camera
  // is applied).
  virtual ~Camera();

  // Whether the box may be in view: false when all eight corners lie outside
  // one plane of the frustum of the last build.
  virtual bool IsVisible(const AABB& box) const = 0;
  // A point to normalised device coordinates with the matrices of the last
  // build; z is negated for a point behind the eye.
  virtual V3 Project(const V3& point) const = 0;
  // Normalised device coordinates (depth included) back to a point.
  virtual V3 Unproject(const V3& ndc) const = 0;

  virtual V3 GetPosition() const = 0;
  // Unit vectors; each stops the program when its vector has no length.
  virtual V3 GetLook() const = 0;
  virtual V3 GetLookAt() const = 0;
  virtual V3 GetRight() const = 0;
  virtual V3 GetUp() const = 0;
  // The up direction the last build used.
  virtual V3 GetViewUp() const = 0;
  // The ray from the position through the point of the screen at the
  // normalised device coordinates, from the current values.
  virtual Ray GetRay(const V2& ndc) const = 0;
  virtual float GetFov() const = 0;

  // For changing the values; each call counts as a change.
  virtual V3& Position() = 0;
  virtual V3& LookAt() = 0;
  virtual V3& Up() = 0;
  virtual float& Fov() = 0; // vertical, radians

  // Rebuilds when needed and gives the active renderer the view and
  // projection matrices.
  virtual Renderer* Apply() = 0;

  // Pushes the camera and applies it.
  void Push();
  // Pops the camera, which must be on top, and applies the new top.
  void Pop();
};

// A new camera at the origin looking along +z with +y up and a field of
// view of pi / 4, owned by the caller.
Camera* CreateCamera();
// The top of the stack, or null.
Camera* GetCamera();
// The top of the stack; an empty stack stops the program.
Camera* GetCameraSafe();

} // namespace Vex
