// The leaves of density trees: shapes.

#include <Vex/Density.h>

#include <Vex/DensityNode.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Vex {

using namespace DensityDetail;

namespace {

// Turns the parameters of a shape into a node that answers three questions about it: a field value
// on the CPU, a bounding box, and a shader expression with the caller's point text p built in. The
// factory functions at the end choose the kind, work out derived values such as unit directions
// and fill the fields. A loaded node skips the factories: it is made empty through its registered
// kind and OnSerialize fills it, so derived values are stored too and must stay consistent with
// the rest. Kinds without a CPU form stop the program in Evaluate and serve through ToString.
class DensityBoxImpl : public Density {
public:
  V3 center, halfExtents;
  float radius = 0;

  uint GetSerializationID() const override { return kBox; }
  void OnSerialize(Serializer& s) override {
    SerializeV3(center, s);
    SerializeV3(halfExtents, s);
    Serialize(radius, s);
  }
  float Evaluate(const V3& p) const override {
    // radius acts twice: as a fraction that shrinks the core here, and as a length taken off
    // below. With half extent 1 and radius 0.25 the core ends at 0.75 and the zero surface lies at
    // 1.
    const V3 q = Abs(p - center) - halfExtents * (1 - radius);
    // Axes on which the point is within the core count as 0, so the value is a constant -radius
    // throughout the core.
    return Length(Max(q, V3(0, 0, 0))) - radius;
  }
  AABB GetAABB() const override { return AABB(center - halfExtents, center + halfExtents); }
  std::string ToString(const std::string& p) const override {
    return "boxr(" + p + ", " + Text(center) + ", " + Text(halfExtents) + ", " + Text(radius) + ")";
  }
};

// Zero everywhere inside.
class DensitySharpBoxImpl : public Density {
public:
  // DensityRepeatImpl accepts only this kind as its bound when loading, and relies on the value
  // being zero inside.
  V3 center, halfExtents;

  uint GetSerializationID() const override { return kSharpBox; }
  void OnSerialize(Serializer& s) override {
    SerializeV3(center, s);
    SerializeV3(halfExtents, s);
  }
  float Evaluate(const V3& p) const override {
    // Outside, this is the straight distance to the box: a point 3 past one face and 4 past a
    // neighbouring one gets 5.
    return Length(Max(Abs(p - center) - halfExtents, V3(0, 0, 0)));
  }
  AABB GetAABB() const override { return AABB(center - halfExtents, center + halfExtents); }
  std::string ToString(const std::string& p) const override {
    return "box(" + p + ", " + Text(center) + ", " + Text(halfExtents) + ")";
  }
};

class DensityCapsuleImpl : public Density {
public:
  // span runs from start to the far end at full length, while direction is the same vector at unit
  // length. The box uses span, but Evaluate and ToString use direction and length, so a change to
  // one must be carried to the others.
  V3 start, span, direction;
  float length = 0, radius = 0;

  uint GetSerializationID() const override { return kCapsule; }
  void OnSerialize(Serializer& s) override {
    SerializeV3(start, s);
    SerializeV3(span, s);
    SerializeV3(direction, s);
    Serialize(length, s);
    Serialize(radius, s);
  }
  float Evaluate(const V3& p) const override {
    const V3 v = p - start;
    // The position along the axis of the nearest point on the segment, clamped so that points
    // beyond an end measure to that end. With length 4 and radius 1, a point on the axis 6 from
    // start gets h = 4 and the value 2 - 1 = 1.
    const float h = std::min(std::max(Dot(v, direction), 0.0f), length);
    return Length(v - direction * h) - radius;
  }
  AABB GetAABB() const override {
    const V3 end = start + span;
    const V3 r(radius, radius, radius);
    // The end may lie below the start on some axes, so the corners are sorted per axis before the
    // radius is added around them.
    return AABB(Min(start, end) - r, Max(start, end) + r);
  }
  std::string ToString(const std::string& p) const override {
    return "capsule(" + p + ", " + Text(start) + ", " + Text(direction) + ", " + Text(length) + ", " + Text(radius) +
           ")";
  }
};

// Shader only.
class DensityCylinderImpl : public Density {
public:
  V3 center, axis;
  float radius = 0;

