/*
 * Runs the interface's widgets through simulated frames and checks what they store, where they are
 * laid out and which pixels they light. A test builds widgets with the factory functions, adds
 * them to a scene, moves the mouse or presses buttons, and runs frames so that layout, input and
 * drawing take effect. Pixel tests of blended widgets usually let the layout settle first, clear
 * the target, then run one more frame, so that a single painting is measured. The renderer and the
 * configuration entries outlive a scene, so tests that change settings there put them back.
 */
#include "GraphicsSupport.h"
#include "UIWindowScene.h"

#include "support/ManualTime.h"
#include "support/UIScenario.h"

#include <UI/ConfigImpl.h>
#include <UI/WidgetsImpl.h>
#include <Vex/Axis.h>
#include <Vex/Color.h>
#include <Vex/EasyGL.h>
#include <Vex/GL.h>
#include <Vex/Icon.h>
#include <Vex/ProgramLog.h>
#include <Vex/Renderer.h>
#include <Vex/Texture.h>
#include <Vex/UI/Widgets.h>

#include <cmath>
#include <string>
#include <vector>

using namespace VexTest;
using Vex::V2;
using Vex::V3;

namespace {

// The widgets draw in the window's pixels, y down, alpha blended, through
// a scenario whose host has the test window's size; every uniform a widget
// sets exists, so nothing is warned about (UIWindowTest).
class UIWidgetsTest : public UIWindowTest {
protected:
  typedef UIScene Scene;
  // The pixel at window coordinates y down.
  static Rgba At(float x, float y) {
    // GL counts rows from the bottom, so y = 0 reads row kWindowHeight - 1. Alpha is forced to
    // 255, which leaves the comparison to the colour channels.
    Rgba p = Pixel(static_cast<int>(x), kWindowHeight - 1 - static_cast<int>(y));
    p.a = 255;
    return p;
  }
  // Pixels of the rectangle that are not the colour.
  static int CountOther(const V2& min, const V2& max, const Rgba& colour, int tolerance = 3) {
    // The upper edges are excluded: (200, 200) to (300, 300) examines 100 x 100 pixels, and an
    // empty rectangle gives 0. Negated Near is a bool, added as 0 or 1.
    int n = 0;
    for (int y = static_cast<int>(min.y); y < static_cast<int>(max.y); ++y)
      for (int x = static_cast<int>(min.x); x < static_cast<int>(max.x); ++x) n += !Near(At(x, y), colour, tolerance);
    return n;
  }
};

// Keeps the reported values in order, so a test can look at the last one or find that there was
// none. It is bound by address and must outlive the slider's use of it.
struct Values {
  std::vector<float> seen;
  void Changed(Tuple2<UIWidget*, float> event) { seen.push_back(event.b); }
};

// The parent member is the part of a widget that arranges its own children, not the widget above
// it, so this is the puck's offset within the track. The puck must be the track's first child.
V2 PuckOffset(UIWidget* track) { return track->parent->GetOffset(track->GetChild(0)); }

TEST_F(UIWidgetsTest, ASliderPressedBesideItsTrackReportsItsEndsWithThePuckOnTheTrack) {
  struct Case {
    float x;
    float value;
    float puckX; // the puck's offset: the pressed point minus half its width
  };
  // The track starts at x = 100 and is 200 long, the puck is 10 wide. Pressed at 150, the value is
  // 50 / 200 = 0.25 and the puck's offset 50 - 5 = 45. Points before the start, even by one pixel
  // as at 99, give 0 and -5; points past the end give 1 and 200 - 5 = 195.
  const Case cases[] = {{20, 0, -5}, {900, 1, 195}, {150, 0.25f, 45}, {300, 1, 195}, {99, 0, -5}};
  for (const Case& c : cases) {
    Scene scene;
    Values values;
    UIWidget* slider = CreateUISlider(Generic<void, Tuple2<UIWidget*, float>>(&values, &Values::Changed), 0.5f);
    scene.Add(slider->Resize(V2(200, 20), false)->SetVisible(true, true), V2(100, 100));
    scene.Frames(2);
    // The press has to land on the track first. The drag then goes to y = 300, far below it, so
    // the reports depend on the slider holding on to the mouse while the button is down.
    scene.MoveMouse(200, 110); // on the track
    scene.SetButton(true);
    scene.Frame();
    scene.MoveMouse(c.x, 300); // dragged away while held
    scene.Frame();
    // Stops the test before back() is called on an empty vector, which would be undefined.
    ASSERT_FALSE(values.seen.empty()) << c.x;
    EXPECT_FLOAT_EQ(values.seen.back(), c.value) << c.x;
    EXPECT_EQ(PuckOffset(slider), V2(c.puckX, 0)) << c.x; // across: half the track minus half the puck
    scene.SetButton(false);
    scene.Frame();
  }
}

TEST_F(UIWidgetsTest, ABoundSliderFollowsItsVariableInTheNextFrameAndStoresWhatIsPressed) {
  Scene scene;
  float volume = 3;
  // The value maps to the track by (volume - 2) / (6 - 2): 3 gives 0.25 of 200 = 50, less half the
  // puck is 45, and 5 gives 0.75, hence 145.
  UIWidget* slider = CreateUISlider(2, 6, &volume)->Resize(V2(200, 20), false);
  scene.Add(slider, V2(0, 0));
  scene.Frames(2);
  EXPECT_EQ(PuckOffset(slider), V2(45, 0));
  volume = 5;
  scene.Frame();
  EXPECT_EQ(PuckOffset(slider), V2(145, 0));
  volume = 9; // beyond the range: the puck stays at the end
  scene.Frame();
  EXPECT_EQ(PuckOffset(slider), V2(195, 0));
  // The way back: 50 of 200 pixels is 0.25, and 2 + 0.25 * 4 = 3. The 9 written from outside is
  // replaced by the press.
  scene.MoveMouse(50, 10);
  scene.Click();
  EXPECT_FLOAT_EQ(volume, 3);
}

// Divisions by an empty extent keep the variables finite.
TEST_F(UIWidgetsTest, EmptyTracksRangesWheelsAndImagesStoreNoNaN) {
  Scene scene;
  // A bound slider with equal ends.
  float fixed = 4;
  // With equal ends the fraction would be (4 - 4) / (4 - 4), a NaN that could reach both the
  // puck's offset and, on a press, the variable.
  UIWidget* flat = CreateUISlider(4, 4, &fixed)->Resize(V2(200, 20), false);
  scene.Add(flat, V2(0, 0));
  // A slider without length.
  Values values;
  // A press here would divide by a track length of 0. The expected outcome is no report at all,
  // rather than a report of some end value.
  UIWidget* empty = CreateUISlider(Generic<void, Tuple2<UIWidget*, float>>(&values, &Values::Changed), 0.5f);
  scene.Add(empty->Resize(V2(0, 20), false), V2(0, 100));
  // A colour picker of no size.
  V3 colour(0.2f, 0.4f, 0.6f);
  UIWidget* picker = CreateUIColorPicker(&colour)->SetExpandable(false, false)->Resize(V2(0, 0), false);
  scene.Add(picker, V2(0, 200));
  // An image of a texture without pixels.
  Vex::AutoPtr<Vex::Texture> texture(new Vex::Texture());
  // The factory takes the texture over: the caller's pointer is empty afterwards, as the next line
  // checks, and must not be used to reach it.
  UIWidget* image = CreateUIImage(texture);
  EXPECT_FALSE(texture);
  scene.Add(image->Resize(V2(50, 50), false), V2(0, 300));
  scene.Frames(2);
  // One press per widget with an empty extent: the middle of the flat slider, the left edge of the
  // slider without length, and the corner of the picker.
  for (const V2& press : {V2(100, 10), V2(0, 110), V2(0, 200)}) {
    scene.MoveMouse(press.x, press.y);
    scene.Click();
  }
  EXPECT_EQ(fixed, 4);
  EXPECT_TRUE(std::isfinite(PuckOffset(flat).x));
  EXPECT_TRUE(values.seen.empty());
  EXPECT_EQ(colour, V3(0.2f, 0.4f, 0.6f));
  // The aspect of a texture without pixels is 0 / 0, so the drawn size must come out as nothing
  // instead of NaN.
  EXPECT_EQ(image->drawable->handler->GetSize(V2(50, 50)), V2(0, 0));
}

// A column of `count` rows of 30 pixels in a scroll frame 100 high.
struct ScrolledList {
  // The member initializer makes the column before the constructor's body fills it. This struct
  // deletes nothing: the frame, and the content with it, belongs to the scene it is added to, or
  // to the test if it is added to none.
  UIWidget* content = CreateUIGroupY();
  UIWidget* frame;
  explicit ScrolledList(int count) {
    for (int i = 0; i < count; ++i) content->Add(CreateUIWidget()->Resize(V2(100, 30), false));
    frame = CreateUIScrollFrame(content)->Resize(V2(200, 100), false);
  }
  // The frame's second child is the scroll bar, whose own first child is the puck.
  UIWidget* Bar() const { return frame->GetChild(1); }
};

TEST_F(UIWidgetsTest, AScrollBarIsShownOnlyWhileItsContentOverflowsAndItsPuckFollowsTheWheel) {
  Scene scene;
  // Two rows take 60 pixels and fit the 100 of the frame; ten take 300 and overflow.
  ScrolledList fits(2), overflows(10);
  scene.Add(fits.frame, V2(0, 0));
  scene.Add(overflows.frame, V2(300, 0));
  // No frame has run yet, so the content has not been measured. The bar must start hidden even
  // over a list that will overflow, or it would flash up beside short lists.
  EXPECT_FALSE(overflows.Bar()->IsVisible()); // hidden at once
  scene.Frames(30);
  EXPECT_EQ(fits.content->scrollable->scrollMax, 0);
  EXPECT_FALSE(fits.Bar()->IsVisible());
  EXPECT_FALSE(fits.Bar()->GetChild(0)->IsVisible());
  EXPECT_GT(overflows.content->scrollable->scrollMax, 0);
  EXPECT_TRUE(overflows.Bar()->IsVisible());
  EXPECT_TRUE(overflows.Bar()->GetChild(0)->IsVisible());
  // The frame spans x from 300 to 500 and its bar is 20 wide, so the press at x = 490 further down
  // falls in the bar's middle.
  EXPECT_EQ(overflows.Bar()->GetSize().x, 20);
  const float top = PuckOffset(overflows.Bar()).y;
  scene.MoveMouse(350, 50);
  scene.Frame(-2); // two notches down
  scene.Frames(30);
  const float max = overflows.content->scrollable->scrollMax;
  // scrollTarget runs from 0 at the top down to -scrollMax at the end; the minus sign turns it
  // into a fraction from 0 to 1.
  const float t = -overflows.content->scrollable->scrollTarget / max;
  EXPECT_GT(t, 0);
  // The expected offset is the fraction of the bar's height less 20: half way down a bar 100 high
  // it would be 30.
  EXPECT_NEAR(PuckOffset(overflows.Bar()).y, t * overflows.Bar()->GetSize().y - 20, 0.01f);
  EXPECT_GT(PuckOffset(overflows.Bar()).y, top);
  // Pressing the track's lower end scrolls to the end.
  scene.MoveMouse(300 + 200 - 10, 100);
  scene.Click();
  EXPECT_NEAR(overflows.content->scrollable->scrollTarget, -max, 0.01f);
}

TEST_F(UIWidgetsTest, DeletingAScrolledContentDeletesItsFrame) {
  Scene scene;
  ScrolledList list(3);
  scene.Add(list.frame, V2(0, 0));
  scene.Frame();
  list.content->Delete();
  // Delete on the content marks the frame in the same call, but the object stays readable; it
  // leaves the root during the frames that follow.
  EXPECT_TRUE(list.frame->deleted);
  scene.Frames(120);
  EXPECT_EQ(scene.root->GetChildren(), 0u);
}

TEST_F(UIWidgetsTest, AScrollPanelPadsItsContent) {
  ScrolledList list(1);
  Vex::AutoPtr<UIWidget> panel(CreateUIScrollPanel(CreateUIGroupY()));
  EXPECT_EQ(panel->parent->padding, V2(10, 10));
  EXPECT_EQ(panel->parent->layout, UILayoutHorizontal);
  EXPECT_TRUE(panel->parent->clips);
  EXPECT_TRUE(panel->parent->spaceFilling);
  delete list.frame;
}

TEST_F(UIWidgetsTest, AnAnchorIsKeptInsideTheWindow) {
  struct Case {
    V2 position;
    bool centred;
    V2 placed;
  };
  const V2 window(kWindowWidth, kWindowHeight);
  // The placed corner is held between 0 and the window's size less the widget's 100 x 40. Centred,
  // the corner first moves by half the size: (100, 50) becomes (50, 30), while (10, 10) becomes
  // (-40, -10) and is then raised to (0, 0).
  const Case cases[] = {
      {V2(100, 50), false, V2(100, 50)},
      {V2(2000, 50), false, V2(window.x - 100, 50)},
      {V2(-30, 5000), false, V2(0, window.y - 40)},
      {V2(100, 50), true, V2(50, 30)},
      {V2(window.x, window.y), true, window - V2(100, 40)},
      {V2(10, 10), true, V2(0, 0)},
  };
  for (const Case& c : cases) {
    Scene scene;
    UIWidget* anchor = CreateUIAnchor(CreateUIWidget()->Resize(V2(100, 40), false), c.position, c.centred);
    scene.Add(anchor, V2(0, 0));
    scene.Frames(3);
    EXPECT_EQ(anchor->GetPosition(), c.placed) << c.position << " " << c.centred;
    EXPECT_EQ(anchor->base->z, 8);
  }
  // Larger than the window: the top left corner wins.
  Scene scene;
  // Here the upper limit, window size less widget size, is -50 and lies below the lower limit 0.
  // The result (0, 0) requires that the lower limit has the last word.
  UIWidget* anchor = CreateUIAnchor(CreateUIWidget()->Resize(window + V2(50, 50), false), V2(30, 30), false);
  scene.Add(anchor, V2(0, 0));
  scene.Frames(3);
  EXPECT_EQ(anchor->GetPosition(), V2(0, 0));
}

// Joins words with single spaces, with none in front: Words(4) is "wider word word wider", and
// Words(0) is empty. The two lengths keep the wrapped lines from being identical.
std::string Words(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += (i ? " " : "") + std::string(i % 3 ? "word" : "wider");
  return text;
}

TEST_F(UIWidgetsTest, AMultiLineLabelReWrapsAtFivePixelsOrMoreAndNeverNarrowerThanItsWidth) {
  UIState state;
  // The cast gives access to the counters and lines that the widget interface does not offer. The
  // label joins no scene, so the AutoPtr owns it.
  Vex::AutoPtr<UIMultiLabelImpl> label(
      static_cast<UIMultiLabelImpl*>(CreateUIMultiLabel(Words(40), 200, 1, true)));
  EXPECT_EQ(label->wraps, 1u);
  EXPECT_EQ(label->GetRequest().x, 200);
  const std::size_t atWidth = label->lines.size();
  EXPECT_GT(atWidth, 3u);
  // A candidate line is measured without the space that joins it.
  const Vex::Font& font = GetUIResources().font;
  // The width of one space, taken as a difference, because the size of a lone space might be
  // measured differently from a space between letters. The 0.5 is the font scale of a label of
  // scale 1.
  const float space = font.GetStringSize("x x", 0.5f).x - font.GetStringSize("xx", 0.5f).x;
  float total = 0;
  for (auto& line : label->lines) {
    EXPECT_LE(line->GetSize().x, 200 + space);
    // The height asked for counts 10 pixels for each line, the last one included.
    total += line->GetSize().y + 10;
  }
  EXPECT_FLOAT_EQ(label->GetRequest().y, total);
  struct Step {
    float drawn;
    unsigned wraps;
    float width;
  };
  // The drawn width, raised to at least 200, is compared with the last wrap width. After the wrap
  // at 205, drawing at 100 means 200, which differs by 5 and wraps again; 103 then means 200 as
  // well and does not. From 400, 395.5 differs by 4.5 and is left alone, while 395 differs by 5
  // and wraps.
  const Step steps[] = {{200, 1, 200}, {204, 1, 200}, {196, 1, 200}, {205, 2, 205}, {100, 3, 200},
                        {103, 3, 200}, {400, 4, 400}, {395.5f, 4, 400}, {395, 5, 395}};
  for (const Step& s : steps) {
    // Draw is called directly, without a frame, so that the width can be chosen freely: 10 + drawn
    // less 10. The state carries over from step to step, so the order of the steps matters.
    label->Draw(label.Get(), state, UIDrawInfo{V2(10, 10), V2(10 + s.drawn, 300), V3(1, 1, 1), 1});
    EXPECT_EQ(label->wraps, s.wraps) << s.drawn;
    EXPECT_EQ(label->wrapWidth, s.width) << s.drawn;
  }
  // The last wrap was at 395, nearly twice the first width, so the same words need fewer lines.
  EXPECT_LT(label->lines.size(), atWidth);
}

TEST_F(UIWidgetsTest, EmptyAndVeryLongTextsAreLaidOut) {
  std::string longText(5000, 'x');
  // These texts hold no word at all, or an empty one between two spaces. What they measure is left
  // open as long as it is finite.
  const char* texts[] = {"", " ", "   ", "x", "two  spaces"};
  for (const char* text : texts) {
    Vex::AutoPtr<UIMultiLabelImpl> multi(static_cast<UIMultiLabelImpl*>(CreateUIMultiLabel(text, 100, 1, false)));
    EXPECT_TRUE(std::isfinite(multi->GetRequest().y)) << '"' << text << '"';
    Vex::AutoPtr<UIWidget> label(CreateUILabel(text, 1, false));
    EXPECT_TRUE(std::isfinite(label->drawable->handler->GetRequest().x));
  }
  Vex::AutoPtr<UIMultiLabelImpl> multi(static_cast<UIMultiLabelImpl*>(CreateUIMultiLabel(longText, 100, 1, false)));
  EXPECT_EQ(multi->lines.size(), 1u); // one word, wider than the limit, on a line of its own
  Vex::AutoPtr<UIWidget> label(CreateUILabel(longText, 1, false));
  // A plain label does not wrap, so 5000 letters are asked for in one long row.
  EXPECT_GT(label->drawable->handler->GetRequest().x, 1000);
}

// Counts how often the label asks for its text, apart from how often it lays the text out, which
// the label counts in builds.
struct Texts {
  std::string text = "same";
  int reads = 0;
  std::string Read() {
    ++reads;
    return text;
  }
};

TEST_F(UIWidgetsTest, ALabelIsLaidOutAgainOnlyWhenItsTextChanges) {
  Scene scene;
  Texts texts;
  UILabelImpl* label =
      static_cast<UILabelImpl*>(CreateUILabel(Generic<std::string>(&texts, &Texts::Read), 1, false));
  // The factory itself reads the text once for the first layout, before a frame has run.
  EXPECT_EQ(texts.reads, 1);
  EXPECT_EQ(label->GetRequest(), GetUIResources().font.GetStringSize("same", 0.5f)); // 0.5 x scale
  scene.Add(label, V2(10, 10));
  scene.Frames(5);
  // The text is read again as frames run, but finding it equal to the last one must not cause
  // another layout.
  EXPECT_EQ(label->builds, 1u);
  EXPECT_GE(texts.reads, 5);
  texts.text = "changed";
  scene.Frame();
  EXPECT_EQ(label->builds, 2u);
  EXPECT_EQ(label->text, "changed");
  scene.Frames(3);
  EXPECT_EQ(label->builds, 2u);
  // A deleted label no longer reads its text.
  label->Delete();
  // The label reaches texts through a bound address. Once it is marked as deleted it must leave
  // that address alone, since the owner of the text may go away before the label is finally
  // removed.
  const int reads = texts.reads;
  texts.text = "late";
  scene.Frame();
  EXPECT_EQ(texts.reads, reads);
}

TEST_F(UIWidgetsTest, PressingTheColourWheelBetweenItsRingsChangesNothing) {
  struct Case {
    V2 d; // from the wheel's centre, in half sizes
    bool hueChanges, lightnessChanges;
  };
  // In half sizes the hue disc is pressed at 0.3 and 0.55, the gap at 0.62, 0.65 and 0.68, and the
  // lightness ring at 0.75. The last point is diagonal: sqrt(0.53 * 0.53 * 2) is about 0.75, so it
  // is the distance from the centre that decides, not a single coordinate.
  const Case cases[] = {
      {V2(0.3f, 0), true, false},  {V2(0, -0.55f), true, false}, {V2(0.65f, 0), false, false},
      {V2(0, 0.62f), false, false}, {V2(-0.68f, 0), false, false}, {V2(0.75f, 0), false, true},
      {V2(-0.53f, -0.53f), false, true},
  };
  for (const Case& c : cases) {
    Scene scene;
    V3 colour(0.2f, 0.4f, 0.6f);
    const V3 before = colour;
    // The start colour has hue 0.583, saturation 0.5 and lightness 0.4. The pressed points lie
    // away from these values, so a press that takes effect can be told from rounding.
    const V3 hsl = Vex::ToHSL(colour);
    UIWidget* picker = CreateUIColorPicker(&colour)->Resize(V2(200, 200), false);
    scene.Add(picker, V2(100, 100));
    scene.Frames(3);
    // The picker covers 100 to 300 both ways, so its centre is (200, 200) and its half size 100: d
    // = (0.3, 0) presses (230, 200).
    scene.MoveMouse(200 + c.d.x * 100, 200 + c.d.y * 100);
    scene.Click();
    const V3 after = Vex::ToHSL(colour);
    // In the gap nothing may be stored, so the colour is compared exactly. A round trip through
    // HSL could already change its last digits.
    if (!c.hueChanges && !c.lightnessChanges) {
      EXPECT_EQ(colour, before) << c.d;
      continue;
    }
    EXPECT_EQ(std::fabs(after.z - hsl.z) > 0.01f, c.lightnessChanges) << c.d;
    // The disc sets hue by angle and saturation by distance, so a change in either counts. The
    // 0.01 leaves room for rounding in the conversions.
    EXPECT_EQ(std::fabs(after.x - hsl.x) > 0.01f || std::fabs(after.y - hsl.y) > 0.01f, c.hueChanges) << c.d;
  }
}

TEST_F(UIWidgetsTest, ThePickersPucksSitWhereTheColourIs) {
  Scene scene;
  V3 colour = Vex::ToRGB(V3(0.5f, 1, 0.5f)); // hue 0.5: angle 0, to the right
  UIWidget* picker = CreateUIColorPicker(&colour)->Resize(V2(200, 200), false);
  scene.Add(picker, V2(0, 0));
  scene.Frames(3);
  UIWidget* hue = picker->GetChild(1);
  UIWidget* lightness = picker->GetChild(2);
  // The centre is at 100 and the disc's full saturation at 0.6 of the half size, so the puck's
  // centre is at 160. Its corner lies 17.5 before that, half of its 35 pixels, at 142.5.
  EXPECT_NEAR(hue->GetPosition().x, 100 + 60 - 17.5f, 0.01f);
  EXPECT_NEAR(hue->GetPosition().y, 100 - 17.5f, 0.01f);
  EXPECT_NEAR(lightness->GetPosition().x, 100 + 80 - 17.5f, 0.01f); // lightness 0.5: e = 0
  EXPECT_NEAR(lightness->GetPosition().y, 100 - 17.5f, 0.01f);
  // Pressed in the lightness ring, the puck goes to 0.8 of the half size.
  scene.MoveMouse(100, 100 + 75);
  // The press is 75 from the centre but the puck ends 80 from it: in the ring the angle counts and
  // the distance is fixed.
  scene.Click();
  EXPECT_NEAR(lightness->GetPosition().x, 100 - 17.5f, 0.01f);
  EXPECT_NEAR(lightness->GetPosition().y, 100 + 80 - 17.5f, 0.01f);
  // Pressed inside, the hue puck goes to the point pressed.
  scene.MoveMouse(100 - 30, 100);
  scene.Click();
  // In the disc the distance counts as well: 30 from the centre is a saturation of 30 / 60 = 0.5,
  // and the puck is centred on the pressed point.
  EXPECT_NEAR(hue->GetPosition().x, 100 - 30 - 17.5f, 0.01f);
  EXPECT_NEAR(hue->GetPosition().y, 100 - 17.5f, 0.01f);
}

ConfigEntryBool* DevSwitch(const char* name) {
  // Called for its effect, ahead of the lookup in the configuration; the result is not needed.
  // Find can come back with null, which the cast keeps, so callers test for it.
  GetUIResources();
  return static_cast<ConfigEntryBool*>(static_cast<ConfigImpl*>(GetDevConfig())->Find(name, "Interface"));
}

TEST_F(UIWidgetsTest, TheDeveloperSwitchesTurnTheirWidgetsPaintingOff) {
  struct Case {
    const char* name;
    UIWidget* (*make)();
  };
  // The lambdas capture nothing, which lets them convert to the plain function pointer in Case.
  // Each has to give a widget that is clearly visible on black while its switch is on.
  const Case cases[] = {
      {"Boxes", [] { return CreateUIBox(1)->SetColor(V3(1, 1, 1)); }},
      {"Icons", [] { return CreateUIBullet(100); }},
      {"Labels", [] { return CreateUILabel("Wide label", 2, false); }},
      {"Panels", [] { return CreateUIPanel()->SetColor(V3(1, 1, 1)); }},
  };
  for (const Case& c : cases) {
    ConfigEntryBool* entry = DevSwitch(c.name);
    ASSERT_NE(entry, nullptr) << c.name;
    EXPECT_TRUE(entry->value) << c.name;
    // On comes first to show that the widget does light its rectangle; without that, the zero
    // expected for off would prove nothing.
    for (bool on : {true, false}) {
      entry->value = on;
      // The target keeps its pixels between scenes, so what the pass before painted is wiped
      // before the count.
      TheRenderer().Clear(Vex::V4(0, 0, 0, 1));
      Scene scene;
      scene.Add(c.make()->Resize(V2(100, 100), false)->SetVisible(true, true), V2(200, 200));
      scene.Frames(2);
      const int lit = CountOther(V2(200, 200), V2(300, 300), kBlack, 8);
      if (on)
        EXPECT_GT(lit, 100) << c.name;
      else
        EXPECT_EQ(lit, 0) << c.name;
    }
    // The entry is shared by the whole program. Left off, it would blank such widgets in later
    // tests. The checks in the loop use EXPECT, which does not return early, so this line is
    // reached.
    entry->value = true;
  }
}

// The user's "Panel Opacity" (0 to 1, in "Interface") scales a panel's
// opacity: a white panel over black is half as bright at 0.5 as at 1.
TEST_F(UIWidgetsTest, APanelIsDrawnAtThePanelOpacity) {
  GetUIResources();
  ConfigEntryFloat* entry =
      static_cast<ConfigEntryFloat*>(static_cast<ConfigImpl*>(GetConfig())->Find("Panel Opacity", "Interface"));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->minimum, 0);
  EXPECT_EQ(entry->maximum, 1);
  // Remembered so that the user's value can be put back before the final ASSERT, which leaves the
  // test when it fails.
  const float kept = entry->value;
  int seen[2];
  const float opacities[2] = {1, 0.5f};
  for (int i = 0; i < 2; ++i) {
    entry->value = opacities[i];
    Scene scene;
    scene.Add(CreateUIPanel()->SetColor(V3(1, 1, 1))->Resize(V2(100, 100), false)->SetVisible(true, true),
              V2(300, 300));
    scene.Frames(2);
    // The earlier frames have already painted the panel. Blended once more at half opacity, white
    // over its own half would give 0.75 instead of 0.5, so the target is cleared and one frame is
    // measured.
    TheRenderer().Clear(Vex::V4(0, 0, 0, 1));
    scene.Frame();
    seen[i] = At(350, 350).g;
  }
  entry->value = kept;
  // Guards the ratio below, which a panel that draws nothing would satisfy with 0 and 0.
  ASSERT_GT(seen[0], 100);
  EXPECT_NEAR(seen[1], seen[0] * 0.5f, 2) << seen[0] << " " << seen[1];
}

