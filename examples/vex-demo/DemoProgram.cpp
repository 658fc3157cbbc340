/*
 * Draws a spinning mesh that the mouse orbits, with a button bar, settings, icon and help windows
 * around it, or sets one of these up as a scene to be pictured. OnInitialize creates the renderer,
 * the modules and the mesh, then BuildInterface hangs the widgets on the screen frame and binds
 * their callbacks to the program. Each OnUpdate turns input into yaw, pitch, distance and spin
 * before the module manager's update runs the UI, which calls back Render and OverlayText. The
 * finished frame goes to the screenshot mode last, once SceneReady agrees.
 */
#include "DemoProgram.h"

#include "DemoLayout.h"
#include "DemoMesh.h"

#include <Vex/Key.h>
#include <Vex/Keyboard.h>
#include <Vex/Matrix.h>
#include <Vex/ModuleManager.h>
#include <Vex/Module/SoundEngine.h>
#include <Vex/Mouse.h>
#include <Vex/Profiler.h>
#include <Vex/ProgramLog.h>
#include <Vex/UI/Config.h>
#include <Vex/UI/UIManager.h>
#include <Vex/UI/UIMultiLayout.h>
#include <Vex/UI/Widgets.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace VexDemo {

using Vex::V2;
using Vex::V3;
using Vex::V4;

namespace {

// How long the report scene waits for the profiler's report.
const int kReportWaitSeconds = 30;

// The 2 seconds named here are the argument of ProfileFor in StartProfiling; change both together.
const char* const kHelpText =
    "Drag in the view with the left button to orbit the camera; the wheel moves it nearer or farther. "
    "Look Sensitivity (Settings, Controls) sets how fast it turns. "
    "Settings opens the configuration: changes are kept in config.bin. "
    "Profile runs the sampling profiler for 2 seconds and shows its report on the left. "
    "Icons shows the fixed icons and random icons by seed. Quit (or Escape) ends the demo.";

// The settings window's tabs: the first widget below the root whose children
// are all toggleable (the radio group's members), in tree order.
UIWidget* FindTabs(UIWidget* widget) {
  const unsigned count = widget->GetChildren();
  // A lone toggleable child is not taken for a tab group, and a leaf falls through to the null
  // return.
  bool allToggleable = count > 1;
  for (unsigned i = 0; i < count && allToggleable; ++i) allToggleable = widget->GetChild(i)->toggleable.Get() != nullptr;
  if (allToggleable) return widget;
  for (unsigned i = 0; i < count; ++i)
    if (UIWidget* found = FindTabs(widget->GetChild(i))) return found;
  return nullptr;
}

} // namespace

DemoProgram::DemoProgram(VexExamples::ScreenshotMode& screenshot_) : screenshot(screenshot_) {
  title = "Vex demo";
  width = screenshot.HasSize() ? screenshot.Width() : kWindowWidth;
  height = screenshot.HasSize() ? screenshot.Height() : kWindowHeight;
}

DemoProgram::~DemoProgram() {
  // Without a frame there is nothing to average, and the division below would be by zero.
  if (frames > 0) {
    const float seconds = clock.GetElapsed();
    char line[128];
    std::snprintf(line, sizeof line, "vex-demo: %u frames in %.2f s, %.2f ms a frame", frames, seconds,
                  seconds * 1000 / static_cast<float>(frames));
    Vex::ProgramLog::Event(line);
  }
  // The widgets read this program's members: the interface goes first.
  Vex::GetModuleManager()->UnloadAll();
}

void DemoProgram::OnInitialize() {
  renderer = new Vex::Renderer();
  Vex::GetModuleManager()->Add(CreateSoundEngine(false));
  // The screen frame is active before anything can report into it.
  screen = CreateUIMultiLayout()->Push();
  ui = UIManager::Create();
  Vex::GetModuleManager()->Add(ui);

  mesh = CreateKnotMesh();
  shader = Vex::CreateShader();
  shader->CreateFromSource(kKnotVertexShader, kKnotFragmentShader);
  camera = Vex::CreateCamera();

  BuildInterface();
  if (screenshot.Active()) {
    // Nothing is hovered in a picture: the pointer leaves the window.
    Vex::Mouse::Get()->SetPosition(static_cast<int>(width) + 100, static_cast<int>(height) + 100);
    SetUpScene(screenshot.Scene());
  }
  // Restarted last, so that setup time counts neither in the average frame time nor in
  // SceneReady's wait.
  clock.Reset();
}

