#pragma once

// Signed-distance density fields: trees of immutable, reference-counted
// nodes. Leaves are shapes (sphere, box, capsule, polyhedron, ...); inner
// nodes combine fields (union, subtraction, intersection, sum) or change the
// point before a child sees it (translate, scale, mirror, repeat, expand,
// pinch). Negative values are inside, positive outside, zero on the surface.
//
// Every node evaluates itself on the CPU, reports a bounding box, passes
// through the serializer and prints itself as a shader expression for the
// point expression it is given. Some kinds exist only for the shader path:
// evaluating them (and bounding a wedge) stops the program.
//
// Stored form: each node in the pointer form (a node reached twice is
// stored once and loads shared) with its kind id and then its fields in
// declaration order. Kind ids (part of the file format, never renumbered):
//    0 Add            a, b
//    1 Box            center, halfExtents, radius
//    2 SharpBox       center, halfExtents
//    3 Capsule        start, span, direction, length, radius
//    4 Cylinder       center, axis, radius
//    5 FractalWorley  param1 (float), param2 (int32), param3 (float)
//    6 Intersection   a, b, smoothness
//    7 Mirror         child, point, normal
//    8 MirrorRadial   child, center, basisU, basisV, fraction
//    9 Polyhedron     planes, exponent, inverseExponent
//   10 Polyhedron0    planes
//   11 Radial         child, inner, range
//   12 Repeat         child, bound (a SharpBox), period, origin
//   13 Ring           center, radius, thickness
//   14 Scale          child, scale
//   15 Shell          center, radius, thickness
//   16 Sphere         center, radius
//   17 Subtract       a, b, smoothness
//   18 Subtract0      a, b
//   19 Translate      child, offset
//   20 Union          a, b, smoothness
//   21 Union0         a, b
//   22 Wedge          center, w1 .. w5
//   23 Expand         child, extent
//   24 ExpandRadial   child, vector, amount
//   25 Multiply       child, factor
//   26 PinchAxis      child, vector
//   27 PinchY         child, vector
// A V3 is three floats, a plane list a compact count and per plane its
// normal and distance. A corrupt stream (an unknown kind, a polyhedron
// without planes, a node that would contain itself, a repeat whose bound is
// not a sharp box, a node shared more often than its 16-bit use count holds)
// leaves the loader invalid.

#include <Vex/AABB.h>
#include <Vex/ClassRegistry.h>
#include <Vex/Plane.h>
#include <Vex/Reference.h>
#include <Vex/Serializer.h>
#include <Vex/Types.h>
#include <Vex/Vector.h>

#include <string>
#include <vector>

namespace Vex {

class Density : public RefCounted, public RegisteredBase<Density> {
public:
  ~Density() override;

  virtual uint GetSerializationID() const = 0;
  virtual void OnSerialize(Serializer& serializer) = 0;
  // The signed distance at p.
  virtual float Evaluate(const V3& p) const = 0;
  virtual AABB GetAABB() const = 0;
  // The shader expression of the field at the point expression; "0" here.
  virtual std::string ToString(const std::string& point) const;
  // ToString("p").
  virtual std::string ToString() const;
  // Central differences with e = 1e-5 divided by e (not 2e): twice the
  // derivative. Normalise it for a direction.
  virtual V3 Gradient(const V3& p) const;

  // Combinators: a new node whose first child is this node.
  Reference<Density> Add(const Reference<Density>& other);
  // The plain maximum; the smoothness is kept but not used on the CPU.
  Reference<Density> Intersect(const Reference<Density>& other, float smoothness);
  // Smooth for a smoothness above 0, hard otherwise.
  Reference<Density> Subtract(const Reference<Density>& other, float smoothness);
  Reference<Density> Union(const Reference<Density>& other, float smoothness);
  Reference<Density> Translate(const V3& offset);
  // The point is divided by scale; the distance is not rescaled.
  Reference<Density> Scale(const V3& scale);
  Reference<Density> Multiply(float factor);
  // The normal is normalised (a zero normal stops the program).
  Reference<Density> Mirror(const V3& point, const V3& normal);
  Reference<Density> MirrorRadial(const V3& center, const V3& axis, float fraction);
  // count copies along each axis, spacing apart beyond the box of this node.
  Reference<Density> Repeat(const V3& count, const V3& spacing);
  Reference<Density> Expand(const V3& extent);
  Reference<Density> ExpandRadial(const V3& vector, float amount);
  Reference<Density> PinchAxis(const V3& vector);
  Reference<Density> PinchY(const V3& vector);
};

// Shapes. A radius above 1e-6 gives the rounded box, else the sharp one.
Reference<Density> DensityBox(const V3& center, const V3& halfExtents, float radius);
// A zero-length capsule stops the program (its direction is normalised).
Reference<Density> DensityCapsule(const V3& start, const V3& end, float radius);
Reference<Density> DensityCylinder(const V3& center, const V3& axis, float radius);
Reference<Density> DensityFractalWorley(float param1, int param2, float param3);
// n != 0: the smooth polyhedron with exponent 2n; n = 0: the maximum of the
// plane distances. A polyhedron needs at least one plane.
Reference<Density> DensityPolyhedron(const std::vector<PlaneT<float>>& planes, int n);
// length(p) - (child(p) * (b - a) + a).
Reference<Density> DensityRadial(const Reference<Density>& child, float a, float b);
Reference<Density> DensityRing(const V3& center, float radius, float thickness);
Reference<Density> DensityShell(const V3& center, float radius, float thickness);
Reference<Density> DensitySphere(const V3& center, float radius);
Reference<Density> DensityWedge(const V3& center, float w1, float w2, float w3, float w4, float w5);

// One node's kind id and fields; a node's children pass in the pointer form.
void Serialize(Density& density, Serializer& serializer);
// A tree in the pointer form. Loading a corrupt stream leaves the serializer
// invalid and the reference null (nothing half-read is kept).
void Serialize(Reference<Density>& density, Serializer& serializer);

} // namespace Vex