// What the renderer and the bound stack are while the frame's scene draws.
struct Renders {
  // The fields start at the opposite of what is expected, or at a value that is not expected, so
  // that a query which stored nothing would fail the test.
  UIState* state = nullptr;
  int calls = 0;
  bool depthTest = false, blend = true, cull = false;
  GLboolean depthWrites = GL_FALSE;
  GLint cullFace = 0;
  float depth = -1; // in the frame's middle
  V2 boundMin, boundMax;
  void Render() {
    ++calls;
    depthTest = glIsEnabled(GL_DEPTH_TEST);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    cull = glIsEnabled(GL_CULL_FACE);
    glGetIntegerv(GL_CULL_FACE_MODE, &cullFace);
    blend = glIsEnabled(GL_BLEND);
    // Window point (50, 40), given y down, lies inside the part of the frame that its holder
    // leaves visible.
    glReadPixels(50, kWindowHeight - 1 - 40, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    // Read while the scene is drawing, because the entries pushed for the frame are gone again
    // afterwards. Top needs a stack that is not empty.
    boundMin = state->boundMin.Top();
    boundMax = state->boundMax.Top();
  }
};

// The frame sits at (30, 20) in a clipping holder of 60 x 50 at (10, 10),
// beyond the holder's corner: its scene is clipped to the holder too. Around
// the scene the renderer is set for 3-D drawing, then put back for the
// interface.
TEST_F(UIWidgetsTest, ARenderFrameCallsRenderOnlyForAPositiveExtentAndPutsTheStateBack) {
  struct Case {
    V2 size;
    int calls;
  };
  // The second and third sizes are empty in one direction each, so a check of the width alone or
  // the height alone would not pass.
  const Case cases[] = {{V2(100, 80), 1}, {V2(0, 80), 0}, {V2(100, 0), 0}};
  for (const Case& c : cases) {
    Scene scene;
    Renders renders;
    renders.state = &scene.state;
    UIWidget* frame = CreateUIRenderFrame(Generic<void>(&renders, &Renders::Render));
    UIWidget* holder = CreateUIGroupZ()->SetClips(true)->SetLayout(UILayoutFree);
    holder->SetGreed(V2(0, 0))->Resize(V2(60, 50), true);
    // The holder ends at (70, 60) in the window. The frame runs from (10 + 30, 10 + 20) = (40, 30)
    // to (140, 110), so their common part is (40, 30) to (70, 60), the bounds expected in Render.
    holder->Add(frame->Resize(c.size, true)->SetGreed(V2(0, 0))->SetVisible(true, true), V2(30, 20));
    scene.Add(holder->SetVisible(true, true), V2(10, 10));
    Vex::Viewport* active = Vex::GetViewport();
    // The depth buffer is filled with 0.5 and the clear value is then set back to 1. Reading 1 in
    // Render therefore shows that the frame cleared the depth itself.
    glClearDepth(0.5);
    glClear(GL_DEPTH_BUFFER_BIT);
    glClearDepth(1);
    // Culling and depth testing are off when the frame begins, so finding them on in Render shows
    // that they were switched on for the scene.
    TheRenderer().SetCullMode(Vex::CullMode::None)->SetZBuffer(false, false);
    scene.Frame();
    EXPECT_EQ(renders.calls, c.calls) << c.size;
    EXPECT_EQ(Vex::GetViewport(), active);
    // One entry is left, so what was pushed on the bound stack while drawing was popped again.
    EXPECT_EQ(scene.state.boundMin.Size(), 1u);
    if (renders.calls) {
      EXPECT_TRUE(renders.depthTest);
      EXPECT_EQ(renders.depthWrites, GL_TRUE);
      EXPECT_EQ(renders.depth, 1.0f); // cleared
      EXPECT_TRUE(renders.cull);
      EXPECT_EQ(renders.cullFace, GL_BACK);
      EXPECT_FALSE(renders.blend);
      EXPECT_EQ(renders.boundMin, V2(40, 30));
      EXPECT_EQ(renders.boundMax, V2(70, 60)); // the holder's edge, not the frame's
    }
    GLboolean depthWrites = GL_FALSE;
    GLint cullFace = 0, source = 0, destination = 0;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    glGetIntegerv(GL_CULL_FACE_MODE, &cullFace);
    glGetIntegerv(GL_BLEND_SRC_RGB, &source);
    glGetIntegerv(GL_BLEND_DST_RGB, &destination);
    // These checks run for the empty sizes too: the interface's state must be in place whether or
    // not the scene was drawn. The interface culls front faces, the scene back faces.
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST)) << c.size;
    EXPECT_EQ(depthWrites, GL_TRUE) << c.size;
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE)) << c.size;
    EXPECT_EQ(cullFace, GL_FRONT) << c.size;
    EXPECT_TRUE(glIsEnabled(GL_BLEND)) << c.size;
    EXPECT_EQ(source, GL_SRC_ALPHA) << c.size;
    EXPECT_EQ(destination, GL_ONE_MINUS_SRC_ALPHA) << c.size;
  }
  // Leaves the depth test and culling off and depth writes on for what is drawn next.
  TheRenderer().SetZBuffer(false, true)->SetCullMode(Vex::CullMode::None);
}

