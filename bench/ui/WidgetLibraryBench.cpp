// The widget library's rows, in a real window (run under a display with the
// engine's resources.bin in the working folder, as bench/ui/run does):
//   - wrapping a multi-line label of 500 words (every candidate line is
//     measured with the interface font);
//   - a frame of 1,000 drawing widgets (boxes, outlines, target boxes and
//     bars, one quad and one program each) through the update and draw
//     passes, against the same 1,000 quads drawn directly with the same
//     programs and uniforms.
// Each frame ends with glFinish, so that the GPU's time is counted.

#include "WidgetLibraryBench.h"

#include <UI/WidgetsImpl.h>
#include <Vex/GL.h>
#include <Vex/Renderer.h>
#include <Vex/Shader.h>
#include <Vex/Window.h>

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
}
