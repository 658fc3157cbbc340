// Golden images of every drawing widget, composition and binder of the
// widget library and of the icons, each drawn alone at a fixed size in the
// window's top left corner and compared with its reference in tests/golden/
// (GoldenImage.h). scripts/update-goldens rewrites the references: the test
// then writes what it draws (VEX_UPDATE_GOLDENS=1), on the recorded renderer
// only unless VEX_GOLDEN_NEW_RENDERER=1 records this one.

#include "GoldenImage.h"
#include "support/TempDir.h"
#include "support/UIScenario.h"

#include <UI/ConfigImpl.h>
#include <UI/WidgetsImpl.h>
#include <Vex/EasyGL.h>
#include <Vex/Icon.h>
#include <Vex/Renderer.h>
#include <Vex/Texture.h>
#include <Vex/UI/Widgets.h>
#include <Vex/Vex.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace VexTest;
using Vex::V2;
using Vex::V3;

namespace {

const std::string kGoldenDir = VEX_GOLDEN_DIR;
// Only failing comparisons write here; the references in kGoldenDir change only in an updating
// run.
const std::string kGoldenOutputDir = VEX_GOLDEN_OUTPUT_DIR;

// The colour every picture is drawn over: not black, so that shadows show,
// dark enough for the additive widgets.
const Vex::V4 kBackground(0.24f, 0.27f, 0.31f, 1);
const V2 kWidgetTarget(256, 128);
const V2 kIconTarget(128, 128);

// Exactly "1" switches an option on; an unset variable, "0" or "true" leaves it off.
bool EnvironmentSays(const char* name) {
  const char* value = std::getenv(name);
  return value && std::string(value) == "1";
}

// --- What the pictures show

struct Ignored {
  // Callbacks for widgets that demand one. No picture depends on a click or a selection, so they
  // do nothing, and Select hands its index back.
  void Click(UIMouseEvent) {}
  void Changed(Tuple2<UIWidget*, float>) {}
  int Select(int index) { return index; }
};
Ignored gIgnored;

Vex::Icon* RandomIcon(int seed) {
  static std::map<int, std::unique_ptr<Vex::Icon>> icons;
  // operator[] makes an empty entry for a new seed, which the next line fills, so each seed is
  // generated once. The static map keeps ownership; callers get a plain pointer that they must not
  // delete.
  std::unique_ptr<Vex::Icon>& icon = icons[seed];
  if (!icon) icon.reset(Vex::Icon::Random(seed));
  return icon.get();
}

// The icon guide's steps (docs/icons.md): a ring, a bar joined across it,
// then mirrored about the plane x = 0: the half at x > 0 on both sides.
Vex::Reference<Vex::Density> GuideField(int step) {
  // Both the icon-guide pictures and the test of the guide's printed expressions come from this
  // function. Changing a number here therefore means new references and new text in docs/icons.md.
  Vex::Reference<Vex::Density> ring = Vex::DensityShell(V3(0, 0, 0), 0.6f, 0.08f);
  if (step == 1) return ring;
  // The bar's ends lie about 0.57 from the centre, so with a radius of 0.1 they run into the ring
  // at 0.6.
  Vex::Reference<Vex::Density> bar = Vex::DensityCapsule(V3(-0.4f, -0.4f, 0), V3(0.4f, 0.4f, 0), 0.1f);
  Vex::Reference<Vex::Density> barred = ring->Union(bar, -1);
  if (step == 2) return barred;
  return barred->Mirror(V3(0, 0, 0), V3(1, 0, 0));
}

Vex::Icon* MakeGuideIcon(int step) {
  return Vex::CreateIcon(GuideField(step), V3(-1, -1, 0), V3(2, 0, 0), V3(0, 2, 0));
}

Vex::Icon* GuideIcon(int step) {
  static std::map<int, std::unique_ptr<Vex::Icon>> icons;
  // Cached by step as RandomIcon does by seed: the map owns the icon and the widget borrows it.
  std::unique_ptr<Vex::Icon>& icon = icons[step];
  if (!icon) icon.reset(MakeGuideIcon(step));
  return icon.get();
}

UIWidget* IconWidget(Vex::Icon* icon) { return CreateUIIcon(Generic<Vex::Icon*>(icon), 0.0f, 0.5f); }

// The layout set here is vertical; the close-button and hide-button cases replace it with a
// horizontal one to put their button beside the text.
UIWidget* LabelledPanel(const std::string& text) {
  return CreateUIPanel()->SetLayout(UILayoutVertical)->Add(CreateUILabel(text, 1, false));
}

// A 3-D scene for the render frame: three quads at three depths, the one
// drawn last behind the others.
struct Quads {
  void Render() {
    Vex::Renderer* renderer = Vex::GetRenderer();
    renderer->SetShaderFF()->ClearMatrices()->SetGLMatrices();
    renderer->SetColor(V3(1, 0.5f, 0.1f), 1)->DrawQuad(V2(-0.8f, -0.8f), V2(0.2f, 0.4f), 0.2f);
    renderer->SetColor(V3(0.2f, 0.6f, 1), 1)->DrawQuad(V2(-0.3f, -0.4f), V2(0.8f, 0.8f), -0.2f);
    // This green band crosses the middle of both earlier quads. Drawn without a depth test it
    // would cover them, so the picture also shows that the render frame tests depth.
    renderer->SetColor(V3(0.3f, 0.9f, 0.3f), 1)->DrawQuad(V2(-0.95f, -0.1f), V2(0.95f, 0.1f), 0.6f);
  }
};
Quads gQuads;

// One picture to draw. make is a plain function pointer, so the lambdas in the table can capture
// nothing and reach their values through the globals below. It runs anew for each drawing and
// returns a widget that is not yet in a scene.
struct GoldenCase {
  const char* name;
  V2 target;   // the picture's size
  V2 size;     // the widget's size, centred; (0, 0): its own, at `position`
  V2 position; // for a widget of its own size
  UIWidget* (*make)();
};

// Values the widgets show.
float gProgress = 0.6f, gCharge = 0.7f, gVolume = 7.5f;
// Widgets are handed the addresses of these values, so they are globals that outlive every scene.
// Changing one changes the pictures of the cases that use it.
V3 gRgb(0.9f, 0.3f, 0.1f), gHsl(0.6f, 1, 0.5f), gPicked(0.2f, 0.7f, 0.4f);
bool gAdvanced = true;
std::string gSaveText = "Save";
Vex::AutoPtr<Vex::Axis> gAxis;
Vex::AutoPtr<Vex::Button> gJump;

UIWidget* MakeImage() {
  // A gradient of 64 x 32: red along x, green along y.
  std::vector<unsigned char> pixels(64 * 32 * 4);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) {
      // The factors spread the gradient over a byte without overflow: x = 63 gives 252 and y = 31
      // gives 248.
      unsigned char* p = &pixels[(y * 64 + x) * 4];
      p[0] = static_cast<unsigned char>(x * 4);
      p[1] = static_cast<unsigned char>(y * 8);
      p[2] = 160;
      p[3] = 255;
    }
  Vex::AutoPtr<Vex::Texture> texture(new Vex::Texture());
  texture->Create(64, 32, Vex::EasyGL::TextureFormat::RGBA8, Vex::EasyGL::PixelFormat::RGBA,
                  Vex::EasyGL::DataFormat::UnsignedByte, pixels.data());
  return CreateUIImage(texture);
}