struct Clicks {
  int count = 0;
  void Click(UIMouseEvent) { ++count; }
};

TEST_F(UIWidgetsTest, ADropDownShowsItsItemsAndThoseAddedLater) {
  Scene scene;
  // The drop-down brings its own header as child 0, so items added from outside come after it.
  UIWidget* drop = CreateUIDropDown("Options");
  UIWidget* early = CreateUIWidget()->Resize(V2(100, 20), false);
  drop->Add(early);
  scene.Add(drop, V2(0, 0));
  scene.Frames(30);
  EXPECT_FALSE(early->IsVisible());
  UIWidget* header = drop->GetChild(0);
  EXPECT_TRUE(header->IsVisible());
  scene.MoveMouse(20, 10);
  scene.Click();
  EXPECT_TRUE(header->IsToggled());
  EXPECT_TRUE(early->IsVisible());
  UIWidget* late = CreateUIWidget()->Resize(V2(100, 20), false);
  drop->Add(late);
  EXPECT_TRUE(late->IsVisible());
  // The item was added while the list was open and no frame has run since, so it has to take the
  // open state over during Add, without fading in.
  EXPECT_EQ(late->base->opacity, 1); // at once
  // The mouse is still over the header, so this second click closes the list, for the early and
  // the late item alike.
  scene.Click();
  EXPECT_FALSE(early->IsVisible());
  EXPECT_FALSE(late->IsVisible());
  // The counterpart of the late item: added to a closed list, it must not show up.
  UIWidget* hidden = CreateUIWidget();
  drop->Add(hidden);
  EXPECT_FALSE(hidden->IsVisible());
}

