// The widget library's rows, in a real window (run under a display with the
// engine's resources.bin in the working folder, as bench/ui/run does):
//   - wrapping a multi-line label of 500 words (every candidate line is
//     measured with the interface font);
//   - a frame of 1,000 drawing widgets (boxes, outlines, target boxes and
//     bars, one quad and one program each) through the update and draw
//     passes, against the same 1,000 quads drawn directly with the same
//     programs and uniforms.
//   - where the build found Debian's libimgui-dev, 1,000 buttons, sliders
//     and labels through the widget library against the same 1,000 through
//     Dear ImGui's OpenGL 2 renderer, in the same window, with the same
//     font (DejaVu Sans) at the same size (18 pixels).
// Each frame ends with glFinish, so that the GPU's time is counted.

#include "WidgetLibraryBench.h"

#include <UI/WidgetsImpl.h>
#include <Vex/GL.h>
#include <Vex/Renderer.h>
#include <Vex/Shader.h>
#include <Vex/Window.h>

#ifdef VEX_UI_BENCH_IMGUI
#include <imgui.h>
#include <backends/imgui_impl_opengl2.h>
#endif

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

using Vex::V2;
using Vex::V3;

namespace {

template <class F>
double MillisecondsEach(int count, F f) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < count; ++i) f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / count;
}

void Row(const char* compared, const char* a, double msA, const char* b, double msB, const char* target, bool met) {
  std::printf("| %s | %s: %.3f ms | %s: %.3f ms | %.2f | %s (%s) |\n", compared, a, msA, b, msB, msA / msB, target,
              met ? "met" : "missed");
}

const int kWidgets = 1000;
const int kColumns = 40;
const V2 kCell(25, 25);

V2 Corner(int i) { return V2(static_cast<float>(i % kColumns), static_cast<float>(i / kColumns)) * kCell; }

UIWidget* DrawingWidget(int i) {
  switch (i % 4) {
  case 0:
    return CreateUIBox(1);
  case 1:
    return CreateUIOutline();
  case 2:
    return CreateUITargetBox();
  default:
    return CreateUIBar(0.5f, 0);
  }
}

// The grid of the peer comparison: 20 columns of 50 rows fill the window.
const int kPeerColumns = 20;
const V2 kPeerCell(51, 15);
V2 PeerCorner(int i) { return V2(static_cast<float>(i % kPeerColumns), static_cast<float>(i / kPeerColumns)) * kPeerCell; }

// A frame of 1,000 buttons, sliders and labels, in turn (or 1,000 of one
// kind), through the widget library.
double EngineControls(Vex::Renderer& renderer, int only) {
  static float values[kWidgets];
  UIState state;
  Vex::AutoPtr<UIWidget> root(CreateUIWidget()->SetLayout(UILayoutFree)->SetClips(false)->SetVisible(true, true));
  for (int i = 0; i < kWidgets; ++i) {
    values[i] = 0.5f;
    const int kind = only < 0 ? i % 3 : only;
    UIWidget* w = kind == 0   ? CreateUIButton("OK")
                  : kind == 1 ? CreateUISlider(0, 1, &values[i])
                              : CreateUILabel("Label", 1, false);
    root->Add(w->Resize(kPeerCell - V2(3, 1), false)->SetVisible(true, true), PeerCorner(i));
  }
  root->base->maxSize = V2(1024, 768);
  const auto frame = [&] {
    renderer.Clear(Vex::V4(0, 0, 0, 1));
    UIRunFrame(state, root.Get());
    glFinish();
  };
  for (int i = 0; i < 10; ++i) frame();
  return MillisecondsEach(30, frame);
}

#ifdef VEX_UI_BENCH_IMGUI
double PeerControls(Vex::Renderer& renderer) {
  static float values[kWidgets];
  for (float& v : values) v = 0.5f;
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.Fonts->AddFontFromFileTTF("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 18);
  io.DisplaySize = ImVec2(1024, 768);
  ImGui_ImplOpenGL2_Init();
  const auto frame = [&] {
    renderer.Clear(Vex::V4(0, 0, 0, 1));
    io.DeltaTime = 1.0f / 60;
    ImGui_ImplOpenGL2_NewFrame();
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(1024, 768));
    ImGui::Begin("controls", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    for (int i = 0; i < kWidgets; ++i) {
      const V2 at = PeerCorner(i);
      ImGui::SetCursorPos(ImVec2(at.x, at.y));
      ImGui::PushID(i);
      const ImVec2 size(kPeerCell.x - 3, kPeerCell.y - 1);
      if (i % 3 == 0) {
        ImGui::Button("OK", size);
      } else if (i % 3 == 1) {
        ImGui::SetNextItemWidth(size.x);
        ImGui::SliderFloat("", &values[i], 0, 1, "");
      } else {
        ImGui::TextUnformatted("Label");
      }
      ImGui::PopID();
    }
    ImGui::End();
    ImGui::Render();
    ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
    glFinish();
  };
  for (int i = 0; i < 10; ++i) frame();
  const double ms = MillisecondsEach(30, frame);
  ImGui_ImplOpenGL2_Shutdown();
  ImGui::DestroyContext();
  return ms;
}
#endif

} // namespace