// The scroll-frame and scroll-panel cases pass their own frame function around the same eight
// labels, so their pictures differ only by the frame.
UIWidget* MakeList(UIWidget* (*frame)(UIWidget*)) {
  UIWidget* list = CreateUIGroupY();
  for (const char* item : {"Arrows", "Bars", "Boxes", "Gauges", "Icons", "Images", "Labels", "Panels"})
    list->Add(CreateUILabel(item, 1, false));
  return frame(list);
}

// A name serves as the PNG's file name, the test's name and the key that the documents are checked
// against, so it must be unique. A new case also needs a reference in tests/golden and a place in
// docs/ui.md or docs/icons.md, or the GoldenDocuments tests fail. A case with a size leaves its
// position empty, and one with a position leaves its size empty.
const GoldenCase kCases[] = {
    // Drawing widgets.
    {"arrow", kWidgetTarget, V2(64, 64), V2(), [] { return CreateUIArrow(V2(1, 0)); }},
    {"bar", kWidgetTarget, V2(200, 20), V2(), [] { return CreateUIBar(Generic<float>(&gProgress), 0); }},
    {"box", kWidgetTarget, V2(200, 80), V2(), [] { return CreateUIBox(0.8f); }},
    {"colour-puck", kWidgetTarget, V2(64, 64), V2(), [] { return CreateUIColorPuck(Generic<V3>(&gRgb)); }},
    {"colour-wheel", kWidgetTarget, V2(112, 112), V2(), [] { return CreateUIColorWheel(Generic<V3>(&gHsl)); }},
    {"divider", kWidgetTarget, V2(200, 10), V2(), [] { return CreateUIDivider(); }},
    {"gauge", kWidgetTarget, V2(96, 96), V2(),
     [] { return CreateUIGauge(Generic<float>(&gCharge), 0.4f, 0.1f); }},
    {"icon", kWidgetTarget, V2(96, 96), V2(), [] { return IconWidget(Vex::Icon::Close()); }},
    {"image", kWidgetTarget, V2(192, 96), V2(), MakeImage},
    {"outline", kWidgetTarget, V2(200, 80), V2(), [] { return CreateUIOutline(); }},
    {"panel", kWidgetTarget, V2(160, 64), V2(), [] { return CreateUIPanel(); }},
    {"puck", kWidgetTarget, V2(20, 40), V2(), [] { return CreateUIPuck(); }},
    {"render-frame", kWidgetTarget, V2(160, 96), V2(),
     [] { return CreateUIRenderFrame(Generic<void>(&gQuads, &Quads::Render)); }},
    {"target-box", kWidgetTarget, V2(96, 96), V2(), [] { return CreateUITargetBox(); }},
    {"label", kWidgetTarget, V2(), V2(24, 48), [] { return CreateUILabel("Volume", 1, true); }},
    {"multi-label", kWidgetTarget, V2(), V2(16, 16),
     [] {
       return CreateUIMultiLabel("A multi-line label wraps its text at spaces to the width it is given.", 220,
                                 0.8f, false);
     }},
    // Compositions.
    {"button", kWidgetTarget, V2(), V2(96, 44), [] { return CreateUIButton("OK"); }},
    {"text-button", kWidgetTarget, V2(), V2(24, 48),
     [] { return CreateUITextButton("Details", Generic<void, UIMouseEvent>(&gIgnored, &Ignored::Click), 0.8f); }},
    {"icon-button", kWidgetTarget, V2(), V2(64, 40),
     [] {
       return CreateUIIconButton(Generic<Vex::Icon*>(Vex::Icon::Expand()), Generic<std::string>(&gSaveText),
                                 V2(24, 24), 1);
     }},
    {"icon-label", kWidgetTarget, V2(), V2(24, 48),
     [] { return CreateUIIconLabel(Generic<Vex::Icon*>(Vex::Icon::Bullet()), "More", V2(16, 16), 1); }},
    {"bullet", kWidgetTarget, V2(), V2(112, 48), [] { return CreateUIBullet(32); }},
    {"close-button", kWidgetTarget, V2(160, 64), V2(),
     [] { return LabelledPanel("Window")->SetLayout(UILayoutHorizontal)->Add(CreateUICloseButton()); }},
    {"hide-button", kWidgetTarget, V2(160, 64), V2(),
     [] { return LabelledPanel("Help")->SetLayout(UILayoutHorizontal)->Add(CreateUIHideButton()); }},
    {"toggle-dock", kWidgetTarget, V2(), V2(16, 40),
     [] {
       UIWidget* dock = CreateUIToggleDock("Tools", LabelledPanel("Docked"), V2(5, 5), UIDockRightTop);
       dock->Toggle(); // open
       return dock;
     }},
    {"drop-down", kWidgetTarget, V2(), V2(24, 16),
     [] {
       UIWidget* menu = CreateUIDropDown("View");
       menu->Add(CreateUITextButton("Zoom", Generic<void, UIMouseEvent>(&gIgnored, &Ignored::Click), 1));
       menu->Add(CreateUITextButton("Grid", Generic<void, UIMouseEvent>(&gIgnored, &Ignored::Click), 1));
       // The toggle goes to the menu's first child, not to the menu, so this line depends on the
       // order in which CreateUIDropDown adds its children.
       menu->GetChild(0)->Toggle(); // open
       return menu;
     }},
    {"anchor", kWidgetTarget, V2(), V2(),
     [] { return CreateUIAnchor(LabelledPanel("Anchored"), V2(128, 64), true); }},
    {"opacity-binder", kWidgetTarget, V2(), V2(24, 40),
     [] {
       UIWidget* row = CreateUIGroupX()->SetSpacing(20);
       UIWidget* source = CreateUIButton("Source");
       UIWidget* target = CreateUIButton("Inverse");
       row->Add(source)->Add(target);
       CreateUIOpacityBinder(source, target, true);
       // A partial opacity tells a binder that inverts from one that merely copies; at 0.5 the two
       // would look alike.
       source->SetOpacity(0.7f, true);
       return row;
     }},
    {"slider", kWidgetTarget, V2(200, 20), V2(),
     [] { return CreateUISlider(Generic<void, Tuple2<UIWidget*, float>>(&gIgnored, &Ignored::Changed), 0.3f); }},
    {"bound-slider", kWidgetTarget, V2(200, 20), V2(), [] { return CreateUISlider(0, 10, &gVolume); }},
    {"scroll-frame", kWidgetTarget, V2(200, 100), V2(), [] { return MakeList(CreateUIScrollFrame); }},
    {"scroll-panel", kWidgetTarget, V2(200, 100), V2(), [] { return MakeList(CreateUIScrollPanel); }},
    {"button-group", kWidgetTarget, V2(), V2(16, 40),
     [] {
       return CreateUIButtonGroup("Easy,Normal,Hard", Generic<int, int>(&gIgnored, &Ignored::Select), 1, false)
           ->SetLayout(UILayoutHorizontal)
           ->SetSpacing(5);
     }},
    {"toggle-binding", kWidgetTarget, V2(), V2(48, 44),
     [] {
       UIWidget* button = CreateUIButton("Advanced");
       CreateUIToggleBinding(button, &gAdvanced);
       return button;
     }},
    // Binders.
    {"axis-binder", kWidgetTarget, V2(), V2(28, 16),
     [] {
       UIWidget* binder = CreateUIAxisBinder(gAxis);
       // Children 1 and 2 are picked by index, so a change in the order of the binder's children
       // would resize the wrong ones.
       binder->GetChild(1)->Resize(V2(200, 20), false);
       binder->GetChild(2)->Resize(V2(200, 20), false);
       return binder;
     }},
    {"button-binder", kWidgetTarget, V2(), V2(64, 44),
     [] {
       // The global keeps hold of the button after this lambda returns, while the binder is still
       // being drawn.
       gJump = Vex::Button::Create(Vex::Key::Space, false, false, false);
       return CreateUIButtonBinder(gJump);
     }},
    {"colour-picker", kWidgetTarget, V2(112, 112), V2(), [] { return CreateUIColorPicker(&gPicked); }},
    // Icons.
    {"icon-bullet", kIconTarget, V2(96, 96), V2(), [] { return IconWidget(Vex::Icon::Bullet()); }},
    {"icon-close", kIconTarget, V2(96, 96), V2(), [] { return IconWidget(Vex::Icon::Close()); }},
    {"icon-expand", kIconTarget, V2(96, 96), V2(), [] { return IconWidget(Vex::Icon::Expand()); }},
    {"icon-random-1", kIconTarget, V2(96, 96), V2(), [] { return IconWidget(RandomIcon(1)); }},
    {"icon-random-2", kIconTarget, V2(96, 96), V2(), [] { return IconWidget(RandomIcon(2)); }},
    {"icon-random-3", kIconTarget, V2(96, 96), V2(), [] { return IconWidget(RandomIcon(3)); }},
    {"icon-random-4", kIconTarget, V2(96, 96), V2(), [] { return IconWidget(RandomIcon(4)); }},
    {"icon-random-5", kIconTarget, V2(96, 96), V2(), [] { return IconWidget(RandomIcon(5)); }},
    {"icon-random-6", kIconTarget, V2(96, 96), V2(), [] { return IconWidget(RandomIcon(6)); }},
    {"icon-random-7", kIconTarget, V2(96, 96), V2(), [] { return IconWidget(RandomIcon(7)); }},
    {"icon-random-8", kIconTarget, V2(96, 96), V2(), [] { return IconWidget(RandomIcon(8)); }},
    {"icon-guide-1", kIconTarget, V2(96, 96), V2(), [] { return IconWidget(GuideIcon(1)); }},
    {"icon-guide-2", kIconTarget, V2(96, 96), V2(), [] { return IconWidget(GuideIcon(2)); }},
    {"icon-guide-3", kIconTarget, V2(96, 96), V2(), [] { return IconWidget(GuideIcon(3)); }},
};