TEST_F(UIWidgetsTest, ButtonsClosersAndBindingsActOnTheirTargets) {
  Scene scene;
  Clicks clicks;
  UIWidget* button = CreateUIButton("Press", Generic<void, UIMouseEvent>(&clicks, &Clicks::Click));
  scene.Add(button, V2(0, 0));
  UIWidget* box = CreateUIGroupZ()->Resize(V2(100, 100), false);
  UIWidget* closer = CreateUICloseButton();
  box->Add(closer);
  scene.Add(box, V2(300, 0));
  bool flag = false;
  UIWidget* toggle = CreateUIButton("Flag");
  // The button is tied to the variable by address and works both ways: a click writes the flag,
  // and a change of the flag shows on the button one frame later.
  CreateUIToggleBinding(toggle, &flag);
  scene.Add(toggle, V2(0, 300));
  UIWidget* shown = CreateUIWidget()->SetVisible(true, true);
  UIWidget* shower = CreateUIButton("Show");
  // The same call with a widget in place of the bool ties the button to that widget's visibility.
  CreateUIToggleBinding(shower, shown);
  EXPECT_LT(shown->base->opacity, 0.01f); // hidden at once
  scene.Add(shown, V2(600, 600));
  scene.Add(shower, V2(0, 500));
  EXPECT_FALSE(shown->IsVisible());
  scene.Frames(3);

  scene.MoveMouse(10, 10);
  scene.Click();
  EXPECT_EQ(clicks.count, 1);
  scene.MoveMouse(300 + closer->GetPosition().x + 100 - 5, box->parent->GetOffset(closer).y + 5);
  scene.Click();
  // The box is read after its removal was requested: deleted is a mark, and the object still
  // exists at the end of the click's frame.
  EXPECT_TRUE(box->deleted);
  scene.MoveMouse(10, 310);
  scene.Click();
  EXPECT_TRUE(flag);
  flag = false; // changed elsewhere: the button follows
  scene.Frame();
  EXPECT_FALSE(toggle->IsToggled());
  scene.MoveMouse(10, 510);
  scene.Click();
  EXPECT_TRUE(shown->IsVisible());
}