void DemoProgram::BuildInterface() {
  ui->Add(screen->GetRoot());

  UIWidget* bar = CreateUIGroupX()->SetSpacing(kButtonSpacing)->SetPadding(V2(kBarPadding, kBarPadding));
  bar->SetGreed(V2(1, 0));
  const V2 buttonSize(kButtonWidth, kButtonHeight);
  // Buttons must be added in the order of BarButton, because ButtonCentreX works out their places
  // from that index.
  const auto add = [&](UIWidget* button) {
    bar->Add(button->Resize(buttonSize, true)->SetGreed(V2(0, 0)));
    return button;
  };
  add(CreateUIButton("Settings", Generic<void, UIMouseEvent>(this, &DemoProgram::OpenSettings)));
  add(CreateUIButton("Profile", Generic<void, UIMouseEvent>(this, &DemoProgram::StartProfiling)));
  iconsButton = add(CreateUIButton("Icons"));
  helpButton = add(CreateUIButton("Help"));
  add(CreateUIButton("Quit", Generic<void, UIMouseEvent>(this, &DemoProgram::Quit)));
  screen->GetTop()->Add(bar);

  view = CreateUIRenderFrame(Generic<void>(this, &DemoProgram::Render))->MakeMouseListener();
  screen->GetCenter()->Add(view);

  UIWidget* overlay = CreateUIGroupX()->SetPadding(V2(kBarPadding, 6))->SetGreed(V2(1, 0));
  overlay->Add(CreateUILabel(Generic<std::string>(this, &DemoProgram::OverlayText), 0.8f, true));
  screen->GetBottom()->Add(overlay);

  UIWidget* icons = gallery.CreateWindow();
  ui->Add(icons);
  // The Icons and Help buttons have no click callback: the binding ties the window to the button's
  // toggle state, which SetUpScene also sets.
  CreateUIToggleBinding(iconsButton, icons);

  UIWidget* help = CreateUIPanel()->SetGreed(V2(0, 0));
  help->Add(CreateUIMultiLabel(kHelpText, 420, 0.8f, false));
  // The window's left edge lines up with the Help button's: 8 + 56 + 3 * 120 - 56 = 368, and its
  // top is 48 + 8 = 56.
  UIWidget* helpWindow = CreateUIAnchor(help, V2(ButtonCentreX(kHelpButton) - kButtonWidth / 2, BarBottom() + 8), false);
  ui->Add(helpWindow);
  CreateUIToggleBinding(helpButton, helpWindow);
}

void DemoProgram::SetUpScene(const std::string& scene) {
  const std::string settings = "settings-";
  // Compares only the prefix, so every settings scene comes here and ShowSettings picks the tab.
  // "main" matches no branch and keeps the interface as built.
  if (scene.compare(0, settings.size(), settings) == 0) {
    ShowSettings();
  } else if (scene == "icons") {
    iconsButton->SetToggled(true);
  } else if (scene == "help") {
    helpButton->SetToggled(true);
  } else if (scene == "profile") {
    Vex::GetProfiler()->ProfileFor(2);
  }
}

bool DemoProgram::SceneReady() {
  if (screenshot.Scene() != "profile" || screen->GetLeft()->GetChildren() > 0) return true;
  // The report comes about 2 seconds after the start; one that never comes
  // is an error, not a picture of something else or a wait without end.
  if (clock.GetElapsed() > kReportWaitSeconds && !failed) {
    std::fprintf(stderr, "vex-demo: the profiler's report did not appear within %d seconds\n", kReportWaitSeconds);
    failed = true;
    quit = true;
  }
  // OnUpdate skips EndFrame on false, so waiting frames are not counted: with --frames 30 the
  // picture is the 30th frame after the report appears.
  return false;
}

std::string DemoProgram::OverlayText() {
  char text[96];
  // In screenshot mode frameTime is the fixed step, so this reads 16.7 ms however long the frame
  // took.
  std::snprintf(text, sizeof text, "Frame: %.1f ms   Triangles: %u", frameTime * 1000, renderer->GetTrisDrawn());
  return text;
}

