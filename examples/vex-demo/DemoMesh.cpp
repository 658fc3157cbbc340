#include "DemoMesh.h"

#include <Vex/Noise.h>

#include <cmath>

namespace VexDemo {

using Vex::V3;

namespace {

const float kTwoPi = 6.28318530718f;

// The knot's first and second derivatives at t.
V3 KnotVelocity(float t) {
  return V3(std::cos(t) + 4 * std::cos(2 * t), -std::sin(t) + 4 * std::sin(2 * t), -3 * std::cos(3 * t));
}
V3 KnotAcceleration(float t) {
  return V3(-std::sin(t) - 8 * std::sin(2 * t), -std::cos(t) + 8 * std::cos(2 * t), 9 * std::sin(3 * t));
}

float Clamp01(float x) { return x < 0 ? 0 : x > 1 ? 1 : x; }

} // namespace

V3 KnotPoint(float t) {
  return V3(std::sin(t) + 2 * std::sin(2 * t), std::cos(t) - 2 * std::cos(2 * t), -std::sin(3 * t));
}

Vex::Mesh* CreateKnotMesh(const KnotShape& shape) {
  Vex::Mesh* mesh = new Vex::Mesh();
  const int rings = shape.rings;
  const int sides = shape.sides;
  for (int i = 0; i < rings; ++i) {
    const float t = kTwoPi * static_cast<float>(i) / static_cast<float>(rings);
    const V3 centre = KnotPoint(t);
    // The Frenet frame: the trefoil's curvature never vanishes, and the
    // frame is periodic with the curve, so the tube closes without a twist.
    const V3 tangent = Normalize(KnotVelocity(t));
    const V3 binormal = Normalize(Cross(KnotVelocity(t), KnotAcceleration(t)));
    const V3 normal = Cross(binormal, tangent);
    for (int j = 0; j < sides; ++j) {
      const float phi = kTwoPi * static_cast<float>(j) / static_cast<float>(sides);
      const V3 out = normal * std::cos(phi) + binormal * std::sin(phi);
      const V3 base = centre + out * shape.radius;
      // Cellular noise: 0 at a feature point, rising between them; its
      // complement makes round bumps.
      const float cell = Clamp01(Vex::WorleyNoise3D(base.x * 2.5f, base.y * 2.5f, base.z * 2.5f, shape.seed));
      const float bump = 1 - cell;
      const V3 position = base + out * (shape.bumps * bump);
      // Value noise of the surface point, so the colours meet where the
      // tube closes.
      const float hue = Vex::ValueNoise2D(base.x * 1.1f + base.z * 0.6f + 8, base.y * 1.1f - base.z * 0.4f + 8, shape.seed);
      mesh->AddVertex(position, out, Clamp01(hue), Clamp01(0.35f + 0.65f * bump));
    }
  }
  for (int i = 0; i < rings; ++i) {
    const int next = (i + 1) % rings;
    for (int j = 0; j < sides; ++j) {
      const int around = (j + 1) % sides;
      const Vex::uint a = static_cast<Vex::uint>(i * sides + j);
      const Vex::uint b = static_cast<Vex::uint>(next * sides + j);
      const Vex::uint c = static_cast<Vex::uint>(next * sides + around);
      const Vex::uint d = static_cast<Vex::uint>(i * sides + around);
      // Wound so that the mesh's face normals, cross(p2 - p0, p1 - p0),
      // point out of the tube.
      mesh->AddQuad(a, b, c, d);
    }
  }
  // The noise moved the vertices: the normals come from the faces again.
  mesh->ComputeNormals();
  return mesh;
}

const char* const kKnotVertexShader = R"(
uniform mat4 WVP;
uniform mat4 WORLDIT;
in vec3 vertex_position;
in vec3 vertex_normal;
in vec2 vertex_uv;
out vec3 normal;
out vec2 paint;
void main() {
  normal = (WORLDIT * vec4(vertex_normal, 0.0)).xyz;
  paint = vertex_uv;
  gl_Position = WVP * vec4(vertex_position, 1.0);
}
)";

const char* const kKnotFragmentShader = R"(
uniform vec3 colorA;
uniform vec3 colorB;
uniform vec3 lightDirection;
in vec3 normal;
in vec2 paint;
out vec4 fragment_color0;
void main() {
  vec3 n = normalize(normal);
  float diffuse = max(dot(n, normalize(lightDirection)), 0.0);
  vec3 colour = mix(colorA, colorB, smoothstep(0.2, 0.8, paint.x)) * (0.35 + 0.65 * paint.y);
  fragment_color0 = vec4(colour * (0.25 + 0.75 * diffuse), 1.0);
}
)";

} // namespace VexDemo
