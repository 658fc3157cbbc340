/*
 * Gives the graphical tests one window and one renderer per process, which SetUp makes on first
 * use and brings back to a known state before a test runs. Tests in this process draw into the
 * back buffer and read it with Pixel. The probe helpers start graphics_probe as a child instead,
 * through DisplayOptions, so that it has the same display and works in the same game folder, which
 * is filled on the first call of GameFolder.
 */
#include "GraphicsSupport.h"

#include "support/TempDir.h"

#include <Vex/GL.h>
#include <Vex/Matrix.h>
#include <Vex/RendererDetail.h>
#include <Vex/Shader.h>
#include <Vex/Viewport.h>

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <memory>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;


namespace VexTest {
namespace {

// Declared before the renderer: statics of one file are destroyed in reverse order, so the
// renderer goes while its window still exists.
std::unique_ptr<Vex::Window> gWindow;
std::unique_ptr<Vex::Renderer> gRenderer;

} // namespace

void KeepGLDriverLoaded() {
#ifdef VEX_MESA_DRIVER
  if (HasDisplay()) dlopen(VEX_MESA_DRIVER, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
#endif
}

bool HasDisplay() {
  // A variable that is set but empty counts as no display.
  const char* display = std::getenv("DISPLAY");
  return display && *display;
}

const std::string& GameFolder() {
  static TempDir folder;
  // A static's initialiser runs once, so later calls skip the copying. A second run would throw,
  // because copy_file without options refuses a target that exists.
  static const bool filled = [] {
    // A copy of the engine's own archive: it is written back at exit when it
    // changed, and every process has its own. Shaders the tests write lie
    // loose in "shaders/".
    fs::copy_file(VEX_RESOURCE_ARCHIVE, folder / "resources.bin");
    fs::create_directory(folder / "shaders");
    return true;
  }();
  (void)filled;
  return folder.Path();
}

void MakeGameFolderCurrent() {
  if (::chdir(GameFolder().c_str()) != 0) ADD_FAILURE() << "cannot work in " << GameFolder();
}

ChildOptions DisplayOptions(const SandboxHome& home) {
  ChildOptions options = home.Options();
  // A std::string cannot be made from null, so an unset DISPLAY is passed on as an empty one.
  options.environment["DISPLAY"] = std::string(std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
  options.workingDir = GameFolder();
  return options;
}

ChildResult RunGraphicsProbe(const std::vector<std::string>& arguments, const SandboxHome& home) {
  std::vector<std::string> argv = {HelperPath("graphics_probe")};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return RunChild(argv, DisplayOptions(home));
}

ChildResult RunGraphicsProbeWithInput(const std::vector<std::string>& arguments, const std::string& input) {
  SandboxHome home;
  // For one argument and the input "xy" the script reads: printf 'xy' | "$0" "$1". The input sits
  // between single quotes and so must not contain one. The shell takes the words after the script
  // as $0, $1 and so on, which spares the probe's path and arguments any quoting. A pipeline's
  // status is that of its last command, so run.status is the probe's.
  std::string command = "printf '" + input + "' | \"$0\"";
  for (std::size_t i = 0; i < arguments.size(); ++i) command += " \"$" + std::to_string(i + 1) + "\"";
  std::vector<std::string> argv = {"/bin/sh", "-c", command, HelperPath("graphics_probe")};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return RunChild(argv, DisplayOptions(home));
}

bool HasLine(const std::string& text, const std::string& line) {
  for (const std::string& each : TextLines(text))
    if (each == line) return true;
  return false;
}

void ExpectCritical(const ChildResult& run, const std::string& text) {
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_TRUE(HasLine(run.out, "[CRITICAL] " + text)) << run.out;
  EXPECT_TRUE(HasLine(run.out, "Shutting down due to critical error.")) << run.out;
  // Searched as one piece because the message must come directly after its heading, which HasLine
  // cannot tell.
  EXPECT_NE(run.err.find("ERROR: Shutting down due to critical error:\n" + text + "\n"), std::string::npos) << run.err;
}

// Appends to the words already there; empty text adds none.
void StringWords(const std::string& text, std::vector<std::string>& words) {
  std::istringstream stream(text);
  std::string word;
  while (stream >> word) words.push_back(word);
}

bool Near(const Rgba& x, const Rgba& y, int tolerance) {
  return std::abs(x.r - y.r) <= tolerance && std::abs(x.g - y.g) <= tolerance && std::abs(x.b - y.b) <= tolerance &&
         std::abs(x.a - y.a) <= tolerance;
}

bool operator==(const Rgba& x, const Rgba& y) { return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a; }

std::ostream& operator<<(std::ostream& out, const Rgba& colour) {
  return out << "rgba(" << colour.r << ", " << colour.g << ", " << colour.b << ", " << colour.a << ")";
}

void GraphicsTest::SetUp() {
  if (!HasDisplay()) GTEST_SKIP() << "no display: the graphical tests need DISPLAY (scripts/with-display)";
  if (!gWindow) gWindow.reset(new Vex::Window());
  // A test may have closed or resized the window; otherwise the one already open is used again.
  if (!gWindow->isOpen() || gWindow->getSize() != sf::Vector2u(kWindowWidth, kWindowHeight))
    gWindow->Create(kWindowWidth, kWindowHeight, "vex graphics tests", true, false);
  ASSERT_TRUE(gWindow->setActive(true));
  if (!gRenderer) gRenderer.reset(new Vex::Renderer());

  Vex::Renderer& renderer = *gRenderer;
  // The general reset comes first, so that the settings after it have the last word.
  renderer.ResetGlobalState()->ClearMatrices()->SetScissorOff()->SetBlendMode(Vex::BlendMode::Disabled);
  renderer.SetCullMode(Vex::CullMode::None)->SetZBuffer(false, true)->SetWireframe(false)->ResetTrisDrawn();
  renderer.SetColor(Vex::V3(1, 1, 1), 1);
  gWindow->viewport.position = Vex::V2(0, 0);
  gWindow->viewport.size = Vex::V2(kWindowWidth, kWindowHeight);
  gWindow->viewport.Use();
  UsePixelCoordinates();
  renderer.Clear(Vex::V4(0, 0, 0, 1));
}

void GraphicsTest::TearDown() {
  // GoogleTest calls TearDown after a skipped SetUp too, when there may be no window.
  if (gWindow && gWindow->isOpen()) ExpectNoGLError("at the end of the test");
}

void GraphicsTest::ExpectNoGLError(const std::string& where) {
  // glGetError also clears the error it returns, so the next test does not report it again.
  const GLenum error = glGetError();
  EXPECT_EQ(error, static_cast<GLenum>(GL_NO_ERROR)) << "an OpenGL error is pending " << where << ": "
                                                     << Vex::GLErrorName(error);
}

Vex::Window& GraphicsTest::TheWindow() { return *gWindow; }
Vex::Renderer& GraphicsTest::TheRenderer() { return *gRenderer; }

void GraphicsTest::UsePixelCoordinates() {
  // Scaled first, then moved: x = 512 becomes 1 and then 0, the middle, and x = 1024 becomes 2 and
  // then 1, the right edge.
  gRenderer->SetProjMatrix(Vex::Matrix::Translation(-1, -1, 0) *
                           Vex::Matrix::Scale(2.0f / kWindowWidth, 2.0f / kWindowHeight, 1));
  gRenderer->SetViewMatrix(Vex::Matrix::Identity())->SetWorldMatrix(Vex::Matrix::Identity())->SetGLMatrices();
}

Rgba GraphicsTest::Pixel(int x, int y) {
  unsigned char bytes[4] = {0, 0, 0, 0};
  glReadBuffer(GL_BACK);
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, bytes);
  return Rgba{bytes[0], bytes[1], bytes[2], bytes[3]};
}

} // namespace VexTest
