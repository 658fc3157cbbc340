// Runs one broken invariant of the mesh and density code, chosen by the
// first argument, so that tests can read the report it leaves.

#include <Vex/Vex.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace Vex;

// Vertices are appended to an empty mesh in the order a, b, c, so indices 0, 1, 2 name them and
// the winding follows the argument order.
Mesh* Triangle(const V3& a, const V3& b, const V3& c) {
  Mesh* mesh = new Mesh();
  mesh->AddVertex(a.x, a.y, a.z);
  mesh->AddVertex(b.x, b.y, b.z);
  mesh->AddVertex(c.x, c.y, c.z);
  mesh->AddTriangle(0, 1, 2);
  return mesh;
}

// A well-formed operand for the actions that wrap or combine densities, so that what is broken
// lies in the wrapper or in the other operand.
Reference<Density> Sphere() { return DensitySphere(V3(0, 0, 0), 1); }

// Names are compared exactly and each matching branch returns. A call that comes back normally has
// its result cut to an int and used as the exit status, so a status can coincide with the 2 of an
// unknown action; the report tells them apart.
int Run(const std::string& action) {
  const V3 origin(0, 0, 0);
  if (action == "texture-spherical")
    return static_cast<int>(Triangle(origin, V3(1, 0, 0), V3(0, 1, 0))->TextureMap(Mapping::Spherical, 1, 1, false, false)->GetVertices());
  if (action == "texture-cylindrical")
    return static_cast<int>(Triangle(origin, V3(1, 0, 0), V3(0, 1, 0))->TextureMap(Mapping::CylindricalY, 1, 1, false, false)->GetVertices());
  // No vertex to map: the mode alone fails.
  if (action == "texture-spherical-empty")
    return static_cast<int>(Mesh().TextureMap(Mapping::Spherical, 1, 1, false, false)->GetVertices());
  if (action == "texture-cylindrical-empty")
    return static_cast<int>(Mesh().TextureMap(Mapping::CylindricalY, 1, 1, false, false)->GetVertices());
  if (action == "intersect-degenerate-normal") {
    // A triangle so small that its face normal cannot be normalised, hit
    // by the ray.
    Mesh* mesh = Triangle(V3(0, 0, 1), V3(1e-5f, 0, 1), V3(0, 1e-5f, 1));
    // The legs are 1e-5 long, so their cross product has length 1e-10. The ray meets the plane z =
    // 1 at (1e-6, 1e-6), and 2e-6 is below 1e-5, so the hit is inside the triangle. Moving the
    // origin outside it would miss and leave the normal untested.
    V3 normal;
    return mesh->Intersects(Ray(V3(1e-6f, 1e-6f, 0), V3(0, 0, 1)), nullptr, &normal) ? 1 : 0;
  }
  // The axis here has unit length, unlike the one in cylinder-zero-axis, so the evaluation is
  // tested apart from bad arguments.
  if (action == "evaluate-cylinder") return static_cast<int>(DensityCylinder(origin, V3(0, 1, 0), 1)->Evaluate(origin));
  if (action == "evaluate-fractal-worley") return static_cast<int>(DensityFractalWorley(1, 2, 3)->Evaluate(origin));
  if (action == "evaluate-mirror-radial")
    return static_cast<int>(Sphere()->MirrorRadial(origin, V3(0, 1, 0), 0.5f)->Evaluate(origin));
  if (action == "evaluate-wedge") return static_cast<int>(DensityWedge(origin, 1, 2, 3, 4, 5)->Evaluate(origin));
  if (action == "bound-wedge") return static_cast<int>(DensityWedge(origin, 1, 2, 3, 4, 5)->GetAABB().lower.x);
  if (action == "evaluate-expand-radial")
    return static_cast<int>(Sphere()->ExpandRadial(V3(0, 1, 0), 1)->Evaluate(origin));
  if (action == "evaluate-pinch-axis") return static_cast<int>(Sphere()->PinchAxis(V3(0, 1, 0))->Evaluate(origin));
  if (action == "gradient-cylinder") return static_cast<int>(DensityCylinder(origin, V3(0, 1, 0), 1)->Gradient(origin).x);
  if (action == "union-with-cylinder")
    return static_cast<int>(Sphere()->Union(DensityCylinder(origin, V3(0, 1, 0), 1), 0)->Evaluate(origin));
  // Both ends coincide, so the segment between them has length zero and gives no direction.
  if (action == "capsule-zero-length") return static_cast<int>(DensityCapsule(origin, origin, 1)->Evaluate(origin));
  if (action == "cylinder-zero-axis") return static_cast<int>(DensityCylinder(origin, origin, 1)->GetAABB().lower.x);
  // The origin serves as the point and also as the zero normal.
  if (action == "mirror-zero-normal") return static_cast<int>(Sphere()->Mirror(origin, origin)->Evaluate(origin));
  if (action == "null-child") return static_cast<int>(Sphere()->Union(Reference<Density>(), 0)->Evaluate(origin));
  // The four empty polyhedron actions pair a last argument of 0 or 1 with Evaluate or ToString, so
  // each combination meets an empty plane list.
  if (action == "polyhedron-empty")
    return static_cast<int>(DensityPolyhedron(std::vector<PlaneT<float>>(), 0)->Evaluate(origin));
  if (action == "polyhedron-empty-print")
    return static_cast<int>(DensityPolyhedron(std::vector<PlaneT<float>>(), 1)->ToString().size());
  if (action == "smooth-polyhedron-empty")
    return static_cast<int>(DensityPolyhedron(std::vector<PlaneT<float>>(), 1)->Evaluate(origin));
  if (action == "polyhedron0-empty-print")
    return static_cast<int>(DensityPolyhedron(std::vector<PlaneT<float>>(), 0)->ToString().size());
  std::fprintf(stderr, "geometry_probe: unknown action '%s'\n", action.c_str());
  return 2;
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: geometry_probe ACTION\n");
    return 2;
  }
  return Run(argv[1]);
}