// Each "X" is justified to the right of a holder; a click deletes or hides its own
// target or, without one, the holder, and leaves the other widget alone.
TEST_F(UIWidgetsTest, CloseAndHideButtonsActOnTheirTargetOrOnTheirParent) {
  // The factories that take no target ignore the argument, so one signature serves the four cases.
  struct Case {
    const char* name;
    UIWidget* (*make)(UIWidget* target);
    bool onParent, deletes;
  };
  const Case cases[] = {
      {"close button of a target", [](UIWidget* t) { return CreateUICloseButton(t); }, false, true},
      {"close button", [](UIWidget*) { return CreateUICloseButton(); }, true, true},
      {"hide button of a target", [](UIWidget* t) { return CreateUIHideButton(t); }, false, false},
      {"hide button", [](UIWidget*) { return CreateUIHideButton(); }, true, false},
  };
  for (const Case& c : cases) {
    Scene scene;
    UIWidget* target = Placed(CreateUIWidget(), V2(50, 50));
    UIWidget* holder = Placed(CreateUIGroupZ(), V2(200, 40));
    UIWidget* button = c.make(target);
    holder->Add(button);
    scene.Add(holder, V2(0, 0));
    // The target lies well away from the holder's 200 x 40, so a click on the button cannot reach
    // it directly.
    scene.Add(target, V2(300, 300));
    scene.Frames(3);
    EXPECT_EQ(static_cast<UILabelImpl*>(button)->text, "X") << c.name;
    EXPECT_EQ(button->base->justify, V2(1, 0.5f)) << c.name; // Justify(2, 1)
    // The centre is worked out after the layout frames and before the click; by then the button
    // has moved to the right side of its holder.
    const V2 at = ScreenOrigin(button) + button->GetSize() * 0.5f;
    scene.MoveMouse(at.x, at.y);
    scene.Click();
    UIWidget* acted = c.onParent ? holder : target;
    UIWidget* other = c.onParent ? target : holder;
    // A hide button must leave the mark unset, and its widget then has to be invisible. For a
    // deleted widget the mark is what is checked, not its visibility.
    EXPECT_EQ(acted->deleted, c.deletes) << c.name;
    if (!c.deletes) {
      EXPECT_FALSE(acted->IsVisible()) << c.name;
    }
    EXPECT_FALSE(other->deleted) << c.name;
    EXPECT_TRUE(other->IsVisible()) << c.name;
  }
}