// The case by its name in test names and failures.
void PrintTo(const GoldenCase& c, std::ostream* out) { *out << c.name; }

// Looks up an entry of the "Interface" section. static_cast checks nothing, so T must be the type
// the entry was really made with.
template <class T>
T* Entry(Config* config, const char* name) {
  return static_cast<T*>(static_cast<ConfigImpl*>(config)->Find(name, "Interface"));
}

// The scenario's host that clips as the platform's does, through the
// renderer's scissor stack.
struct ClippingHost : RecordingHost {
  // The base class still records the call, and the renderer then clips for real. Push and pop must
  // both forward, or the renderer's scissor stack would be left unbalanced for later drawing.
  void PushScissor(const V2& position, const V2& size) override {
    RecordingHost::PushScissor(position, size);
    Vex::GetRenderer()->PushScissorOn(position, size);
  }
  void PopScissor() override {
    RecordingHost::PopScissor();
    Vex::GetRenderer()->PopScissor();
  }
};

class GoldenImagesTest : public GraphicsTest, public testing::WithParamInterface<GoldenCase> {
protected:
  // Draw leaves alpha blending on and may leave a shader set, so both are put back before the base
  // class tears down. A skipped test never reached Draw and has nothing to undo.
  void TearDown() override {
    if (!IsSkipped()) TheRenderer().SetShaderFF()->SetBlendMode(Vex::BlendMode::Disabled);
    GraphicsTest::TearDown();
  }

