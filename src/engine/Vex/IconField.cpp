#include <Vex/IconField.h>

#include <sstream>

namespace Vex {
namespace IconField {
namespace {

const V3 kZero(0, 0, 0);

// Three draws, the first to z, the second to y, the third to x, each mapped
// to low + (high - low) * u.
V3 Between(RandomGenerator& generator, float low, float high) {
  V3 v;
  v.z = low + (high - low) * Unit(generator);
  v.y = low + (high - low) * Unit(generator);
  v.x = low + (high - low) * Unit(generator);
  return v;
}

// A primitive of the random icon; its arguments are drawn from the last to
// the first.
Reference<Density> RandomPrimitive(RandomGenerator& generator) {
  const float t = Unit(generator);
  if (t < 0.4) {
    const float radius = Unit(generator) * 0.15f + 0.1f;
    const V3 halfExtents = Between(generator, 0.1f, 0.25f);
    const V3 center = Between(generator, -0.5f, 0.5f);
    return DensityBox(center, halfExtents, radius);
  }
  if (t < 0.6) {
    const float radius = Unit(generator) * 0.5f;
    const V3 center = Between(generator, -0.5f, 0.5f);
    return DensitySphere(center, radius);
  }
  if (t < 0.8) {
    const float thickness = Unit(generator) * 0.1f;
    const float radius = Unit(generator) * 0.5f;
    const V3 center = Between(generator, -0.5f, 0.5f);
    return DensityShell(center, radius, thickness);
  }
  const float w4 = Unit(generator) * 0.1f;
  const float w3 = Unit(generator);
  const float w2 = Unit(generator) * 0.15f;
  const float w1 = Unit(generator);
  return DensityWedge(kZero, w1, w2, w3, w4, 1);
}

// The three symmetry steps, each taken when its draw falls below the
// threshold. A mirror past kMaxIconMirrors is skipped (its draw is still
// made), which keeps the printed expression within 2^kMaxIconMirrors copies
// of each primitive's point.
void Symmetries(RandomGenerator& generator, float threshold, Reference<Density>& field, int& mirrors) {
  if (Unit(generator) < threshold && mirrors < kMaxIconMirrors) {
    field = field->Mirror(kZero, V3(1, 0, 0));
    ++mirrors;
  }
  if (Unit(generator) < threshold && mirrors < kMaxIconMirrors) {
    field = field->Mirror(kZero, V3(0, 1, 0));
    ++mirrors;
  }
  if (Unit(generator) < threshold) {
    const uint k = generator.Next() % 3 + 2;
    field = field->MirrorRadial(kZero, V3(0, 0, 1), 1.0f / static_cast<float>(k));
  }
}

} // namespace

std::string Header(const Reference<Density>& density, const V3& origin, const V3& du, const V3& dv) {
  std::ostringstream out;
  out << "#define FIELDFN " << density->ToString() << "\n#define ORIGIN " << origin << "\n#define DU " << du
      << "\n#define DV " << dv;
  return out.str();
}

float Unit(RandomGenerator& generator) {
  return static_cast<float>(generator.Next() >> 8) * (1.0f / 16777216.0f);
}

Reference<Density> Bullet() { return DensitySphere(kZero, 0.25f); }

Reference<Density> Close() {
  return DensityCapsule(V3(-0.5f, -0.5f, 0), V3(0.5f, 0.5f, 0), 0.1f)
      ->Union(DensityCapsule(V3(0.5f, -0.5f, 0), V3(-0.5f, 0.5f, 0), 0.1f), -1);
}

Reference<Density> Expand() {
  return DensityCapsule(V3(-0.5f, 0.5f, 0), kZero, 0.1f)
      ->Union(DensityCapsule(V3(-0.5f, -0.5f, 0), kZero, 0.1f), -1)
      ->Union(DensityCapsule(V3(0, 0.5f, 0), V3(0.5f, 0, 0), 0.1f), -1)
      ->Union(DensityCapsule(V3(0, -0.5f, 0), V3(0.5f, 0, 0), 0.1f), -1);
}

Reference<Density> Random(RandomGenerator& generator) {
  Reference<Density> field = DensitySphere(kZero, 0);
  const uint n = generator.Next() % 9 + 4;
  int mirrors = 0;
  for (uint i = 0; i < n; ++i) {
    const Reference<Density> primitive = RandomPrimitive(generator);
    field = Unit(generator) < 0.5 ? field->Union(primitive, -1) : field->Subtract(primitive, -1);
    if (Unit(generator) < 0.025) field = field->Multiply(Unit(generator) * 0.5f + 0.75f);
    Symmetries(generator, 0.05f, field, mirrors);
    if (Unit(generator) < 0.025) field = field->PinchY(V3(1, 0, 0));
  }
  Symmetries(generator, 0.25f, field, mirrors);
  return field;
}

} // namespace IconField
} // namespace Vex