// The dock's button shows ">>" over its own label and flips the docked panel,
// hidden at first, beside it.
TEST_F(UIWidgetsTest, AToggleDockShowsAndHidesItsPanel) {
  Scene scene;
  UIWidget* docked = Placed(CreateUIWidget(), V2(80, 60));
  UIWidget* button = CreateUIToggleDock("Tools", docked, V2(7, 3), UIDockRightTop);
  EXPECT_FALSE(docked->IsVisible()); // at once
  scene.Add(button->SetGreed(V2(0, 0))->Resize(V2(150, 40), false), V2(0, 0));
  scene.Frames(3);
  // The stack layout puts the arrows over the button's own label, not next to it.
  EXPECT_EQ(button->parent->layout, UILayoutStack);
  ASSERT_EQ(button->GetChildren(), 2u);
  UILabelImpl* arrows = static_cast<UILabelImpl*>(button->GetChild(1));
  EXPECT_EQ(arrows->text, ">>");
  EXPECT_EQ(arrows->base->justify, V2(1, 0.5f));
  // The dock is optional and its entries are indexed below, so both are asserted before they are
  // used.
  ASSERT_TRUE(button->dock);
  ASSERT_EQ(button->dock->entries.size(), 1u);
  EXPECT_EQ(button->dock->entries[0].widget, docked);
  EXPECT_EQ(button->dock->entries[0].location, static_cast<int>(UIDockRightTop));
  EXPECT_EQ(button->dock->padding, V2(7, 3));
  scene.MoveMouse(20, 20);
  // Two clicks on the same spot: the first opens the panel, the second closes it again, with the
  // button's toggle state in step.
  for (bool shown : {true, false}) {
    scene.Click();
    EXPECT_EQ(button->IsToggled(), shown);
    EXPECT_EQ(docked->IsVisible(), shown);
  }
}

TEST_F(UIWidgetsTest, AnOpacityBinderFollowsItsSource) {
  Scene scene;
  UIWidget* source = CreateUIWidget()->SetVisible(true, true);
  UIWidget* target = CreateUIWidget();
  UIWidget* inverse = CreateUIWidget();
  CreateUIOpacityBinder(source, target, false);
  CreateUIOpacityBinder(source, inverse, true);
  scene.Add(source);
  scene.Add(target);
  scene.Add(inverse);
  source->SetOpacity(0.25f, true);
  // No frame runs between setting the source and these checks, so the binders have to be right
  // when they are asked. The inverse gives 1 - 0.25 = 0.75.
  EXPECT_FLOAT_EQ(target->base->opacityMult(), 0.25f);
  EXPECT_FLOAT_EQ(inverse->base->opacityMult(), 0.75f);
}

// The binders work on the caller's pointers, which they can replace later. The pointers are
// declared first and so are destroyed after the binders.
TEST_F(UIWidgetsTest, BindersShowNoBindingForAnEmptyBinding) {
  Vex::AutoPtr<Vex::Axis> axis;
  Vex::AutoPtr<Vex::Button> button;
  Vex::AutoPtr<UIWidget> axisBinder(CreateUIAxisBinder(axis));
  Vex::AutoPtr<UIWidget> buttonBinder(CreateUIButtonBinder(button));
  // The axis binder keeps its name in a panel, one level deeper than the button binder does.
  UILabelImpl* axisLabel = static_cast<UILabelImpl*>(axisBinder->GetChild(0)->GetChild(0));
  UILabelImpl* buttonLabel = static_cast<UILabelImpl*>(buttonBinder->GetChild(0));
  EXPECT_EQ(axisLabel->text, "No Binding");
  EXPECT_EQ(buttonLabel->text, "No Binding");
  EXPECT_EQ(axisBinder->GetChildren(), 3u); // the name and two sliders
}

// A drawing widget painted with an empty generic (value, colour, direction,
// icon, render) stops at the empty owning pointer.
TEST(UIWidgetsInvariants, ADrawingWidgetWithAnEmptyGenericStopsWhenItPaints) {
  // This test has no fixture, so it looks for a display by itself and skips when there is none.
  if (!HasDisplay()) GTEST_SKIP() << "no display";
  const char* const file = "src/engine/Vex/AutoPtr";
  const char* const statement = "!\"Attempt to access null autopointer\"";
  const InvariantCase cases[] = {
      {"widget-empty-generic arrow", file, "61", statement},
      {"widget-empty-generic bar", file, "61", statement},
      {"widget-empty-generic colour-puck", file, "61", statement},
      {"widget-empty-generic icon", file, "61", statement},
      {"widget-empty-generic render-frame", file, "61", statement},
  };
  ExpectGraphicsInvariantReports(cases);
}

// A click on the name starts a capture; the first axis moved replaces the
// binding and ends it. The two sliders start at 1 of 0.1 to 1.9 and at 0.
TEST_F(UIWidgetsTest, AnAxisBinderCapturesTheAxisMovedAfterAClick) {
  Scene scene;
  // The binding starts on a joystick axis, so a name that comes from the mouse can only be the
  // result of a capture.
  Vex::AutoPtr<Vex::Axis> binding(Vex::Axis::Create(0, Vex::JoystickAxis::X));
  const std::string before = binding->GetName();
  UIWidget* binder = CreateUIAxisBinder(binding)->SetGreed(V2(0, 0));
  scene.Add(binder->SetVisible(true, true), V2(0, 0));
  scene.MoveMouse(10, 10);
  scene.Frames(3);
  UIWidget* panel = binder->GetChild(0);
  UILabelImpl* label = static_cast<UILabelImpl*>(panel->GetChild(0));
  EXPECT_EQ(label->text, before);
  UIWidget* scale = binder->GetChild(1);
  UIWidget* deadZone = binder->GetChild(2);
  // The slider must have been laid out; with a width of 0 the halfway check below would compare
  // with 0.
  ASSERT_GT(scale->GetSize().x, 20);
  // (1 - 0.1) / (1.9 - 0.1) = 0.5, so the puck's centre, 5 pixels past its offset, is half way.
  // The dead zone's 0 puts its centre at the very start.
  EXPECT_FLOAT_EQ(PuckOffset(scale).x + 5, scale->GetSize().x * 0.5f);
  EXPECT_FLOAT_EQ(PuckOffset(deadZone).x + 5, 0);
  scene.MoveMouse(14, 10); // not capturing yet
  scene.Frame();
  EXPECT_EQ(binding->GetName(), before);
  scene.Click();
  EXPECT_TRUE(panel->IsToggled());
  EXPECT_EQ(binding->GetName(), before); // the mouse has not moved since
  // From (14, 10) to (14, 20) y alone changes, so the captured axis must be the mouse's y.
  scene.MoveMouse(14, 20);
  scene.Frame();
  const std::string moved = Vex::Axis::CreateMouseY()->GetName();
  EXPECT_EQ(binding->GetName(), moved);
  EXPECT_FALSE(panel->IsToggled());
  // The label takes the new name when its text is next read, so one more frame runs before it is
  // checked.
  scene.Frame();
  EXPECT_EQ(label->text, moved);
  scene.MoveMouse(30, 20); // no longer capturing
  scene.Frame();
  EXPECT_EQ(binding->GetName(), moved);
}

