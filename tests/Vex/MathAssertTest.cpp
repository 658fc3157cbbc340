/*
 * Runs the math_probe helper with one broken precondition per case and checks the report it gives,
 * then checks the largest stack that is still allowed.
 */
#include "support/AssertReport.h"
#include "support/ChildProcess.h"
#include "support/UserData.h"

#include <gtest/gtest.h>

#include <string>

using namespace VexTest;

namespace {

TEST(MathInvariants, ReportTheirSourceAndStatement) {
  // The first four cases expect the same report, as their bad input ends in the same length check.
  const InvariantCase cases[] = {
      {"normalize-zero", "src/engine/Vex/V3", "265", "l > 1e-8"},
      {"normalize-tiny", "src/engine/Vex/V3", "265", "l > 1e-8"},
      {"lookat-eye", "src/engine/Vex/V3", "265", "l > 1e-8"},
      {"lookat-parallel-up", "src/engine/Vex/V3", "265", "l > 1e-8"},
      {"choice-empty", "src/engine/Vex/Math", "196", "!choices.empty()"},
      {"face6", "src/engine/Vex/AABB", "75", "index < 6"},
      {"vandercorput-base1", "src/engine/Vex/Math", "30", "base > 1"},
      {"generator-push101", "src/engine/Vex/Stack", "50", "elements.size() < MaxElements"},
      {"generator-pop-empty", "src/engine/Vex/Stack", "45", "elements.size()"},
  };
  ExpectInvariantReports("math_probe", cases);
}

// The other side of generator-push101: 100 entries fit, one more breaks the size check.
TEST(GeneratorStack, HoldsAHundredEntriesAndEmptiesAgain) {
  SandboxHome home;
  ChildResult run = RunChild({HelperPath("math_probe"), "generator-push100"}, home.Options());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "top\nempty\n");
}

} // namespace
