/*
 * Prints a vertex as text, using the vector operator for position and normal.
 */
#include <Vex/Vertex.h>

namespace Vex {

std::ostream& operator<<(std::ostream& out, const Vertex& vertex) {
  return out << "{p : " << vertex.position << ", n : " << vertex.normal << ", uv : {" << vertex.u << "," << vertex.v
             << "}}";
}

} // namespace Vex
