// Density nodes with one child: most change the point before the child sees
// it and print as the child's expression for a rewritten point expression.

#include <Vex/Density.h>

#include <Vex/Basis.h>
#include <Vex/DensityNode.h>

#include <algorithm>
#include <cmath>

namespace Vex {

using namespace DensityDetail;

namespace {

// Wraps a density in a node that bends space for it: the query point is mapped back into the
// child's space, while the box is mapped forward, so the two use opposite operations. The radial
// and multiply kinds change the child's value instead. The Density methods below leave the node
// they are called on as it is and share it as the child of a new one, so a node can sit in several
// trees. The outermost node sees the point first: d.Translate(t).Scale(s) evaluates d at p / s -
// t.
class DensityMirrorImpl : public Density {
public:
  Reference<Density> child;
  // normal must have unit length, as the reflection does not divide by its length; Density::Mirror
  // sees to that.
  V3 point, normal;

  uint GetSerializationID() const override { return kMirror; }
  void OnSerialize(Serializer& s) override {
    SerializeChild(child, s);
    SerializeV3(point, s);
    SerializeV3(normal, s);
  }
  float Evaluate(const V3& p) const override {
    // How far the point lies behind the plane, or 0 in front of it. For the plane x = 0 with
    // normal +x, a point at x = -3 gets 3 and is moved by 6 to x = 3, so the back half shows the
    // image of the front half.
    const float side = std::max(Dot(point - p, normal), 0.0f);
    return child->Evaluate(p + normal * (2 * side));
  }
  AABB GetAABB() const override {
    AABB box = child->GetAABB();
    // The corners are copied first because AddPoint changes box, and the second reflection must
    // start from the child's own corner.
    const V3 lower = box.lower, upper = box.upper;
    box.AddPoint(Reflect(lower));
    box.AddPoint(Reflect(upper));
    return box;
  }
  std::string ToString(const std::string& p) const override {
    // p goes into the new expression twice, so each further mirror in a chain about doubles the
    // length of the point text.
    return child->ToString("(" + p + " + 2.*max(dot(" + Text(point) + " - " + p + ", " + Text(normal) + "), 0.)*" +
                           Text(normal) + ")");
  }

private:
  // Unlike Evaluate this does not clamp, so a corner on either side of the plane moves to the
  // other.
  V3 Reflect(const V3& x) const { return x + normal * (2 * Dot(point - x, normal)); }
};

// Shader only.
class DensityMirrorRadialImpl : public Density {
public:
  Reference<Density> child;
  // The axis itself is not kept: OrthoBasis turns it into these two vectors when the node is made.
  V3 center, basisU, basisV;
  float fraction = 0;

  uint GetSerializationID() const override { return kMirrorRadial; }
  void OnSerialize(Serializer& s) override {
    SerializeChild(child, s);
    SerializeV3(center, s);
    SerializeV3(basisU, s);
    SerializeV3(basisV, s);
    Serialize(fraction, s);
  }
  float Evaluate(const V3&) const override { Fail(Unsupported::MirrorRadialEvaluate); }
  AABB GetAABB() const override { return child->GetAABB(); }
  std::string ToString(const std::string& p) const override {
    return child->ToString("mirrorRadial(" + p + ", " + Text(center) + ", " + Text(basisU) + ", " + Text(basisV) + ", " +
                           Text(fraction) + ")");
  }
};

class DensityRadialImpl : public Density {
public:
  Reference<Density> child;
  // The surface lies at inner where the child is 0 and at inner + range where it is 1.
  float inner = 0, range = 0;

  uint GetSerializationID() const override { return kRadial; }
  void OnSerialize(Serializer& s) override {
    SerializeChild(child, s);
    Serialize(inner, s);
    Serialize(range, s);
  }
  // The child's value sets the surface radius in the direction of p. With inner 2, range 3 and a
  // child value of 0.5 the radius is 3.5, so a point 4 from the origin gets 0.5.
  float Evaluate(const V3& p) const override { return Length(p) - (child->Evaluate(p) * range + inner); }
  AABB GetAABB() const override {
    // This takes the child's value to be at most 1. The child's own box is not asked for, so a
    // noise that fills all space still gets a finite one here.
    const float r = inner + range;
    return AABB(V3(-r, -r, -r), V3(r, r, r));
  }
  std::string ToString(const std::string& p) const override {
    return "(length(" + p + ") - (" + Text(inner) + " + " + Text(range) + " * " + child->ToString(p) + "))";
  }
};

// Copies of the child, one per period, inside a sharp box.
class DensityRepeatImpl : public Density {
public:
  Reference<Density> child, bound;
  V3 period, origin;

