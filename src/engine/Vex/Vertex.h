#pragma once

#include <Vex/Vector.h>

#include <ostream>

namespace Vex {

// One mesh vertex, 32 bytes as the renderer uploads it: position at offset 0,
// normal at 12, texture coordinates at 24.
struct Vertex {
  V3 position;
  V3 normal;
  float u, v;

  Vertex() : u(0), v(0) {}
  Vertex(const V3& position, const V3& normal, float u, float v) : position(position), normal(normal), u(u), v(v) {}
};

static_assert(sizeof(Vertex) == 32, "the renderer uploads vertices as 32-byte records");

// "{p : " position ", n : " normal ", uv : {" u "," v "}}".
std::ostream& operator<<(std::ostream& out, const Vertex& vertex);

} // namespace Vex
