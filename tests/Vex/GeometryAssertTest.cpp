/*
 * Runs geometry operations that must stop the program and checks the report each one leaves. Each
 * table row pairs a scenario of the geometry_probe helper with the source path, line and statement
 * its report must show, and ExpectInvariantReports works through the table. The tests share no
 * state, so a new scenario needs just a row here and its counterpart in the helper.
 */
#include "support/AssertReport.h"
#include "support/ChildProcess.h"
#include "support/UserData.h"

#include <gtest/gtest.h>

#include <string>

using namespace VexTest;

namespace {

TEST(GeometryInvariants, MeshesReportTheirSourceAndStatement) {
  // The empty variants expect the same line as the full ones: a mesh with nothing to map must
  // still be refused.
  const InvariantCase cases[] = {
      {"texture-spherical", "src/engine/Vex/Mesh", "163", "\"\" == \"MapType::Spherical not implemented\""},
      {"texture-cylindrical", "src/engine/Vex/Mesh", "165", "\"\" == \"MapType::CylindricalY not implemented\""},
      {"texture-spherical-empty", "src/engine/Vex/Mesh", "163", "\"\" == \"MapType::Spherical not implemented\""},
      {"texture-cylindrical-empty", "src/engine/Vex/Mesh", "165", "\"\" == \"MapType::CylindricalY not implemented\""},
      {"intersect-degenerate-normal", "src/engine/Vex/V3", "265", "l > 1e-8"},
  };
  ExpectInvariantReports("geometry_probe", cases);
}

TEST(GeometryInvariants, DensityKindsWithoutACpuFormStopTheProgram) {
  const InvariantCase cases[] = {
      {"evaluate-cylinder", "src/engine/Vex/Density", "42", "!\"Cannot evaluate cylinder.\""},
      {"evaluate-fractal-worley", "src/engine/Vex/Density", "44", "!\"Cannot evaluate fractal worley noise.\""},
      {"evaluate-mirror-radial", "src/engine/Vex/Density", "46", "!\"MirrorRadial not yet implemented\""},
      {"evaluate-wedge", "src/engine/Vex/Density", "48", "!\"Wedge eval not implemented.\""},
      {"bound-wedge", "src/engine/Vex/Density", "50", "!\"Wedge bound not implemented.\""},
      {"evaluate-expand-radial", "src/engine/Vex/Density", "52", "!\"DensityExpandRadialImpl\""},
      {"evaluate-pinch-axis", "src/engine/Vex/Density", "54", "!\"Cannot evaluate pinch axis.\""},
      {"gradient-cylinder", "src/engine/Vex/Density", "42", "!\"Cannot evaluate cylinder.\""},
      {"union-with-cylinder", "src/engine/Vex/Density", "42", "!\"Cannot evaluate cylinder.\""},
  };
  ExpectInvariantReports("geometry_probe", cases);
}

// Bad arguments are reported where they are first used, so zero axes and normals all end at the
// length check in V3, and a null child in Reference.
TEST(GeometryInvariants, BrokenDensityArgumentsStopTheProgram) {
  const InvariantCase cases[] = {
      {"polyhedron-empty", "src/engine/Vex/Density", "56", "!planes.empty()"},
      {"polyhedron-empty-print", "src/engine/Vex/Density", "56", "!planes.empty()"},
      {"smooth-polyhedron-empty", "src/engine/Vex/Density", "56", "!planes.empty()"},
      {"polyhedron0-empty-print", "src/engine/Vex/Density", "56", "!planes.empty()"},
      {"capsule-zero-length", "src/engine/Vex/V3", "265", "l > 1e-8"},
      {"cylinder-zero-axis", "src/engine/Vex/V3", "265", "l > 1e-8"},
      {"mirror-zero-normal", "src/engine/Vex/V3", "265", "l > 1e-8"},
      {"null-child", "src/engine/Vex/Reference", "89", "!\"Attempt to access null reference\""},
  };
  ExpectInvariantReports("geometry_probe", cases);
}

} // namespace
