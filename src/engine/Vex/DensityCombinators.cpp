// Density nodes that combine two fields.

#include <Vex/Density.h>

#include <Vex/DensityNode.h>

#include <algorithm>

namespace Vex {

using namespace DensityDetail;

namespace {

// Two children a and b, and for some kinds a smoothness.
class DensityPairImpl : public Density {
public:
  // Both must be set before the node is used: Evaluate, GetAABB and ToString of the derived kinds
  // call through them unchecked.
  Reference<Density> a, b;

  // Loading and saving share this one order. The subtract kinds treat a and b differently, so
  // swapping the two calls would turn a stored "a without b" into "b without a".
  void OnSerialize(Serializer& s) override {
    SerializeChild(a, s);
    SerializeChild(b, s);
  }
};

class DensitySmoothPairImpl : public DensityPairImpl {
public:
  float smoothness = 0;

  // The children come first, then the smoothness, so the stored form of a smooth pair begins like
  // that of a plain pair.
  void OnSerialize(Serializer& s) override {
    DensityPairImpl::OnSerialize(s);
    Serialize(smoothness, s);
  }
};

class DensityAddImpl : public DensityPairImpl {
public:
  uint GetSerializationID() const override { return kAdd; }
  float Evaluate(const V3& p) const override { return a->Evaluate(p) + b->Evaluate(p); }
  AABB GetAABB() const override { return a->GetAABB().GetUnion(b->GetAABB()); }
  std::string ToString(const std::string& p) const override {
    return "(" + a->ToString(p) + " + " + b->ToString(p) + ")";
  }
};

// The plain maximum on the CPU; the smoothness only travels along.
class DensityIntersectionImpl : public DensitySmoothPairImpl {
public:
  uint GetSerializationID() const override { return kIntersection; }
  float Evaluate(const V3& p) const override {
    const float second = b->Evaluate(p);
    // The larger value wins, so a point is inside (negative) just where it is inside both
    // children. If a gives NaN the comparison fails and the value of b is returned.
    return std::max(second, a->Evaluate(p));
  }
  AABB GetAABB() const override { return a->GetAABB().GetIntersection(b->GetAABB()); }
  std::string ToString(const std::string& p) const override {
    return "max(" + a->ToString(p) + ", " + b->ToString(p) + ")";
  }
};

// A soft maximum of a and -b. The sigmoid weight slides from a to -b as -b grows past a, so the
// result always lies between the two.
class DensitySubtractImpl : public DensitySmoothPairImpl {
public:
  uint GetSerializationID() const override { return kSubtract; }
  float Evaluate(const V3& p) const override {
    const float x = a->Evaluate(p);
    // y is how far -b exceeds a. With a = -1, b = -1 and smoothness 1, y is 2, the weight about
    // 0.88 and the result about 0.76, where the hard maximum would give 1.
    const float y = -b->Evaluate(p) - x;
    return x + y * Sigmoid(y * smoothness);
  }
  AABB GetAABB() const override { return a->GetAABB(); }
  std::string ToString(const std::string& p) const override {
    return "intersect(" + a->ToString(p) + ", -" + b->ToString(p) + ", " + Text(smoothness) + ")";
  }
};

class DensitySubtract0Impl : public DensityPairImpl {
public:
  uint GetSerializationID() const override { return kSubtract0; }
  float Evaluate(const V3& p) const override {
    const float second = -b->Evaluate(p);
    return std::max(second, a->Evaluate(p));
  }
  // The maximum is never below a, so the shape cannot reach outside a, and b need not be asked for
  // its box.
  AABB GetAABB() const override { return a->GetAABB(); }
  std::string ToString(const std::string& p) const override {
    return "max(" + a->ToString(p) + ", -" + b->ToString(p) + ")";
  }
};

class DensityUnionImpl : public DensitySmoothPairImpl {
public:
  uint GetSerializationID() const override { return kUnion; }
  float Evaluate(const V3& p) const override {
    const float x = a->Evaluate(p);
    const float y = b->Evaluate(p);
    // A soft minimum: the weight of b nears 1 as a rises above b. With x = 1, y = -1 and
    // smoothness 1 the result is about -0.76 instead of -1.
    return x + (y - x) * Sigmoid((x - y) * smoothness);
  }
  // The blend is never below the smaller child, so it adds no inside points beyond those of the
  // two children.
  AABB GetAABB() const override { return a->GetAABB().GetUnion(b->GetAABB()); }
  std::string ToString(const std::string& p) const override {
    return "smoothUnion(" + a->ToString(p) + ", " + b->ToString(p) + ", " + Text(smoothness) + ")";
  }
};

class DensityUnion0Impl : public DensityPairImpl {
public:
  uint GetSerializationID() const override { return kUnion0; }
  float Evaluate(const V3& p) const override {
    const float second = b->Evaluate(p);
    return std::min(second, a->Evaluate(p));
  }
  AABB GetAABB() const override { return a->GetAABB().GetUnion(b->GetAABB()); }
  std::string ToString(const std::string& p) const override {
    return "min(" + a->ToString(p) + ", " + b->ToString(p) + ")";
  }
};

// The node the method was called on becomes a and the argument becomes b, which decides what is
// cut from what in a subtraction. Node must derive from DensityPairImpl or offer the same two
// fields.
template <class Node>
Reference<Density> Pair(Density* self, const Reference<Density>& other) {
  Reference<Density> first(self);
  Node* node = new Node();
  node->a = first;
  node->b = other;
  return node;
}

template <class Node>
Reference<Density> SmoothPair(Density* self, const Reference<Density>& other, float smoothness) {
  Reference<Density> first(self);
  Node* node = new Node();
  node->a = first;
  node->b = other;
  node->smoothness = smoothness;
  return node;
}

} // namespace

namespace DensityDetail {

// The id given here must equal the one the class returns from GetSerializationID, or a stored node
// would be loaded as another kind.
void RegisterCombinatorKinds() {
  RegisterKind<DensityAddImpl>(kAdd);
  RegisterKind<DensityIntersectionImpl>(kIntersection);
  RegisterKind<DensitySubtractImpl>(kSubtract);
  RegisterKind<DensitySubtract0Impl>(kSubtract0);
  RegisterKind<DensityUnionImpl>(kUnion);
  RegisterKind<DensityUnion0Impl>(kUnion0);
}

} // namespace DensityDetail

Reference<Density> Density::Add(const Reference<Density>& other) { return Pair<DensityAddImpl>(this, other); }

// There is one kind for every smoothness, zero included, because Evaluate takes the plain maximum
// anyway.
Reference<Density> Density::Intersect(const Reference<Density>& other, float smoothness) {
  return SmoothPair<DensityIntersectionImpl>(this, other, smoothness);
}

Reference<Density> Density::Subtract(const Reference<Density>& other, float smoothness) {
  // Zero, negative and NaN smoothness take the plain form. At zero the sigmoid would be 0.5
  // everywhere and the smooth node would return the average of a and -b rather than their maximum.
  if (smoothness > 0) return SmoothPair<DensitySubtractImpl>(this, other, smoothness);
  return Pair<DensitySubtract0Impl>(this, other);
}

Reference<Density> Density::Union(const Reference<Density>& other, float smoothness) {
  // The same split as in Subtract: at smoothness zero the blend would be the mean of both
  // children, not their minimum.
  if (smoothness > 0) return SmoothPair<DensityUnionImpl>(this, other, smoothness);
  return Pair<DensityUnion0Impl>(this, other);
}

} // namespace Vex