  // The picture of the case: the widget alone, settled, over the background.
  static Image Draw(const GoldenCase& c) {
    TheWindow().viewport.LoadMatrix();
    TheRenderer().SetBlendMode(Vex::BlendMode::Alpha);
    // The settings the pictures show are the defaults, whatever the test
    // home's config.bin holds.
    GetUIResources();
    Entry<ConfigEntryColor>(GetConfig(), "Primary Color")->value = V3(0.1f, 0.5f, 1);
    Entry<ConfigEntryFloat>(GetConfig(), "Panel Opacity")->value = 0.75f;
    UIScenario scene;
    ClippingHost host;
    // There are two hosts here, the scene's own and the clipping one; both get the window's size
    // so that they cannot disagree about it.
    scene.host.windowSize = host.windowSize = V2(kWindowWidth, kWindowHeight);
    host.frameTime = 0.5f; // every fade settled within a few frames
    scene.MoveMouse(kWindowWidth - 10, kWindowHeight - 10); // hovering nothing
    UIWidget* widget = c.make();
    V2 position = c.position;
    // A case with a size is centred: the bar of 200 x 20 in a target of 256 x 128 lands at ((256 -
    // 200) / 2, (128 - 20) / 2) = (28, 54). A case without one keeps its own size at the position
    // from the table.
    if (c.size != V2(0, 0)) {
      widget->Resize(c.size, false)->SetGreed(V2(0, 0));
      position = (c.target - c.size) * 0.5f;
    }
    scene.Add(widget->SetVisible(true, true), position);
    // Twenty frames of 0.5 give the fades 10 units of frame time to finish before the picture is
    // taken.
    scene.Frames(20);
    // The settling frames drew into the same buffer, and translucent widgets would pile up on
    // them. Clearing just before one last frame leaves exactly that frame over the background, and
    // it is read back at once from the back buffer.
    TheRenderer().Clear(kBackground);
    scene.Frame();
    return ReadWindowRegion(static_cast<int>(c.target.x), static_cast<int>(c.target.y));
  }
};