  uint GetSerializationID() const override { return kCylinder; }
  void OnSerialize(Serializer& s) override {
    SerializeV3(center, s);
    SerializeV3(axis, s);
    Serialize(radius, s);
  }
  float Evaluate(const V3&) const override { Fail(Unsupported::CylinderEvaluate); }
  // No box is worked out, so parents that derive theirs from this one get the whole space or a
  // shift of it. Density::Repeat needs a finite child box and cannot size its period from this
  // one.
  AABB GetAABB() const override { return InfiniteBox(); }
  std::string ToString(const std::string& p) const override {
    return "cylinder(" + p + ", " + Text(center) + ", " + Text(axis) + ", " + Text(radius) + ")";
  }
};

// Shader only.
class DensityFractalWorleyImpl : public Density {
public:
  float param1 = 0;
  // A fixed width, so that the stored size does not depend on the platform's int.
  std::int32_t param2 = 0;
  float param3 = 0;

  uint GetSerializationID() const override { return kFractalWorley; }
  void OnSerialize(Serializer& s) override {
    Serialize(param1, s);
    Serialize(param2, s);
    Serialize(param3, s);
  }
  float Evaluate(const V3&) const override { Fail(Unsupported::FractalWorleyEvaluate); }
  AABB GetAABB() const override { return InfiniteBox(); }
  std::string ToString(const std::string& p) const override {
    // param2 is printed as an integer in full. Through Text it would become a float with six
    // significant digits, and 1234567 would print as 1.23457e+06.
    return "FractalWorley(" + p + ", " + Text(param1) + ", " + std::to_string(param2) + ", " + Text(param3) + ")";
  }
};

// The smooth polyhedron: a p-norm of the plane ratios.
class DensityPolyhedronImpl : public Density {
public:
  std::vector<PlaneT<float>> planes;
  // inverseExponent is 1 / exponent, kept so that Evaluate need not divide; change both together.
  float exponent = 0, inverseExponent = 0;

  uint GetSerializationID() const override { return kPolyhedron; }
  void OnSerialize(Serializer& s) override {
    SerializePlanes(planes, s);
    Serialize(exponent, s);
    Serialize(inverseExponent, s);
  }
  float Evaluate(const V3& p) const override {
    if (planes.empty()) Fail(Unsupported::PolyhedronWithoutPlanes);
    float sum = 0;
    // Each ratio is 1 on its plane, so d must not be zero. The factory makes the exponent even, so
    // a negative ratio counts like a positive one. The cap keeps a far point from making the sum
    // infinite.
    for (const PlaneT<float>& plane : planes) sum += std::min(std::pow(Dot(p, plane.n) / plane.d, exponent), 1e35f);
    // The value is relative, not a distance. With exponent 2 and ratios 0.6 and 0.8 the sum is
    // 0.36 + 0.64 = 1, its root is 1 and the result 0, on the surface. At the origin all ratios
    // are 0, which for a positive exponent gives -1.
    return std::pow(sum, inverseExponent) - 1;
  }
  AABB GetAABB() const override { return InfiniteBox(); }
  std::string ToString(const std::string& p) const override {
    // Without planes the text would hold a pow with an empty first argument, so the program stops
    // instead of handing on a broken expression.
    if (planes.empty()) Fail(Unsupported::PolyhedronWithoutPlanes);
    std::string text = "(pow(";
    for (std::size_t i = 0; i < planes.size(); ++i) {
      if (i) text += " + ";
      // Here abs stands in for the even exponent, as shader languages leave pow of a negative base
      // undefined.
      text += "min(pow(abs(dot(" + p + ", " + Text(planes[i].n) + ") / " + Text(planes[i].d) + "), " +
              Text(exponent) + "), 1e30)";
    }
    return text + ", " + Text(inverseExponent) + ") - 1.)";
  }
};

// The largest plane distance.
class DensityPolyhedron0Impl : public Density {
public:
  std::vector<PlaneT<float>> planes;

  uint GetSerializationID() const override { return kPolyhedron0; }
  void OnSerialize(Serializer& s) override { SerializePlanes(planes, s); }
  float Evaluate(const V3& p) const override {
    if (planes.empty()) Fail(Unsupported::PolyhedronWithoutPlanes);
    // Starting from the first plane keeps negative values intact inside; starting from 0 would
    // lose them. The result is a distance only if the normals have unit length.
    float distance = Dot(p, planes[0].n) - planes[0].d;
    for (std::size_t i = 1; i < planes.size(); ++i) distance = std::max(distance, Dot(p, planes[i].n) - planes[i].d);
    return distance;
  }
  AABB GetAABB() const override { return InfiniteBox(); }
  std::string ToString(const std::string& p) const override {
    if (planes.empty()) Fail(Unsupported::PolyhedronWithoutPlanes);
    std::string text;
    for (std::size_t i = 0; i < planes.size(); ++i) {
      const std::string term = "dot(" + p + ", " + Text(planes[i].n) + ") - " + Text(planes[i].d);
      // The maxima are nested because max takes two arguments: three planes give max(A, max(B,
      // C)). Every term but the last opens a bracket.
      text += i + 1 < planes.size() ? "max(" + term + ", " : term;
    }
    // One closing bracket for each max opened above. The check for an empty list matters here too,
    // since size() - 1 would wrap around to a huge count.
    return text + std::string(planes.size() - 1, ')');
  }
};

// A ring in the xy plane; z is ignored.
class DensityRingImpl : public Density {
public:
  V3 center;
  float radius = 0, thickness = 0;