  uint GetSerializationID() const override { return kRepeat; }
  void OnSerialize(Serializer& s) override {
    SerializeChild(child, s);
    SerializeChild(bound, s);
    // A missing bound or one of another kind makes the load fail, since Evaluate needs a bound
    // that is zero inside. The check stands right after the read and is skipped when saving.
    if (s.IsLoading() && s.IsValid() && (!bound || bound->GetSerializationID() != kSharpBox)) {
      s.Invalidate();
      bound = nullptr;
    }
    SerializeV3(period, s);
    SerializeV3(origin, s);
  }
  float Evaluate(const V3& p) const override {
    const V3 offset = p - origin;
    // Folds the point into the first period: with origin 5 and period 10, x = 27 has offset 22,
    // remainder 2, and the child is asked at 7. fmod keeps the sign of the offset, so points below
    // the origin fold to negative remainders, but those lie outside the bound.
    const V3 q(std::fmod(offset.x, period.x), std::fmod(offset.y, period.y), std::fmod(offset.z, period.z));
    const float inside = bound->Evaluate(p);
    // Within the bound the first value is 0, so the result is the child's value where that is
    // positive and 0 where the child is negative. Outside, the bound's distance keeps the result
    // positive and so ends the row of copies.
    return std::max(inside, child->Evaluate(q + origin));
  }
  AABB GetAABB() const override { return bound->GetAABB(); }
  std::string ToString(const std::string& p) const override {
    const std::string repeated = "(mod(" + p + " - " + Text(origin) + ", " + Text(period) + ") + " + Text(origin) + ")";
    return "max(" + child->ToString(repeated) + "," + bound->ToString(p) + ")";
  }
};

class DensityScaleImpl : public Density {
public:
  Reference<Density> child;
  V3 scale;

  uint GetSerializationID() const override { return kScale; }
  void OnSerialize(Serializer& s) override {
    SerializeChild(child, s);
    SerializeV3(scale, s);
  }
  // No component of scale may be zero. The result is not scaled back and stays in the child's
  // units: a unit sphere scaled by 2 gives 1 at distance 4, though its surface is 2 away.
  float Evaluate(const V3& p) const override { return child->Evaluate(p / scale); }
  AABB GetAABB() const override {
    const AABB box = child->GetAABB();
    // Needs positive components; a negative one would swap the lower and upper corner on that
    // axis.
    return AABB(box.lower * scale, box.upper * scale);
  }
  std::string ToString(const std::string& p) const override { return child->ToString("(" + p + " / " + Text(scale) + ")"); }
};

class DensityTranslateImpl : public Density {
public:
  Reference<Density> child;
  V3 offset;

  uint GetSerializationID() const override { return kTranslate; }
  void OnSerialize(Serializer& s) override {
    SerializeChild(child, s);
    SerializeV3(offset, s);
  }
  // Moving the shape by +offset means looking it up at -offset: with offset 5, the point 7 asks
  // the child at 2. The box below therefore adds what is subtracted here.
  float Evaluate(const V3& p) const override { return child->Evaluate(p - offset); }
  AABB GetAABB() const override {
    const AABB box = child->GetAABB();
    return AABB(box.lower + offset, box.upper + offset);
  }
  std::string ToString(const std::string& p) const override {
    return child->ToString("(" + p + " - " + Text(offset) + ")");
  }
};

// Stretches the child: the point is pulled towards the origin by up to extent.
class DensityExpandImpl : public Density {
public:
  Reference<Density> child;
  V3 extent;

  uint GetSerializationID() const override { return kExpand; }
  void OnSerialize(Serializer& s) override {
    SerializeChild(child, s);
    SerializeV3(extent, s);
  }
  // With extent 2 on an axis, 5 becomes 3, -5 becomes -3 and everything from -2 to 2 becomes 0, so
  // the child's middle slice is drawn out over that span. extent must not be negative, or the
  // clamp range is reversed.
  float Evaluate(const V3& p) const override { return child->Evaluate(p - Clamp(p, -extent, extent)); }
  // Each side can move out by extent; the 1 is an extra margin.
  AABB GetAABB() const override { return child->GetAABB().GetExpanded(V3(1, 1, 1) + extent); }
  std::string ToString(const std::string& p) const override {
    return child->ToString("expand(" + p + ", " + Text(extent) + ")");
  }
};

// Shader only.
class DensityExpandRadialImpl : public Density {
public:
  Reference<Density> child;
  V3 vector;
  float amount = 0;