TEST_P(GoldenImagesTest, MatchesItsReference) {
  const GoldenCase& c = GetParam();
  // The two texts are compared whole. Without a renderer.txt the recorded text is empty and never
  // equals the current one, so comparing skips and updating is refused until a new renderer is
  // recorded.
  const std::string current = CurrentRenderer(), recorded = RecordedRenderer(kGoldenDir);
  const bool updating = EnvironmentSays("VEX_UPDATE_GOLDENS"), newRenderer = EnvironmentSays("VEX_GOLDEN_NEW_RENDERER");
  if (updating) {
    // One record speaks for all the references, so rewriting a single picture on another renderer
    // would leave a mixed set under a wrong record. FAIL returns here, before anything is drawn or
    // written.
    if (current != recorded && !newRenderer)
      FAIL() << "refusing to rewrite the references of " << kGoldenDir << ": they were made on\n"
             << recorded << "and this is\n"
             << current << "(scripts/update-goldens --new-renderer records this one)";
    const Image picture = Draw(c);
    // Every updated case writes the same text, and RecordRenderer's rename lets parallel test
    // processes do so together. Since the record covers the whole folder, a new renderer calls for
    // updating all cases, not a filtered few.
    if (newRenderer) RecordRenderer(kGoldenDir, current);
    ASSERT_TRUE(SavePng((fs::path(kGoldenDir) / (std::string(c.name) + ".png")).string(), picture)) << c.name;
    return;
  }
  // Another driver or version may rasterise differently, so a mismatch here would say nothing
  // about the widgets; the test is skipped rather than failed.
  if (current != recorded)
    GTEST_SKIP() << "not compared: the references were made on\n"
                 << recorded << "and this is\n"
                 << current;
  EXPECT_TRUE(MatchesReference(Draw(c), kGoldenDir, c.name, kGoldenOutputDir));
}