void DemoProgram::OrbitCamera() {
  Vex::Mouse* mouse = Vex::Mouse::Get();
  const bool overView = ui->GetMouseFocus() == view;
  if (overView && mouse->IsDown(Vex::MouseButton::Left)) {
    const float sensitivity = GetConfig()->GetFloat("Look Sensitivity", "Controls")();
    const V2 delta = mouse->GetDelta();
    // At sensitivity 1 a drag of 100 pixels turns the camera by 0.4 radians, about 23 degrees.
    yaw -= delta.x * 0.004f * sensitivity;
    pitch += delta.y * 0.004f * sensitivity;
    // Stops short of a right angle (about 1.57), where the line of sight would run along the up
    // vector and leave the view without a defined roll.
    pitch = pitch > 1.4f ? 1.4f : pitch < -1.4f ? -1.4f : pitch;
  }
  if (overView && mouse->GetScroll() != 0) {
    // Scaling by a factor makes each step proportional to the distance, and equal scrolls in and
    // out cancel, except where the limits cut in.
    distance *= std::exp(-0.1f * mouse->GetScroll());
    distance = distance < 5 ? 5 : distance > 30 ? 30 : distance;
  }
}

void DemoProgram::Render() {
  // A unit direction from yaw and pitch, times the distance: with both angles 0 the camera sits at
  // (0, 0, distance).
  camera->Position() = V3(std::cos(pitch) * std::sin(yaw), std::sin(pitch), std::cos(pitch) * std::cos(yaw)) * distance;
  camera->LookAt() = V3(0, 0, 0);
  camera->Up() = V3(0, 1, 0);
  camera->Push();
  renderer->SetWorldMatrix(Vex::Matrix::RotationY(spin) * Vex::Matrix::RotationX(0.3f));
  renderer->SetShader(shader.Get());
  shader->SetFloat3("colorA", V3(0.95f, 0.45f, 0.15f));
  shader->SetFloat3("colorB", V3(0.15f, 0.55f, 0.95f));
  // The light follows the camera from above it. The shader normalizes the vector, so with a level
  // camera it stands about 50 degrees up at distance 5 and 11 at distance 30.
  shader->SetFloat3("lightDirection", camera->GetPosition() + V3(0, 6, 0));
  renderer->DrawMesh(*mesh);
  renderer->SetShaderFF();
  camera->Pop();
}

void DemoProgram::OnUpdate() {
  screenshot.BeginFrame(*this);
  renderer->ResetTrisDrawn();
  renderer->Clear(V4(0.05f, 0.06f, 0.08f, 1));
  if (Vex::Keyboard::Get()->IsPressed(Vex::Key::Escape)) quit = true;
  // Must come before the modules' update, in which Render reads the camera angles and spin.
  OrbitCamera();
  spin += 0.3f * frameTime;

  Vex::GetModuleManager()->Update(0);

  ++frames;
  if (SceneReady()) screenshot.EndFrame(*this);
}

void DemoProgram::OpenSettings(UIMouseEvent) { ShowSettings(); }

void DemoProgram::ShowSettings() {
  UIWidget* settings = GetConfig()->CreateWidget();
  // In front of the screen frame (z 2), so that it takes the mouse.
  settings->SetZ(3);
  ui->Add(settings);
  const std::string prefix = "settings-";
  const std::string& scene = screenshot.Scene();
  // In a normal run, or a scene of another kind, the window stays on the tab it opens with.
  if (!screenshot.Active() || scene.compare(0, prefix.size(), prefix) != 0) return;
  // A scene of one tab: its tab is chosen as a click would.
  static const char* const kTabs[] = {"settings-graphics", "settings-interface", "settings-controls"};
  UIWidget* tabs = FindTabs(settings);
  // kTabs must follow the order of the tabs in the tree: "settings-controls" toggles child 2. The
  // first tab is left as it is, and a null result from FindTabs skips the loop.
  for (unsigned i = 0; tabs && i < 3 && i < tabs->GetChildren(); ++i)
    if (scene == kTabs[i] && i > 0) tabs->GetChild(i)->SetToggled(true);
}

void DemoProgram::StartProfiling(UIMouseEvent) { Vex::GetProfiler()->ProfileFor(2); }

void DemoProgram::Quit(UIMouseEvent) { quit = true; }

} // namespace VexDemo
