#include "support/ChildProcess.h"
#include "support/UserData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VexTest;

namespace {

// The lines of a text file, with or without carriage returns.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

struct InvariantCase {
  const char* action;
  const char* file;
  const char* line;
  const char* statement;
};

TEST(GeometryInvariants, ReportTheirSourceAndStatement) {
  const InvariantCase cases[] = {
      {"texture-spherical", "src/engine/Vex/Mesh", "163", "\"\" == \"MapType::Spherical not implemented\""},
      {"texture-cylindrical", "src/engine/Vex/Mesh", "165", "\"\" == \"MapType::CylindricalY not implemented\""},
      {"intersect-degenerate-normal", "src/engine/Vex/V3", "265", "l > 1e-8"},
      {"evaluate-cylinder", "src/engine/Vex/Density", "42", "!\"Cannot evaluate cylinder.\""},
      {"evaluate-fractal-worley", "src/engine/Vex/Density", "44", "!\"Cannot evaluate fractal worley noise.\""},
      {"evaluate-mirror-radial", "src/engine/Vex/Density", "46", "!\"MirrorRadial not yet implemented\""},
      {"evaluate-wedge", "src/engine/Vex/Density", "48", "!\"Wedge eval not implemented.\""},
      {"bound-wedge", "src/engine/Vex/Density", "50", "!\"Wedge bound not implemented.\""},
      {"evaluate-expand-radial", "src/engine/Vex/Density", "52", "!\"DensityExpandRadialImpl\""},
      {"evaluate-pinch-axis", "src/engine/Vex/Density", "54", "!\"Cannot evaluate pinch axis.\""},
      {"gradient-cylinder", "src/engine/Vex/Density", "42", "!\"Cannot evaluate cylinder.\""},
      {"union-with-cylinder", "src/engine/Vex/Density", "42", "!\"Cannot evaluate cylinder.\""},
      {"polyhedron-empty", "src/engine/Vex/Density", "56", "!planes.empty()"},
      {"polyhedron-empty-print", "src/engine/Vex/Density", "56", "!planes.empty()"},
      {"capsule-zero-length", "src/engine/Vex/V3", "265", "l > 1e-8"},
      {"cylinder-zero-axis", "src/engine/Vex/V3", "265", "l > 1e-8"},
      {"mirror-zero-normal", "src/engine/Vex/V3", "265", "l > 1e-8"},
      {"null-child", "src/engine/Vex/Reference", "89", "!\"Attempt to access null reference\""},
  };
  for (const InvariantCase& c : cases) {
    SandboxHome home;
    ChildResult run = RunChild({HelperPath("geometry_probe"), c.action}, home.Options());
    EXPECT_EQ(run.status, 3) << c.action << "\n" << run.out << run.err;
    std::vector<std::string> lines = Lines(ReadFile(home.UserData() + "logAsserts.txt"));
    if (lines.size() > 4) lines.erase(lines.begin(), lines.end() - 4);
    const std::vector<std::string> expected = {"ASSERTION FAILURE.", std::string(" Line : ") + c.line,
                                               std::string(" File : ") + c.file,
                                               std::string(" Statement : ") + c.statement};
    EXPECT_EQ(lines, expected) << c.action;
  }
}

TEST(GeometryInvariants, MappingAMeshWithoutVerticesDoesNotFail) {
  SandboxHome home;
  ChildResult run = RunChild({HelperPath("geometry_probe"), "texture-spherical-empty"}, home.Options());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "ok\n");
}

} // namespace
