/*
 * Holds what the density node kinds share: their registration, the storing of child links and
 * plane lists, number text for expressions, and the base class's defaults. Storing recurses: a
 * reference goes through SerializeChild to the pointer form, which comes back to
 * Serialize(Density&) for a node's fields, and these lead to the next children. While loading, a
 * stack of the nodes still being read lets SerializeChild refuse a link back to an ancestor. Bad
 * input marks the serializer invalid, whereas evaluating an unsupported kind ends the process.
 */
#include <Vex/Density.h>

#include <Vex/Assert.h>
#include <Vex/DensityNode.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <locale>
#include <sstream>

namespace Vex {

namespace DensityDetail {

namespace {

// Every kind under its fixed id, before main and whatever order the static
// initialisers of the sources run in.
bool RegisterKinds() {
  RegisterShapeKinds();
  RegisterCombinatorKinds();
  RegisterTransformKinds();
  return true;
}

[[maybe_unused]] const bool gKindsRegistered = RegisterKinds();

// The nodes whose fields are being read, innermost last. A child that is one
// of them would contain its own ancestor. Loading runs on one thread.
std::vector<const Density*>& Loading() {
  static std::vector<const Density*> loading;
  return loading;
}

} // namespace

void Fail(Unsupported what) {
  // The cases need no break because the assertion ends the process; the last one catches a value
  // outside the enumeration.
  switch (what) {
  case Unsupported::CylinderEvaluate:
    VEX_ASSERT_FAILURE("src/engine/Vex/Density", 42, "!\"Cannot evaluate cylinder.\"");
  case Unsupported::FractalWorleyEvaluate:
    VEX_ASSERT_FAILURE("src/engine/Vex/Density", 44, "!\"Cannot evaluate fractal worley noise.\"");
  case Unsupported::MirrorRadialEvaluate:
    VEX_ASSERT_FAILURE("src/engine/Vex/Density", 46, "!\"MirrorRadial not yet implemented\"");
  case Unsupported::WedgeEvaluate:
    VEX_ASSERT_FAILURE("src/engine/Vex/Density", 48, "!\"Wedge eval not implemented.\"");
  case Unsupported::WedgeBound:
    VEX_ASSERT_FAILURE("src/engine/Vex/Density", 50, "!\"Wedge bound not implemented.\"");
  case Unsupported::ExpandRadialEvaluate:
    VEX_ASSERT_FAILURE("src/engine/Vex/Density", 52, "!\"DensityExpandRadialImpl\"");
  case Unsupported::PinchAxisEvaluate:
    VEX_ASSERT_FAILURE("src/engine/Vex/Density", 54, "!\"Cannot evaluate pinch axis.\"");
  case Unsupported::PolyhedronWithoutPlanes:
    VEX_ASSERT_FAILURE("src/engine/Vex/Density", 56, "!planes.empty()");
  }
  VEX_ASSERT_FAILURE("src/engine/Vex/Density", 58, "!\"Unknown density failure\"");
}

void SerializeChild(Reference<Density>& child, Serializer& serializer) {
  if (serializer.IsSaving()) {
    Density* node = child.Get();
    Serialize(node, serializer);
    return;
  }
  // Cleared first, so that each early return below leaves the link empty.
  child = nullptr;
  Density* node = nullptr;
  Serialize(node, serializer);
  if (!node) return;
  // A cycle of counted references would never be released, and evaluating it would never end. The
  // count limit keeps the 16-bit counter from overflowing: a node at 32766 is still taken, one at
  // 32767 is refused.
  const bool ancestor = std::find(Loading().begin(), Loading().end(), node) != Loading().end();
  if (ancestor || node->GetReferenceCount() >= SHRT_MAX) {
    // Only a node read before can be an ancestor or be full, so the node
    // has an owner already; it is not taken.
    serializer.Invalidate();
    return;
  }
  child = node;
}

void SerializeV3(V3& v, Serializer& serializer) {
  Serialize(v.x, serializer);
  Serialize(v.y, serializer);
  Serialize(v.z, serializer);
}

void SerializePlanes(std::vector<PlaneT<float>>& planes, Serializer& serializer) {
  std::size_t count = planes.size();
  SerializeCount(count, serializer);
  if (serializer.IsSaving()) {
    for (PlaneT<float>& plane : planes) {
      SerializeV3(plane.n, serializer);
      Serialize(plane.d, serializer);
    }
    return;
  }
  planes.clear();
  const uint loaded = static_cast<uint>(count);
  if (!serializer.IsValid()) return;
  if (loaded == 0) {
    serializer.Invalidate();
    return;
  }
  // A stored plane takes 16 bytes, four floats of 4 each. Checking before the reserve means a
  // refused count allocates nothing.
  if (!CheckCount(serializer, loaded, 16)) return;
  planes.reserve(loaded);
  for (uint i = 0; i < loaded; ++i) {
    PlaneT<float> plane;
    SerializeV3(plane.n, serializer);
    Serialize(plane.d, serializer);
    planes.push_back(plane);
  }
}

std::string Text(float value) {
  std::ostringstream out;
  // The classic locale keeps the decimal point a '.', whatever the global locale is; a decimal
  // comma would break the shader expression. The default precision is six digits: 0.12345678
  // becomes 0.123457 and 1.0 becomes 1.
  out.imbue(std::locale::classic());
  out << value;
  return out.str();
}

std::string Text(const V3& value) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out << value;
  return out.str();
}

AABB InfiniteBox() {
  // Finite limits, not infinities; subtracting one corner from the other still overflows to
  // infinity.
  const float m = std::numeric_limits<float>::max();
  return AABB(V3(-m, -m, -m), V3(m, m, m));
}

// Maps 0 to 0.5. For x = -100 the exponential overflows to infinity and the result is 0.
float Sigmoid(float x) { return 1.0f / (1.0f + std::exp(-x)); }

} // namespace DensityDetail

Density::~Density() = default;

std::string Density::ToString(const std::string&) const { return "0"; }

std::string Density::ToString() const { return ToString("p"); }

V3 Density::Gradient(const V3& p) const {
  const double e = 1e-5f;
  V3 gradient;
  for (uint axis = 0; axis < 3; ++axis) {
    V3 high = p;
    V3 low = p;
    high[axis] = static_cast<float>(p[axis] + e);
    low[axis] = static_cast<float>(p[axis] - e);
    // Takes six evaluations in all, so a kind that cannot be evaluated stops the program here too.
    // For a field equal to x, at the origin: (1e-5 + 1e-5) / 1e-5 = 2.
    const double difference = static_cast<double>(Evaluate(high)) - static_cast<double>(Evaluate(low));
    gradient[axis] = static_cast<float>(difference / e);
  }
  return gradient;
}

void Serialize(Density& density, Serializer& serializer) {
  if (serializer.IsSaving()) {
    uint id = density.GetSerializationID();
    Serialize(id, serializer);
    density.OnSerialize(serializer);
    return;
  }
  // No id is read here, as the object's class is already settled. The node stays on the stack only
  // while its fields are read, so siblings may share a node but a descendant cannot link back to
  // it.
  DensityDetail::Loading().push_back(&density);
  density.OnSerialize(serializer);
  DensityDetail::Loading().pop_back();
}

void Serialize(Reference<Density>& density, Serializer& serializer) {
  if (serializer.IsSaving()) {
    DensityDetail::SerializeChild(density, serializer);
    return;
  }
  DensityDetail::SerializeChild(density, serializer);
  // A failure deeper in the tree can leave a partly filled node in the reference; dropping the
  // root lets go of it.
  if (!serializer.IsValid()) density = nullptr;
}

} // namespace Vex