  uint GetSerializationID() const override { return kExpandRadial; }
  void OnSerialize(Serializer& s) override {
    SerializeChild(child, s);
    SerializeV3(vector, s);
    Serialize(amount, s);
  }
  float Evaluate(const V3&) const override { Fail(Unsupported::ExpandRadialEvaluate); }
  AABB GetAABB() const override { return child->GetAABB().GetExpanded(1 + amount); }
  std::string ToString(const std::string& p) const override {
    return child->ToString("expandRadial(" + p + ", " + Text(vector) + ", " + Text(amount) + ")");
  }
};

// The shader form clamps the child at 0; the CPU form does not.
class DensityMultiplyImpl : public Density {
public:
  Reference<Density> child;
  float factor = 0;

  uint GetSerializationID() const override { return kMultiply; }
  void OnSerialize(Serializer& s) override {
    SerializeChild(child, s);
    Serialize(factor, s);
  }
  float Evaluate(const V3& p) const override { return child->Evaluate(p) * factor; }
  // A positive factor keeps the sign of the value and with it the surface, so the child's box
  // still fits.
  AABB GetAABB() const override { return child->GetAABB(); }
  std::string ToString(const std::string& p) const override {
    return "(" + Text(factor) + " * max(" + child->ToString(p) + ", 0.))";
  }
};

// Shader only.
class DensityPinchAxisImpl : public Density {
public:
  Reference<Density> child;
  V3 vector;

  uint GetSerializationID() const override { return kPinchAxis; }
  void OnSerialize(Serializer& s) override {
    SerializeChild(child, s);
    SerializeV3(vector, s);
  }
  float Evaluate(const V3&) const override { Fail(Unsupported::PinchAxisEvaluate); }
  AABB GetAABB() const override { return child->GetAABB(); }
  std::string ToString(const std::string& p) const override {
    return child->ToString("pinchAxis(" + p + ", " + Text(vector) + ")");
  }
};

class DensityPinchYImpl : public Density {
public:
  Reference<Density> child;
  V3 vector;

