#pragma once

// The centre view's model: a trefoil knot drawn as a tube, its surface
// raised by cellular noise and coloured from value noise. The knot passes
// in front of itself three times, so the view shows the depth buffer at work.

#include <Vex/Mesh.h>
#include <Vex/Vector.h>

#include <string>

namespace VexDemo {

struct KnotShape {
  int rings = 360;        // along the knot
  int sides = 28;         // around the tube
  float radius = 0.42f;   // of the tube, before the noise
  float bumps = 0.10f;    // how far the cellular noise raises the surface
  float seed = 7;         // of the noises
};

// The knot's centre line at t (radians, period 2 pi).
Vex::V3 KnotPoint(float t);

// A new mesh of the knot (owned by the caller): rings x sides vertices, two
// triangles per quad, outward normals, counter-clockwise seen from outside.
// Each vertex carries its colour in (u, v): u mixes the two colours of the
// palette (value noise of the surface point), v is the shade (the
// cellular noise, 1 on the bumps' tops).
Vex::Mesh* CreateKnotMesh(const KnotShape& shape = KnotShape());

// The knot's shader: lit by one light from the eye's side, the colour from
// (u, v) and the uniforms "colorA", "colorB" (vec3) and "lightDirection"
// (vec3, towards the light, in world space).
extern const char* const kKnotVertexShader;
extern const char* const kKnotFragmentShader;

} // namespace VexDemo