// A click starts a capture; the capture stays open 0.1 s after an input is
// captured, so the last of inputs arriving together wins; then it closes.
TEST_F(UIWidgetsTest, AButtonBinderCapturesTheLastInputWithinATenthOfASecond) {
  // The clock stands still unless it is advanced by hand, so the tenth of a second is tested
  // exactly, however long the frames really take.
  ManualTime time;
  Scene scene;
  Vex::AutoPtr<Vex::Button> binding;
  UIWidget* binder = CreateUIButtonBinder(binding);
  scene.Add(binder->SetVisible(true, true), V2(0, 0));
  scene.Frames(3);
  time.Advance(1); // long after the binder was made
  scene.MoveMouse(10, 10);
  scene.Click();
  EXPECT_TRUE(binder->IsToggled());
  scene.Frame(0, {Vex::Key::A});
  // The binding was empty before the capture, so this asserts that it now holds a button before
  // the name is read.
  ASSERT_TRUE(binding);
  EXPECT_EQ(binding->GetName(), Vex::Button::Create(Vex::Key::A, false, false, false)->GetName());
  // A is captured at 1 s and B at 1.05 s, within the tenth, so B replaces A.
  time.Advance(0.05);
  scene.Frame(0, {Vex::Key::B}); // still capturing
  EXPECT_TRUE(binder->IsToggled());
  const std::string b = Vex::Button::Create(Vex::Key::B, false, false, false)->GetName();
  EXPECT_EQ(binding->GetName(), b);
  // Now 0.25 s after A and 0.2 s after B: whichever of them the tenth is counted from, it has
  // passed.
  time.Advance(0.2);
  scene.Frame();
  EXPECT_FALSE(binder->IsToggled());
  scene.Frame(0, {Vex::Key::C}); // no longer capturing
  EXPECT_EQ(binding->GetName(), b);
  EXPECT_EQ(static_cast<UILabelImpl*>(binder->GetChild(0))->text, b);
}

// A panel with a label, a slider and a button over grey, checked region by
// region: the shadow darkens around the panel, the panel is dark, the text
// and the track are lit, and the window elsewhere is untouched.
TEST_F(UIWidgetsTest, AComposedPanelPaintsEachOfItsParts) {
  Scene scene;
  TheRenderer().Clear(Vex::V4(0.5f, 0.5f, 0.5f, 1));
  float volume = 1;
  UIWidget* panel = CreateUIPanel()->SetLayout(UILayoutVertical)->SetVisible(true, true);
  panel->Add(CreateUILabel("Volume", 1, true)->SetVisible(true, true));
  panel->Add(CreateUISlider(0, 1, &volume)->Resize(V2(300, 20), false)->SetVisible(true, true));
  panel->Add(CreateUIButton("OK")->SetVisible(true, true));
  scene.Add(panel, V2(300, 200));
  scene.Frames(3);
  // The panel and its shadow are blended, so the earlier frames would darken the surroundings
  // further. The measured frame starts from plain grey again.
  TheRenderer().Clear(Vex::V4(0.5f, 0.5f, 0.5f, 1));
  scene.Frame();
  const V2 min = panel->GetPosition() + V2(300, 200), size = panel->GetSize();
  // The slider alone is 300 wide; a panel no wider would leave no margin for the probe beside the
  // content.
  ASSERT_GT(size.x, 300);
  const Rgba grey = {128, 128, 128, 255};
  EXPECT_TRUE(Near(At(min.x - 200, min.y), grey, 1)) << At(min.x - 200, min.y); // beyond the shadow
  EXPECT_LT(At(min.x - 5, min.y + size.y * 0.5f).r, 120);                      // the shadow
  const Rgba inside = At(min.x + size.x - 5, min.y + size.y * 0.5f);           // right of the content
  EXPECT_LT(inside.r, 60) << inside;
  UIWidget* label = panel->GetChild(0);
  const V2 labelMin = min + panel->parent->GetOffset(label);
  // Counts pixels that differ from the panel's own colour by more than 30, which the glyphs do and
  // small variations of the panel do not.
  EXPECT_GT(CountOther(labelMin, labelMin + label->GetSize(), inside, 30), 20); // the text
  UIWidget* slider = panel->GetChild(1);
  const V2 trackMin = min + panel->parent->GetOffset(slider);
  // 100 pixels along the track and at half its height of 20. The volume is at its maximum, so the
  // track is filled at this point.
  const Rgba track = At(trackMin.x + 100, trackMin.y + 10);
  EXPECT_GT(track.r + track.g + track.b, inside.r + inside.g + inside.b + 30) << track;
}

TEST_F(UIWidgetsTest, IconWidgetsDrawTheirIconAndANullIconDrawsNothing) {
  Scene scene;
  Vex::Icon* none = nullptr;
  UIWidget* bullet = CreateUIBullet(64)->SetVisible(true, true);
  // The generic itself is valid and yields a null icon. That is a different case from an empty
  // generic, which stops the program when the widget paints.
  UIWidget* empty = CreateUIIcon(Generic<Vex::Icon*>(&none), 0.0f, 0)->Resize(V2(64, 64), false)->SetVisible(true, true);
  scene.Add(bullet, V2(100, 100));
  scene.Add(empty, V2(300, 100));
  scene.Frames(2);
  EXPECT_EQ(bullet->GetSize(), V2(64, 64));
  EXPECT_GT(At(132, 132).r, 200) << At(132, 132);
  EXPECT_GT(CountOther(V2(100, 100), V2(164, 164), kBlack, 8), 200);
  // With tolerance 0 a single changed channel step would count, so not even a faint pixel gets
  // through.
  EXPECT_EQ(CountOther(V2(300, 100), V2(364, 164), kBlack, 0), 0);
}

TEST_F(UIWidgetsTest, AnImageKeepsItsAspect) {
  std::vector<unsigned char> pixels(40 * 20 * 4, 255);
  Vex::AutoPtr<Vex::Texture> texture(new Vex::Texture());
  texture->Create(40, 20, Vex::EasyGL::TextureFormat::RGBA8, Vex::EasyGL::PixelFormat::RGBA,
                  Vex::EasyGL::DataFormat::UnsignedByte, pixels.data());
  Vex::AutoPtr<UIWidget> image(CreateUIImage(texture));
  struct Case {
    V2 size, drawn;
  };
  // The texture is twice as wide as high, and the smaller of the two scales wins: for 100 x 100
  // they are 2.5 and 5, giving 100 x 50; for 100 x 20 they are 2.5 and 1, giving 40 x 20. A width
  // of 0 gives nothing.
  const Case cases[] = {{V2(100, 100), V2(100, 50)}, {V2(100, 20), V2(40, 20)}, {V2(0, 10), V2(0, 0)}};
  for (const Case& c : cases) EXPECT_EQ(image->drawable->handler->GetSize(c.size), c.drawn) << c.size;
}