  uint GetSerializationID() const override { return kPinchY; }
  void OnSerialize(Serializer& s) override {
    SerializeChild(child, s);
    SerializeV3(vector, s);
  }
  float Evaluate(const V3& p) const override {
    const float along = Dot(p, vector);
    V3 pinched = p;
    // The factor is 1 where along is 0 and grows on both sides, so the shape narrows towards y =
    // 0. At along = 1 it is about 2.72, and a surface the child has at y = 2.72 appears at y = 1.
    pinched.y = p.y * std::exp(along * along);
    return child->Evaluate(pinched);
  }
  // x and z are untouched and the shape only moves towards y = 0, so this box holds for a child
  // whose box spans y = 0.
  AABB GetAABB() const override { return child->GetAABB(); }
  std::string ToString(const std::string& p) const override {
    return child->ToString("pinchY(" + p + ", " + Text(vector) + ")");
  }
};

// A new node of the kind with this node as its child.
template <class Node>
Node* WithChild(Density* self, Reference<Density>& held) {
  // Takes a count on self before anything else, so the node stays alive while its parent is being
  // made.
  Reference<Density> first(self);
  Node* node = new Node();
  // The caller's reference owns the new node before its fields are filled. The returned raw
  // pointer owns nothing and is good only as long as held keeps the node.
  held = node;
  node->child = first;
  return node;
}

} // namespace

namespace DensityDetail {

// A new kind needs a line here and an id just before kKindCount; an id put in earlier would shift
// those after it and change the meaning of stored trees.
void RegisterTransformKinds() {
  RegisterKind<DensityMirrorImpl>(kMirror);
  RegisterKind<DensityMirrorRadialImpl>(kMirrorRadial);
  RegisterKind<DensityRadialImpl>(kRadial);
  RegisterKind<DensityRepeatImpl>(kRepeat);
  RegisterKind<DensityScaleImpl>(kScale);
  RegisterKind<DensityTranslateImpl>(kTranslate);
  RegisterKind<DensityExpandImpl>(kExpand);
  RegisterKind<DensityExpandRadialImpl>(kExpandRadial);
  RegisterKind<DensityMultiplyImpl>(kMultiply);
  RegisterKind<DensityPinchAxisImpl>(kPinchAxis);
  RegisterKind<DensityPinchYImpl>(kPinchY);
}

} // namespace DensityDetail

Reference<Density> DensityRadial(const Reference<Density>& child, float a, float b) {
  DensityRadialImpl* radial = new DensityRadialImpl();
  Reference<Density> held(radial);
  radial->child = child;
  radial->inner = a;
  // Stored as a difference so that Evaluate can blend from a to b with one multiplication: a = 2
  // and b = 5 give inner 2 and range 3.
  radial->range = b - a;
  return held;
}

Reference<Density> Density::Translate(const V3& offset) {
  Reference<Density> held;
  WithChild<DensityTranslateImpl>(this, held)->offset = offset;
  return held;
}

Reference<Density> Density::Scale(const V3& scale) {
  Reference<Density> held;
  WithChild<DensityScaleImpl>(this, held)->scale = scale;
  return held;
}

Reference<Density> Density::Multiply(float factor) {
  Reference<Density> held;
  WithChild<DensityMultiplyImpl>(this, held)->factor = factor;
  return held;
}

Reference<Density> Density::Mirror(const V3& point, const V3& normal) {
  Reference<Density> held;
  DensityMirrorImpl* mirror = WithChild<DensityMirrorImpl>(this, held);
  mirror->point = point;
  // Any nonzero length will do for the caller's normal; without this step the reflected points
  // would land at the wrong distance.
  mirror->normal = Normalize(normal);
  return held;
}

Reference<Density> Density::MirrorRadial(const V3& center, const V3& axis, float fraction) {
  Reference<Density> held;
  DensityMirrorRadialImpl* mirror = WithChild<DensityMirrorRadialImpl>(this, held);
  mirror->center = center;
  OrthoBasis(axis, mirror->basisU, mirror->basisV);
  mirror->fraction = fraction;
  return held;
}

Reference<Density> Density::Repeat(const V3& count, const V3& spacing) {
  // The box must be finite, since the period is its size; for the box of the whole space the
  // subtraction below overflows.
  const AABB box = GetAABB();
  Reference<Density> held;
  DensityRepeatImpl* repeat = WithChild<DensityRepeatImpl>(this, held);
  // The extra 1 keeps neighbouring copies apart even at zero spacing. A child 4 wide with spacing
  // 1 gets a period of 6.
  repeat->period = (box.upper - box.lower) + spacing + V3(1, 1, 1);
  repeat->origin = box.lower;
  const V3 high = box.lower + repeat->period * count;
  // The bound is drawn in slightly at both ends, because at exactly count periods the remainder is
  // 0 again and another copy would begin. With lower corner 0, period 6 and count 3 it runs from
  // 0.01 to 17.98.
  const V3 low = box.lower + 0.01f;
  const V3 top = high - 0.02f;
  // Radius 0 makes DensityBox return the sharp kind, the one that loading insists on.
  repeat->bound = DensityBox((top + low) / 2.0f, (top - low) / 2.0f, 0);
  return held;
}

Reference<Density> Density::Expand(const V3& extent) {
  Reference<Density> held;
  WithChild<DensityExpandImpl>(this, held)->extent = extent;
  return held;
}

Reference<Density> Density::ExpandRadial(const V3& vector, float amount) {
  Reference<Density> held;
  DensityExpandRadialImpl* expand = WithChild<DensityExpandRadialImpl>(this, held);
  expand->vector = vector;
  expand->amount = amount;
  return held;
}

Reference<Density> Density::PinchAxis(const V3& vector) {
  Reference<Density> held;
  WithChild<DensityPinchAxisImpl>(this, held)->vector = vector;
  return held;
}

Reference<Density> Density::PinchY(const V3& vector) {
  Reference<Density> held;
  // The vector is kept at its given length, which sets how quickly the pinch grows: twice the
  // length doubles along, and so quadruples the exponent.
  WithChild<DensityPinchYImpl>(this, held)->vector = vector;
  return held;
}

} // namespace Vex