  uint GetSerializationID() const override { return kRing; }
  void OnSerialize(Serializer& s) override {
    SerializeV3(center, s);
    Serialize(radius, s);
    Serialize(thickness, s);
  }
  float Evaluate(const V3& p) const override {
    // thickness reaches to both sides of the circle, so the band is twice as wide. With radius 5
    // and thickness 1 it runs from 4 to 6, and a point at distance 3 gets 2 - 1 = 1.
    return std::fabs(Length(V2(p.x - center.x, p.y - center.y)) - radius) - thickness;
  }
  AABB GetAABB() const override {
    const float r = radius + thickness;
    return AABB(center - V3(r, r, r), center + V3(r, r, r));
  }
  std::string ToString(const std::string& p) const override {
    // The .xy binds to the end of p, so a point expression must be a plain name, a call or
    // bracketed. The transforms keep to this when they rewrite p.
    return "(abs(length(" + p + ".xy - " + Text(center) + ".xy) - " + Text(radius) + ") - " + Text(thickness) + ")";
  }
};

class DensityShellImpl : public Density {
public:
  V3 center;
  float radius = 0, thickness = 0;

  uint GetSerializationID() const override { return kShell; }
  void OnSerialize(Serializer& s) override {
    SerializeV3(center, s);
    Serialize(radius, s);
    Serialize(thickness, s);
  }
  // The hollow centre is outside: with radius 5 and thickness 1 the value there is 5 - 1 = 4.
  float Evaluate(const V3& p) const override { return std::fabs(Length(p - center) - radius) - thickness; }
  AABB GetAABB() const override {
    const float r = radius + thickness;
    return AABB(center - V3(r, r, r), center + V3(r, r, r));
  }
  std::string ToString(const std::string& p) const override {
    return "(abs(length(" + p + " - " + Text(center) + ") - " + Text(radius) + ") - " + Text(thickness) + ")";
  }
};

class DensitySphereImpl : public Density {
public:
  V3 center;
  float radius = 0;

  uint GetSerializationID() const override { return kSphere; }
  void OnSerialize(Serializer& s) override {
    SerializeV3(center, s);
    Serialize(radius, s);
  }
  float Evaluate(const V3& p) const override { return Length(p - center) - radius; }
  AABB GetAABB() const override { return AABB(center - V3(radius, radius, radius), center + V3(radius, radius, radius)); }
  std::string ToString(const std::string& p) const override {
    // The outer brackets matter to the parents: the subtract kinds put a bare minus in front of
    // the child's text, and it has to negate the whole difference.
    return "(length(" + p + " - " + Text(center) + ") - " + Text(radius) + ")";
  }
};

// Shader only.
class DensityWedgeImpl : public Density {
public:
  V3 center;
  float w1 = 0, w2 = 0, w3 = 0, w4 = 0, w5 = 0;

  uint GetSerializationID() const override { return kWedge; }
  void OnSerialize(Serializer& s) override {
    SerializeV3(center, s);
    Serialize(w1, s);
    Serialize(w2, s);
    Serialize(w3, s);
    Serialize(w4, s);
    Serialize(w5, s);
  }
  float Evaluate(const V3&) const override { Fail(Unsupported::WedgeEvaluate); }
  // A parent that asks its child for a box, such as a union or a translation, therefore stops the
  // program as well when a wedge is below it.
  AABB GetAABB() const override { Fail(Unsupported::WedgeBound); }
  std::string ToString(const std::string& p) const override {
    return "wedge(" + p + ", " + Text(center) + ", " + Text(w1) + ", " + Text(w2) + ", " + Text(w3) + ", " + Text(w4) +
           ", " + Text(w5) + ")";
  }
};

} // namespace