// GoogleTest accepts only letters, digits and underscores in these names, so "colour-puck" becomes
// "colour_puck". Two case names that differ only in '-' and '_' would collide.
std::string CaseName(const testing::TestParamInfo<GoldenCase>& info) {
  std::string name = info.param.name;
  for (char& ch : name)
    if (ch == '-') ch = '_';
  return name;
}

// Each row becomes a test of its own, so a single picture can be chosen with a filter such as
// *colour_puck.
INSTANTIATE_TEST_SUITE_P(GoldenImages, GoldenImagesTest, testing::ValuesIn(kCases), CaseName);

// A comparison against a reference of 16 x 8 pixels, with pixels of the
// copy changed by a channel difference: within the tolerance and the cap it
// passes and removes what an earlier failure wrote; otherwise it names the
// picture it got and the difference picture, both written.
TEST(GoldenComparison, FailsOnAPixelBeyondTheToleranceOrTooManyPixelsWithinItAndShowsWhere) {
  struct Case {
    int pixels;     // changed, from the top left along the rows
    int difference; // added to the green channel
    bool passes;
    V2 size;
  };
  // The tolerance is the real one, so the rows follow it if it changes. The cap is a small one of
  // the test's own, since the whole reference has only 16 * 8 = 128 pixels.
  const int t = kGoldenTolerance, cap = 5;
  // The rows sit on both sides of each limit. With a tolerance of 2, one pixel off by 2 passes and
  // one off by 3 fails, upwards or downwards; 155 takes the channel from 100 to 255, the most a
  // byte holds. Five pixels off by 2 pass, while six off by only 1 fail on the cap. The last two
  // rows change no pixel and fail on size alone.
  const Case cases[] = {
      {0, 0, true, V2(16, 8)},          {1, 1, true, V2(16, 8)},        {1, t, true, V2(16, 8)},
      {1, t + 1, false, V2(16, 8)},     {1, -(t + 1), false, V2(16, 8)}, {1, 155, false, V2(16, 8)},
      {cap, t, true, V2(16, 8)},        {cap + 1, 1, false, V2(16, 8)},  {0, 0, false, V2(16, 9)},
      {0, 0, false, V2(15, 8)},
  };
  for (const Case& c : cases) {
    const std::string at = std::to_string(c.pixels) + " pixels by " + std::to_string(c.difference);
    TempDir folder;
    const Image reference(16, 8, Rgba{100, 100, 100, 255});
    ASSERT_TRUE(SavePng(folder / "case.png", reference));
    Image actual(static_cast<int>(c.size.x), static_cast<int>(c.size.y), Rgba{100, 100, 100, 255});
    // At most six pixels change, so all lie in the first row, starting at (0, 0). The rows with
    // another size change none, so the fixed 16 never addresses a column that their picture lacks.
    for (int i = 0; i < c.pixels; ++i) actual.Set(i % 16, i / 16, Rgba{100, 100 + c.difference, 100, 255});
    const std::string out = folder / "out";
    // Only passing cases get the folder in advance. For the failing ones it does not exist, so
    // they also show that MatchesReference creates it.
    if (c.passes) { // what an earlier failure left
      fs::create_directories(out);
      std::ofstream(out + "/case.actual.png") << "earlier";
      std::ofstream(out + "/case.diff.png") << "earlier";
    }
    const testing::AssertionResult result = MatchesReference(actual, folder.Path(), "case", out, t, cap);
    EXPECT_EQ(static_cast<bool>(result), c.passes) << at << ": " << result.message();
    if (c.passes) {
      // An empty folder proves both that the earlier files were removed and that a pass writes
      // nothing.
      EXPECT_TRUE(fs::is_empty(out)) << at;
      continue;
    }
    const std::string message = result.message();
    EXPECT_NE(message.find(out + "/case.actual.png"), std::string::npos) << message;
    EXPECT_NE(message.find(out + "/case.diff.png"), std::string::npos) << message;
    Image written, diff;
    ASSERT_TRUE(LoadPng(out + "/case.actual.png", written)) << at;
    // PNG is lossless, so the saved picture must come back byte for byte, alpha included.
    EXPECT_EQ(written.pixels, actual.pixels) << at;
    ASSERT_TRUE(LoadPng(out + "/case.diff.png", diff)) << at;
    // With two sizes no pixels are matched up and the whole difference picture is red, so one
    // corner is enough, and the checks on marks and counts below do not apply.
    if (c.size != V2(16, 8)) {
      EXPECT_EQ(diff.At(0, 0), kRed) << at;
      continue;
    }
    EXPECT_NE(message.find("(the largest difference " + std::to_string(std::abs(c.difference)) + ")"),
              std::string::npos)
        << message;
    // Pixel (0, 0) is changed in every failing case that gets here. Differences of 3 and 155 mark
    // it red; the case of six pixels off by 1 marks it yellow.
    const Rgba marked = std::abs(c.difference) > t ? kRed : Rgba{255, 255, 0, 255};
    EXPECT_EQ(diff.At(0, 0), marked) << at;
    EXPECT_EQ(diff.At(15, 7), (Rgba{25, 25, 25, 255})) << at; // unchanged: the reference, dimmed
  }
}