void RunWidgetLibraryRows() {
  Vex::Window window;
  window.Create(1024, 768, "vex-ui-bench", true, false);
  Vex::Renderer renderer;
  renderer.SetCullMode(Vex::CullMode::None)->SetBlendMode(Vex::BlendMode::Alpha);
  window.viewport.LoadMatrix();

  std::printf("\n| compared (in a 1024 x 768 window) | A | B | A / B | target |\n|---|---|---|---|---|\n");

  // Wrapping 500 words.
  std::string text;
  const char* words[] = {"interface", "a", "widget", "of", "the", "library", "wraps", "text"};
  for (int i = 0; i < 500; ++i) text += (i ? " " : "") + std::string(words[i % 8]);
  UIMultiLabelImpl* label = static_cast<UIMultiLabelImpl*>(CreateUIMultiLabel(text, 400, 1, false));
  const double wrap = MillisecondsEach(20, [&] { label->Wrap(400); });
  Row("re-wrapping a 500-word label", "wrap", wrap, "one frame at 60 Hz", 1000.0 / 60, "within one frame",
      wrap < 1000.0 / 60);
  std::printf("|   (lines: %zu) | | | | |\n", label->lines.size());
  delete label;

  // 1,000 drawing widgets against 1,000 raw quads.
  UIState state;
  Vex::AutoPtr<UIWidget> root(CreateUIWidget()->SetLayout(UILayoutFree)->SetClips(false)->SetVisible(true, true));
  for (int i = 0; i < kWidgets; ++i)
    root->Add(DrawingWidget(i)->Resize(kCell - V2(2, 2), true)->SetGreed(V2(0, 0))->SetVisible(true, true), Corner(i));
  root->base->maxSize = V2(1024, 768);
  const auto widgetFrame = [&] {
    renderer.Clear(Vex::V4(0, 0, 0, 1));
    UIRunFrame(state, root.Get());
    glFinish();
  };
  for (int i = 0; i < 10; ++i) widgetFrame();
  const double widgets = MillisecondsEach(50, widgetFrame);

  Vex::Shader* programs[] = {GetUIResources().programs[UIProgramBox], GetUIResources().programs[UIProgramOutline],
                             GetUIResources().programs[UIProgramTargetBox], GetUIResources().programs[UIProgramSlider]};
  const V3 colour(0.05f, 0.05f, 0.05f);
  const auto rawFrame = [&] {
    renderer.Clear(Vex::V4(0, 0, 0, 1));
    for (int i = 0; i < kWidgets; ++i) {
      Vex::Shader* s = programs[i % 4];
      renderer.SetShader(s);
      const V2 min = Corner(i), max = min + kCell - V2(2, 2);
      s->SetFloat3("baseColor", colour);
      s->SetFloat("opacity", 1);
      if (i % 4 == 3) {
        s->SetFloat("completion", 0.5f);
        s->SetInt("dim", 0);
        renderer.SetBlendMode(Vex::BlendMode::Additive)->DrawQuad(min, max, 0)->SetBlendMode(Vex::BlendMode::Alpha);
      } else {
        s->SetFloat2("frame", max - min);
        renderer.DrawQuad(min, max, 0);
      }
    }
    glFinish();
  };
  for (int i = 0; i < 10; ++i) rawFrame();
  const double raw = MillisecondsEach(50, rawFrame);
  Row("a frame of 1,000 drawing widgets", "widgets (update, draw)", widgets, "the same quads drawn directly", raw,
      "within 1.5 x", widgets < 1.5 * raw);
  renderer.SetShaderFF();

  // The peer.
  const double engine = EngineControls(renderer, -1);
  const char* kinds[] = {"buttons (panel with shadow, label)", "sliders (bar, puck)", "labels"};
  for (int kind = 0; kind < 3; ++kind)
    std::printf("|   where the time goes: 1,000 %s | %.3f ms | | | |\n", kinds[kind], EngineControls(renderer, kind));
  renderer.SetShaderFF();
#ifdef VEX_UI_BENCH_IMGUI
  const double peer = PeerControls(renderer);
  renderer.ResetGlobalState(); // the peer's renderer changed OpenGL's state behind the caches
  Row("1,000 buttons, sliders and labels", "widget library", engine, "Dear ImGui (OpenGL 2)", peer, "within 2 x",
      engine < 2 * peer);
#else
  std::printf("| 1,000 buttons, sliders and labels | widget library: %.3f ms | (no libimgui-dev in this build) | | |\n",
              engine);
#endif
}
