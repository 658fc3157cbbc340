#pragma once

#include <Vex/AABB.h>
#include <Vex/Ray.h>
#include <Vex/Reference.h>
#include <Vex/Vector.h>

namespace Vex {

class Mesh;

// Something that can be drawn, bounded, hit by rays and sampled.
class Geometry : public RefCounted {
public:
  virtual void Draw() const = 0;
  virtual AABB GetAABB() const = 0;
  // A new triangle mesh for collision tests, owned by the caller.
  virtual Mesh* GetCollisionMesh() const = 0;
  // A 16-bit change counter: the renderer re-uploads when it changes.
  virtual short GetStamp() const = 0;
  // Whether the ray hits; distance and normal (each optional) receive the
  // nearest hit.
  virtual bool Intersects(const Ray& ray, float* distance, V3* normal) const = 0;
  // A point of the geometry chosen at random.
  virtual V3 Sample() const = 0;
};

} // namespace Vex
