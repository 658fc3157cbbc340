#pragma once

// The graphical tests' support: Mesa's driver kept loaded, a folder of
// resources, the display, and one window and renderer per test process
// that every test draws into and reads pixels back from.

#include "support/AssertReport.h"
#include "support/ChildProcess.h"
#include "support/UserData.h"

#include <Vex/Renderer.h>
#include <Vex/Window.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace VexTest {

// Loads Mesa's software driver once for good (RTLD_NODELETE). Mesa unloads
// it before the leak check at exit, and LeakSanitizer then reports what the
// driver keeps as a leak "from <unknown module>" that no suppression can
// name. Kept loaded, the driver's allocations are reachable and ours are
// still checked. Call it first thing in main.
void KeepGLDriverLoaded();

// Whether the environment names an X display.
bool HasDisplay();

// The folder that the test process works in: a copy of the engine's
// resources.bin as the build packed it (the shaders and the interface font),
// and the folder "shaders/" for the loose files a test writes. The resource
// archive is opened once per process.
const std::string& GameFolder();
void MakeGameFolderCurrent();

// Options for a probe child: a sandbox home of its own, the display kept,
// working in the game folder.
ChildOptions DisplayOptions(const SandboxHome& home);
// Runs graphics_probe with the arguments (the first is the action) and those
// options.
ChildResult RunGraphicsProbe(const std::vector<std::string>& arguments, const SandboxHome& home);
// The same in a sandbox home of its own, with `input` (printf's format) on
// its standard input: for the paths that wait for a character there.
ChildResult RunGraphicsProbeWithInput(const std::vector<std::string>& arguments, const std::string& input);
// Whether the text holds the line, whole (streams are searched line by line:
// the window system writes lines of its own on standard error).
bool HasLine(const std::string& text, const std::string& line);

// A critical message's lines: the log line on standard output, the box's
// line on standard error, status 1.
void ExpectCritical(const ChildResult& run, const std::string& text);

// The words of the text, as separated by spaces.
void StringWords(const std::string& text, std::vector<std::string>& words);

// Each case's action (words separated by spaces) run in graphics_probe with
// the display: status 3 and its report last in logAsserts.txt.
template <std::size_t N>
void ExpectGraphicsInvariantReports(const InvariantCase (&cases)[N]) {
  for (const InvariantCase& c : cases) {
    SandboxHome home;
    std::vector<std::string> arguments;
    StringWords(c.action, arguments);
    const ChildResult run = RunGraphicsProbe(arguments, home);
    EXPECT_EQ(run.status, 3) << c.action << "\n" << run.out << run.err;
    EXPECT_EQ(LastAssertReport(home), AssertReport(c.file, c.line, c.statement)) << c.action;
  }
}

struct Rgba {
  int r, g, b, a;
};
bool operator==(const Rgba& x, const Rgba& y);
// Every channel within the tolerance (rounding to 8 bits).
bool Near(const Rgba& x, const Rgba& y, int tolerance = 2);
std::ostream& operator<<(std::ostream& out, const Rgba& colour);
const Rgba kBlack = {0, 0, 0, 255};
const Rgba kRed = {255, 0, 0, 255};
const Rgba kGreen = {0, 255, 0, 255};
const Rgba kBlue = {0, 0, 255, 255};
const Rgba kWhite = {255, 255, 255, 255};

// The size of the window every test draws in (wider than 1000 pixels, for
// the strips of DrawFSQInParts).
const int kWindowWidth = 1024;
const int kWindowHeight = 768;

// Skips without a display. Otherwise the process's window (opened on first
// use, and again when a test changed it) with its context current, and its
// renderer; every piece of state the tests touch starts as
// ResetGlobalState leaves it, with the matrices mapping OpenGL's window
// pixels (origin bottom left) and the back buffer cleared to black.
//
// A test must leave no OpenGL error behind.
class GraphicsTest : public testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  static Vex::Window& TheWindow();
  static Vex::Renderer& TheRenderer();
  // Projection for drawing in OpenGL window pixels (y up from the bottom).
  static void UsePixelCoordinates();
  // The back buffer's pixel, y up from the bottom; read before Display.
  static Rgba Pixel(int x, int y);
  // No OpenGL error is pending. (The engine's CheckGLError would show a real
  // box in this process, which has a display, and wait for a click.)
  static void ExpectNoGLError(const std::string& where);
};

} // namespace VexTest