namespace DensityDetail {

// A kind missing from this list could still be built by its factory, but its id would have no
// maker when a stored tree is loaded.
void RegisterShapeKinds() {
  RegisterKind<DensityBoxImpl>(kBox);
  RegisterKind<DensitySharpBoxImpl>(kSharpBox);
  RegisterKind<DensityCapsuleImpl>(kCapsule);
  RegisterKind<DensityCylinderImpl>(kCylinder);
  RegisterKind<DensityFractalWorleyImpl>(kFractalWorley);
  RegisterKind<DensityPolyhedronImpl>(kPolyhedron);
  RegisterKind<DensityPolyhedron0Impl>(kPolyhedron0);
  RegisterKind<DensityRingImpl>(kRing);
  RegisterKind<DensityShellImpl>(kShell);
  RegisterKind<DensitySphereImpl>(kSphere);
  RegisterKind<DensityWedgeImpl>(kWedge);
}

} // namespace DensityDetail

Reference<Density> DensityBox(const V3& center, const V3& halfExtents, float radius) {
  // A radius of at most 1e-6, negative ones included, gives the sharp box, which is zero inside
  // instead of negative. Density::Repeat passes 0 to be sure of that kind.
  if (radius > 1e-6f) {
    DensityBoxImpl* box = new DensityBoxImpl();
    box->center = center;
    box->halfExtents = halfExtents;
    box->radius = radius;
    return box;
  }
  DensitySharpBoxImpl* box = new DensitySharpBoxImpl();
  box->center = center;
  box->halfExtents = halfExtents;
  return box;
}

Reference<Density> DensityCapsule(const V3& start, const V3& end, float radius) {
  DensityCapsuleImpl* capsule = new DensityCapsuleImpl();
  // held owns the node from here on; the raw pointer merely gives access to the capsule's own
  // fields.
  Reference<Density> held(capsule);
  capsule->start = start;
  capsule->span = end - start;
  capsule->length = Length(capsule->span);
  // start and end must differ, since a zero span has no direction.
  capsule->direction = Normalize(capsule->span);
  capsule->radius = radius;
  return held;
}

Reference<Density> DensityCylinder(const V3& center, const V3& axis, float radius) {
  DensityCylinderImpl* cylinder = new DensityCylinderImpl();
  Reference<Density> held(cylinder);
  cylinder->center = center;
  // The caller may pass an axis of any length except zero; the shader text receives it at unit
  // length.
  cylinder->axis = Normalize(axis);
  cylinder->radius = radius;
  return held;
}

Reference<Density> DensityFractalWorley(float param1, int param2, float param3) {
  DensityFractalWorleyImpl* noise = new DensityFractalWorleyImpl();
  noise->param1 = param1;
  noise->param2 = param2;
  noise->param3 = param3;
  return noise;
}

// n picks the form. Zero gives the hard maximum of the plane distances, because the smooth form
// would divide by a zero exponent. An empty list is accepted here but stops the program at the
// first Evaluate or ToString.
Reference<Density> DensityPolyhedron(const std::vector<PlaneT<float>>& planes, int n) {
  if (n != 0) {
    DensityPolyhedronImpl* polyhedron = new DensityPolyhedronImpl();
    polyhedron->planes = planes;
    // Doubling makes the exponent even for every n, which Evaluate relies on for negative ratios:
    // n = 3 gives exponent 6 and inverse 1/6. A larger n brings the shape closer to its flat
    // planes.
    polyhedron->exponent = static_cast<float>(2 * n);
    polyhedron->inverseExponent = 1 / polyhedron->exponent;
    return polyhedron;
  }
  DensityPolyhedron0Impl* polyhedron = new DensityPolyhedron0Impl();
  polyhedron->planes = planes;
  return polyhedron;
}

Reference<Density> DensityRing(const V3& center, float radius, float thickness) {
  DensityRingImpl* ring = new DensityRingImpl();
  ring->center = center;
  ring->radius = radius;
  ring->thickness = thickness;
  return ring;
}

// radius is the middle of the wall and thickness half its width, so the outer surface lies at
// radius + thickness.
Reference<Density> DensityShell(const V3& center, float radius, float thickness) {
  DensityShellImpl* shell = new DensityShellImpl();
  shell->center = center;
  shell->radius = radius;
  shell->thickness = thickness;
  return shell;
}

Reference<Density> DensitySphere(const V3& center, float radius) {
  DensitySphereImpl* sphere = new DensitySphereImpl();
  sphere->center = center;
  sphere->radius = radius;
  return sphere;
}

// The resulting node is of use through ToString and storage; asking it for a value or a box ends
// the program.
Reference<Density> DensityWedge(const V3& center, float w1, float w2, float w3, float w4, float w5) {
  DensityWedgeImpl* wedge = new DensityWedgeImpl();
  wedge->center = center;
  wedge->w1 = w1;
  wedge->w2 = w2;
  wedge->w3 = w3;
  wedge->w4 = w4;
  wedge->w5 = w5;
  return wedge;
}

} // namespace Vex