TEST(GoldenComparison, AMissingReferenceFailsAndNamesThePictureItGot) {
  // The folder starts empty, so loading the reference fails and no comparison takes place. The
  // message must name the path where the reference was expected, and the picture must still be
  // saved, in an "out" folder that the call itself creates.
  TempDir folder;
  const testing::AssertionResult result =
      MatchesReference(Image(4, 4, kWhite), folder.Path(), "absent", folder / "out");
  EXPECT_FALSE(result);
  EXPECT_NE(std::string(result.message()).find(folder / "absent.png"), std::string::npos) << result.message();
  Image written;
  EXPECT_TRUE(LoadPng(folder / "out/absent.actual.png", written));
}

// A file that cannot be opened reads as an empty text; the tests below then fail on their own
// checks.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The pictures of the widget catalogue (docs/ui.md) and the icon guide
// (docs/icons.md) are the golden images themselves: every picture they show
// from tests/golden is a case here, and every case is shown.
TEST(GoldenDocuments, TheCatalogueAndTheIconGuideShowEveryGoldenImageAndNothingElse) {
  // A set, so a picture shown twice or on both pages counts once.
  std::set<std::string> shown;
  const std::string folder = "../tests/golden/", extension = ".png";
  for (const char* page : {"ui.md", "icons.md"}) {
    const std::string text = ReadFile(std::string(VEX_DOCS_DIR) + "/" + page);
    ASSERT_FALSE(text.empty()) << page;
    for (std::size_t at = text.find(folder); at != std::string::npos; at = text.find(folder, at + 1)) {
      // The name is what stands between the folder and the extension: in "../tests/golden/bar.png"
      // it starts 16 characters in and is "bar".
      const std::size_t start = at + folder.size(), end = text.find(extension, start);
      // Without an extension after it, end would be npos and the substr below would swallow the
      // rest of the page.
      ASSERT_NE(end, std::string::npos) << page << ": " << text.substr(at, 40);
      shown.insert(text.substr(start, end - start));
    }
  }
  std::set<std::string> cases;
  for (const GoldenCase& c : kCases) {
    cases.insert(c.name);
    // EXPECT rather than ASSERT, so that one run lists every missing reference.
    EXPECT_TRUE(fs::is_regular_file(kGoldenDir + "/" + c.name + ".png")) << c.name;
  }
  // Equality checks both directions: a picture on a page without a case fails, and so does a case
  // that no page shows.
  EXPECT_EQ(shown, cases);
}

// The icon guide prints each step's expression as the field prints it.
TEST(GoldenDocuments, TheIconGuideShowsTheExpressionEachStepPrints) {
  const std::string guide = ReadFile(std::string(VEX_DOCS_DIR) + "/icons.md");
  for (int step = 1; step <= 3; ++step) {
    const std::string expression = GuideField(step)->ToString();
    // The backquotes belong to the search. The closing one stops a step from matching a longer
    // expression that merely begins with its own.
    EXPECT_NE(guide.find("`#define FIELDFN " + expression + "`"), std::string::npos) << step << ": " << expression;
  }
}

} // namespace