// Every drawing widget lights its own rectangle over grey and leaves the
// window around it alone.
TEST_F(UIWidgetsTest, EachDrawingWidgetPaintsWithinItsRectangle) {
  // Static, so that lambdas without captures can refer to them and the addresses handed to the
  // widgets stay valid.
  static float half = 0.5f;
  static V3 rgb(0.9f, 0.2f, 0.1f), hsl(0.3f, 1, 0.5f);
  struct Case {
    const char* name;
    UIWidget* (*make)();
    V2 lit; // a point the widget lights, relative to its corner (it is 100 x 100)
  };
  const Case cases[] = {
      {"arrow", [] { return CreateUIArrow(V2(1, 0)); }, V2(60, 50)},
      {"bar", [] { return CreateUIBar(Generic<float>(&half), 0); }, V2(25, 50)},
      {"box", [] { return CreateUIBox(1)->SetColor(V3(1, 1, 1)); }, V2(50, 50)},
      {"colour puck", [] { return CreateUIColorPuck(Generic<V3>(&rgb)); }, V2(50, 50)},
      {"colour wheel", [] { return CreateUIColorWheel(Generic<V3>(&hsl)); }, V2(21, 50)},
      {"divider", [] { return CreateUIDivider()->SetGreed(V2(0, 0)); }, V2(50, 50)},
      {"gauge", [] { return CreateUIGauge(Generic<float>(&half), 0.4f, 0.1f); }, V2(70, 50)}, // radius in half sizes
      {"outline", [] { return CreateUIOutline(); }, V2(50, 0)},
      {"target box", [] { return CreateUITargetBox(); }, V2(1, 1)},
      {"puck", [] { return CreateUIPuck(); }, V2(50, 50)},
      {"panel", [] { return CreateUIPanel()->SetColor(V3(1, 1, 1)); }, V2(50, 50)},
  };
  const Rgba grey = {128, 128, 128, 255};
  for (const Case& c : cases) {
    TheRenderer().Clear(Vex::V4(0.5f, 0.5f, 0.5f, 1));
    Scene scene;
    UIWidget* w = c.make()->Resize(V2(100, 100), false)->SetVisible(true, true);
    scene.Add(w, V2(300, 300));
    scene.Frames(2);
    // The first frames settle the layout and already paint, so the target is made grey again to
    // see a single painting.
    TheRenderer().Clear(Vex::V4(0.5f, 0.5f, 0.5f, 1));
    scene.Frame();
    EXPECT_FALSE(Near(At(300 + c.lit.x, 300 + c.lit.y), grey, 8)) << c.name << " " << At(300 + c.lit.x, 300 + c.lit.y);
    // Beyond the panel's shadow nothing changes.
    EXPECT_EQ(CountOther(V2(100, 100), V2(230, 500), grey, 1), 0) << c.name;
    // The widget covers x from 300 to 400. The strips checked stop 70 pixels before it and begin
    // 70 after it, which leaves that margin to a shadow.
    EXPECT_EQ(CountOther(V2(470, 100), V2(600, 500), grey, 1), 0) << c.name;
  }
}

// Over two backgrounds a quarter apart, an additive widget's pixels stay a
// quarter apart (background + source); an alpha-blended one's come closer
// wherever it covers. Afterwards the renderer blends by alpha again.
TEST_F(UIWidgetsTest, BarsDividersGaugesAndPucksAddTheirLight) {
  static float half = 0.5f;
  struct Case {
    const char* name;
    UIWidget* (*make)();
    V2 lit; // relative to the corner of its 100 x 100
    bool additive;
  };
  const Case cases[] = {
      {"bar", [] { return CreateUIBar(Generic<float>(&half), 0); }, V2(25, 50), true},
      {"divider", [] { return CreateUIDivider()->SetGreed(V2(0, 0)); }, V2(50, 50), true},
      {"gauge", [] { return CreateUIGauge(Generic<float>(&half), 0.4f, 0.1f)->SetColor(V3(0.2f, 0.2f, 0.2f)); },
       V2(70, 50), true},
      {"puck", [] { return CreateUIPuck(); }, V2(80, 50), true}, // dimmer towards its edge
      {"box", [] { return CreateUIBox(1); }, V2(50, 50), false},
      {"outline", [] { return CreateUIOutline(); }, V2(50, 0), false},
  };
  for (const Case& c : cases) {
    Rgba seen[2];
    for (int i = 0; i < 2; ++i) {
      // The two backgrounds are 0 and 0.25, which is 64 of 255. Adding light keeps this distance;
      // blending by alpha scales it by 1 - alpha.
      const float background = 0.25f * static_cast<float>(i);
      Scene scene;
      scene.Add(c.make()->Resize(V2(100, 100), false)->SetVisible(true, true), V2(300, 300));
      scene.Frames(2);
      TheRenderer().Clear(Vex::V4(background, background, background, 1));
      scene.Frame();
      seen[i] = At(300 + c.lit.x, 300 + c.lit.y);
      // Read after the frame: an additive widget has to set the alpha blending back, or the
      // widgets drawn after it would add their light too.
      GLint source = 0, destination = 0;
      glGetIntegerv(GL_BLEND_SRC_RGB, &source);
      glGetIntegerv(GL_BLEND_DST_RGB, &destination);
      EXPECT_TRUE(glIsEnabled(GL_BLEND)) << c.name;
      EXPECT_EQ(source, GL_SRC_ALPHA) << c.name;
      EXPECT_EQ(destination, GL_ONE_MINUS_SRC_ALPHA) << c.name;
    }
    // A pixel that nothing was drawn on would also differ by 64 and pass as additive, so some
    // light is required over black first.
    ASSERT_GT(seen[0].r + seen[0].g + seen[0].b, 24) << c.name << " " << seen[0];
    // The channel furthest from white, which adding cannot saturate.
    const int channel = seen[1].r <= seen[1].g && seen[1].r <= seen[1].b ? 0 : seen[1].g <= seen[1].b ? 1 : 2;
    const int over[2] = {channel == 0 ? seen[0].r : channel == 1 ? seen[0].g : seen[0].b,
                         channel == 0 ? seen[1].r : channel == 1 ? seen[1].g : seen[1].b};
    // At 255 the sum is cut off and the distance would shrink, which would look like alpha
    // blending.
    ASSERT_LT(over[1], 250) << c.name << " " << seen[1];
    if (c.additive)
      EXPECT_NEAR(over[1] - over[0], 64, 2) << c.name << " " << seen[0] << " " << seen[1];
    else
      EXPECT_LT(over[1] - over[0], 60) << c.name << " " << seen[0] << " " << seen[1];
  }
}

// The image is its texture plus the widget's colour, at the aspect kept.
TEST_F(UIWidgetsTest, AnImageDrawsItsTexturePlusItsColour) {
  std::vector<unsigned char> pixels(40 * 20 * 4, 100);
  // Sets each fourth byte, the alpha, to opaque; the colour channels stay at 100.
  for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
  Vex::AutoPtr<Vex::Texture> texture(new Vex::Texture());
  texture->Create(40, 20, Vex::EasyGL::TextureFormat::RGBA8, Vex::EasyGL::PixelFormat::RGBA,
                  Vex::EasyGL::DataFormat::UnsignedByte, pixels.data());
  Scene scene;
  UIWidget* image = CreateUIImage(texture)->SetColor(V3(0, 0, 0.5f))->Resize(V2(100, 100), false);
  scene.Add(image->SetGreed(V2(0, 0))->SetVisible(true, true), V2(300, 300));
  scene.Frames(2);
  TheRenderer().Clear(Vex::V4(0, 0, 0, 1));
  scene.Frame();
  const Rgba middle = At(350, 325);
  // Blue is 100 + 0.5 * 255 = 227.5, while red and green get nothing added. The point is the
  // middle of the 100 x 50 drawn at the top of the widget.
  EXPECT_TRUE(Near(middle, Rgba{100, 100, 228, 255}, 4)) << middle;
  EXPECT_TRUE(Near(At(350, 375), kBlack, 0)) << At(350, 375); // below the drawn 100 x 50
}

// A shadowed label has black pixels beside its text; one without has none.
TEST_F(UIWidgetsTest, ALabelsShadowIsBlack) {
  // The label without a shadow is the control: over grey, light text by itself gives no pixel this
  // dark.
  for (bool shadow : {false, true}) {
    TheRenderer().Clear(Vex::V4(0.5f, 0.5f, 0.5f, 1));
    Scene scene;
    UIWidget* label = CreateUILabel("Shadowed text", 2, shadow)->SetVisible(true, true);
    scene.Add(label, V2(100, 100));
    scene.Frames(2);
    TheRenderer().Clear(Vex::V4(0.5f, 0.5f, 0.5f, 1));
    scene.Frame();
    int dark = 0;
    // The area starts 5 pixels before the label's corner, so that shadow spilling over the edge is
    // counted as well.
    for (int y = 95; y < 160; ++y)
      for (int x = 95; x < 400; ++x) {
        const Rgba p = At(x, y);
        dark += p.r < 40 && p.g < 40 && p.b < 40;
      }
    if (shadow)
      EXPECT_GT(dark, 50);
    else
      EXPECT_EQ(dark, 0);
  }
}

} // namespace
