#pragma once

// vex-demo's program: a top bar of buttons, a centre view of a procedural
// knot that the mouse orbits, the icon gallery, the settings window, the
// profiler's report and an overlay of the frame time and the triangles
// drawn, all on the engine's UI manager and screen frame.

#include "IconGallery.h"

#include "../common/ScreenshotMode.h"

#include <Vex/AutoPtr.h>
#include <Vex/Camera.h>
#include <Vex/Mesh.h>
#include <Vex/Program.h>
#include <Vex/Renderer.h>
#include <Vex/Shader.h>
#include <Vex/Timer.h>
#include <Vex/UI/UIWidget.h>

#include <string>

class UIManager;
class UIMultiLayout;

namespace VexDemo {

class DemoProgram : public Vex::Program {
public:
  // The screenshot mode, parsed; its scene is set up at the start.
  explicit DemoProgram(VexExamples::ScreenshotMode& screenshot);
  ~DemoProgram() override;

  void OnInitialize() override;
  void OnUpdate() override;

  // A scene could not be pictured (its error line is on standard error).
  bool Failed() const { return failed; }

  // "Frame: 16.7 ms   Triangles: 20160": the last frame's time and the
  // triangles the renderer drew in this frame so far.
  std::string OverlayText();

private:
  void BuildInterface();
  void SetUpScene(const std::string& scene);
  // The scene is on screen: the report scene waits for the report.
  bool SceneReady();
  void OrbitCamera();
  void Render();

  void OpenSettings(UIMouseEvent);
  // The settings window, in front of the screen frame; a scene of one tab
  // chooses its tab.
  void ShowSettings();
  void StartProfiling(UIMouseEvent);
  void Quit(UIMouseEvent);

  VexExamples::ScreenshotMode& screenshot;
  // Declared first, destroyed last: the mesh and the shader go through it.
  Vex::AutoPtr<Vex::Renderer> renderer;
  Vex::AutoPtr<Vex::Mesh> mesh;
  Vex::AutoPtr<Vex::Shader> shader;
  Vex::AutoPtr<Vex::Camera> camera;
  IconGallery gallery;

  UIManager* ui = nullptr;          // owned by the module manager
  UIMultiLayout* screen = nullptr;  // owned by its root, in the UI manager
  UIWidget* view = nullptr;
  UIWidget* iconsButton = nullptr;
  UIWidget* helpButton = nullptr;

  // The camera orbits the knot: angles in radians, distance in its units.
  float yaw = 0.6f;
  float pitch = 0.35f;
  float distance = 9.5f;
  // The knot turns by itself, at a fixed rate of frame time.
  float spin = 0;

  bool failed = false;
  // The measured frames, logged at exit.
  Vex::Timer clock;
  unsigned frames = 0;
};

} // namespace VexDemo
