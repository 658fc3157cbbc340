// vex-demo run as a child, as a player or a script runs it: with a private
// HOME (its config.bin and logs), in a folder holding the engine's
// resources.bin, on the display of the graphical tests. Its screenshot mode
// pictures each scene; real clicks (xdotool) drive the settings window and
// the profiler, and the demo's own Quit button ends it through the normal
// shutdown.

#include "GraphicsSupport.h"
#include "RealInput.h"
#include "ScreenPixels.h"

#include "support/KillableChild.h"
#include "support/TempDir.h"

#include <DemoLayout.h>

#include <UI/ConfigImpl.h>

#include <SFML/Graphics/Image.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace VexTest;

namespace {

// Where the settings window puts what the tests click, measured on its
// pictures at the demo's default size (the window takes the width of the
// page shown): the "Controls" tab while the first page (Graphics) is shown,
// and on the Controls page the "Look Sensitivity" slider's track (0.5 to 3).
const int kControlsTabX = 632, kControlsTabY = 127;
const int kSensitivityTrackLeft = 390, kSensitivityTrackRight = 750, kSensitivityY = 324;
// The window's close button "X" on the Controls page.
const int kSettingsCloseX = 241, kSettingsCloseY = 167;

std::vector<std::string> DemoCommand(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {VEX_DEMO_PROGRAM};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return argv;
}

ChildResult RunDemo(const std::vector<std::string>& arguments, const SandboxHome& home) {
  return RunChild(DemoCommand(arguments), DisplayOptions(home));
}

std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  return text;
}

// A picture the demo took, as 0xRRGGBB per pixel.
struct Picture {
  sf::Image image;
  bool Load(const std::string& path) { return image.loadFromFile(path); }
  int Width() const { return static_cast<int>(image.getSize().x); }
  int Height() const { return static_cast<int>(image.getSize().y); }
  unsigned long At(int x, int y) const {
    const sf::Color c = image.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y));
    return (static_cast<unsigned long>(c.r) << 16) | (static_cast<unsigned long>(c.g) << 8) | c.b;
  }
  // The distinct colours of a rectangle.
  std::size_t Colours(int left, int top, int right, int bottom) const {
    std::set<unsigned long> seen;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) seen.insert(At(x, y));
    return seen.size();
  }
  // Pixels of a rectangle whose every channel is above the level.
  int Bright(int left, int top, int right, int bottom, int level) const {
    int count = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) count += IsBright(At(x, y), level) ? 1 : 0;
    return count;
  }
  static bool IsBright(unsigned long c, int level) {
    return static_cast<int>((c >> 16) & 255) > level && static_cast<int>((c >> 8) & 255) > level &&
           static_cast<int>(c & 255) > level;
  }
  // The middle of the brightest run of pixels along the row between two x.
  int BrightestX(int left, int right, int y) const {
    int best = -1, bestSum = -1;
    for (int x = left; x < right; ++x) {
      const unsigned long c = At(x, y);
      const int sum = static_cast<int>(((c >> 16) & 255) + ((c >> 8) & 255) + (c & 255));
      if (sum > bestSum) bestSum = sum, best = x;
    }
    int end = best;
    while (end + 1 < right && At(end + 1, y) == At(best, y)) ++end;
    return (best + end) / 2;
  }
};

// Takes the scene's picture in the home; its path.
std::string Screenshot(const SandboxHome& home, const std::string& scene, ChildResult* run = nullptr,
                       const std::vector<std::string>& extra = {}) {
  const std::string file = home.Home() + "/" + scene + ".png";
  std::vector<std::string> arguments = {"--screenshot", file, "--frames", "40", "--scene", scene};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  const ChildResult result = RunDemo(arguments, home);
  EXPECT_EQ(result.status, 0) << scene << "\n" << result.out << result.err;
  if (run) *run = result;
  return file;
}

TEST(DemoOptions, WrongOptionsGiveTheUsageAndStatus1AndNoPicture) {
  struct Case {
    std::vector<std::string> arguments;
    std::string says;
  };
  const std::string usage = "usage: vex-demo [--screenshot FILE --frames N [--scene NAME] [--size WxH]]";
  const Case cases[] = {
      {{"--bogus"}, usage},
      {{"--screenshot"}, usage},
      {{"--screenshot", "a.png"}, usage},
      {{"--frames", "5"}, usage},
      {{"--screenshot", "a.png", "--frames"}, usage},
      {{"--screenshot", "a.png", "--frames", "abc"}, usage},
      {{"--screenshot", "a.png", "--frames", "0"}, usage},
      {{"--screenshot", "a.png", "--frames", "-3"}, usage},
      {{"--screenshot", "a.png", "--frames", "5", "--size", "0x100"}, usage},
      {{"--screenshot", "a.png", "--frames", "5", "--size", "640x0"}, usage},
      {{"--screenshot", "a.png", "--frames", "5", "--size", "640"}, usage},
      {{"--screenshot", "a.png", "--frames", "5", "--size", "wide"}, usage},
      {{"--screenshot", "a.png", "--frames", "5", "--scene"}, usage},
      {{"--screenshot", "a.png", "--frames", "5", "--scene", "nowhere"}, "the scenes are:"},
      {{"--screenshot", "a.png", "--frames", "5", "--scene", "Main"}, "the scenes are:"},
  };
  for (const Case& c : cases) {
    SandboxHome home;
    ChildOptions options = home.Options();
    options.workingDir = home.Home();
    const ChildResult run = RunChild(DemoCommand(c.arguments), options);
    const std::string what = Joined(c.arguments);
    EXPECT_EQ(run.status, 1) << what << "\n" << run.err;
    EXPECT_TRUE(HasLine(run.err, c.says)) << what << "\n" << run.err;
    EXPECT_FALSE(FileExists(home.Home() + "/a.png")) << what;
    if (c.says != usage) {
      // The list names every scene, one a line.
      for (const std::string& scene : VexDemo::SceneNames())
        EXPECT_TRUE(HasLine(run.err, "  " + scene)) << what << "\n" << run.err;
    }
  }
}

class DemoScreenshot : public testing::Test {
protected:
  void SetUp() override {
    if (!HasDisplay()) GTEST_SKIP() << "no display: vex-demo opens a window";
  }
};

TEST_F(DemoScreenshot, APictureThatCannotBeWrittenIsAnErrorAndStatus1) {
  SandboxHome home;
  TempDir folder;
  ASSERT_EQ(RunChild({"/bin/mkdir", folder / "taken.png"}).status, 0);
  const std::string paths[] = {folder / "missing/main.png", folder / "taken.png"};
  for (const std::string& path : paths) {
    const ChildResult run = RunDemo({"--screenshot", path, "--frames", "2"}, home);
    EXPECT_EQ(run.status, 1) << path << "\n" << run.err;
    EXPECT_NE(run.err.find("cannot write the screenshot " + path), std::string::npos) << path << "\n" << run.err;
  }
  EXPECT_FALSE(FileExists(folder / "missing"));
}

TEST_F(DemoScreenshot, EachSceneIsPicturedAndDrawsWhereItShouldAndTheConfigurationIsSaved) {
  // Each scene's region holds many colours in its picture (the main view
  // its knot, the windows their text and widgets), and one that the main
  // screen leaves empty holds them only in its own scene.
  struct Case {
    std::string scene;
    int left, top, right, bottom; // a region the scene fills
  };
  const int width = static_cast<int>(VexDemo::kWindowWidth), height = static_cast<int>(VexDemo::kWindowHeight);
  const Case cases[] = {
      {"main", 200, 120, 820, 680},
      {"settings-graphics", 240, 180, 780, 300},
      {"settings-interface", 240, 180, 780, 300},
      {"settings-controls", 240, 180, 780, 300},
      {"icons", static_cast<int>(VexDemo::kGalleryLeft), static_cast<int>(VexDemo::kGalleryTop),
       static_cast<int>(VexDemo::kGalleryLeft + 6 * VexDemo::kCellWidth), static_cast<int>(VexDemo::kGalleryTop + 120)},
      {"help", static_cast<int>(VexDemo::ButtonCentreX(VexDemo::kHelpButton) - VexDemo::kButtonWidth / 2),
       static_cast<int>(VexDemo::BarBottom() + 10), 800, static_cast<int>(VexDemo::BarBottom() + 150)},
      {"profile", 10, 120, 170, 600},
  };
  SandboxHome home;
  Picture main;
  ASSERT_TRUE(main.Load(Screenshot(home, "main")));
  EXPECT_TRUE(FileExists(home.UserData() + "config.bin"));
  std::vector<std::string> pages;
  for (const Case& c : cases) {
    Picture picture;
    ASSERT_TRUE(picture.Load(Screenshot(home, c.scene))) << c.scene;
    EXPECT_EQ(picture.Width(), width) << c.scene;
    EXPECT_EQ(picture.Height(), height) << c.scene;
    EXPECT_GT(picture.Colours(c.left, c.top, c.right, c.bottom), 200u) << c.scene;
    if (c.scene == "main") {
      // The knot is coloured from both ends of its palette.
      int orange = 0, blue = 0;
      for (int y = c.top; y < c.bottom; ++y)
        for (int x = c.left; x < c.right; ++x) {
          const unsigned long p = picture.At(x, y);
          const int r = static_cast<int>((p >> 16) & 255), b = static_cast<int>(p & 255);
          orange += r > b + 80 ? 1 : 0;
          blue += b > r + 80 ? 1 : 0;
        }
      EXPECT_GT(orange, 2000);
      EXPECT_GT(blue, 2000);
    } else {
      // Drawn by the scene: the main screen is dark there but for the knot.
      EXPECT_GT(picture.Bright(c.left, c.top, c.right, c.bottom, 170),
                main.Bright(c.left, c.top, c.right, c.bottom, 170) + 100)
          << c.scene;
    }
    if (c.scene.compare(0, 9, "settings-") == 0) {
      std::string page;
      for (int y = c.top; y < c.bottom; y += 2)
        for (int x = c.left; x < c.right; x += 2) page += Picture::IsBright(picture.At(x, y), 170) ? '#' : '.';
      pages.push_back(page);
    }
  }
  // Each tab's scene shows its own page.
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_NE(pages[0], pages[1]);
  EXPECT_NE(pages[1], pages[2]);
  EXPECT_NE(pages[0], pages[2]);

  // --size gives the window, and the picture, that size.
  Picture small;
  ASSERT_TRUE(small.Load(Screenshot(home, "main", nullptr, {"--size", "640x400"})));
  EXPECT_EQ(small.Width(), 640);
  EXPECT_EQ(small.Height(), 400);
  EXPECT_GT(small.Colours(100, 60, 540, 340), 200u);
}

TEST_F(DemoScreenshot, TheGalleryShowsOneIconPerCellTheSameAtEveryRun) {
  SandboxHome home;
  Picture picture, again;
  ASSERT_TRUE(picture.Load(Screenshot(home, "icons")));
  const int size = static_cast<int>(VexDemo::kCellIconSize);
  const int gutter = static_cast<int>(VexDemo::IconLeft(0) - VexDemo::CellLeft(0));
  int drawn = 0;
  for (int cell = 0; cell < VexDemo::kGalleryColumns * VexDemo::kGalleryRows; ++cell) {
    const int left = static_cast<int>(VexDemo::IconLeft(cell)), top = static_cast<int>(VexDemo::CellTop(cell));
    const int shape = picture.Bright(left, top, left + size, top + size, 200);
    // The fixed icons are drawn; a random seed may make an icon whose shape
    // lies outside its square (about one in five does).
    if (cell < VexDemo::kFixedIcons) {
      EXPECT_GT(shape, 20) << "cell " << cell;
    }
    drawn += shape > 20 ? 1 : 0;
    // Each icon stays inside its square: the gutters beside it are dark.
    EXPECT_EQ(picture.Bright(left - gutter + 1, top, left - 1, top + size, 200), 0) << "cell " << cell;
    EXPECT_EQ(picture.Bright(left + size + 1, top, left + size + gutter - 1, top + size, 200), 0) << "cell " << cell;
  }
  EXPECT_GE(drawn, VexDemo::kFixedIcons + VexDemo::kRandomIcons / 2);
  // The seed slider's track runs across the header beside its label.
  const int trackLeft = static_cast<int>(VexDemo::kGalleryLeft + VexDemo::kGalleryPadding) + 162;
  const int trackRight = static_cast<int>(VexDemo::CellLeft(VexDemo::kGalleryColumns - 1) + VexDemo::kCellWidth) - 2;
  const int trackY = static_cast<int>(VexDemo::kGalleryTop) + 39;
  int track = 0;
  for (int x = trackLeft; x < trackRight; ++x) {
    const unsigned long p = picture.At(x, trackY);
    track += static_cast<int>(p & 255) > static_cast<int>((p >> 16) & 255) + 30 ? 1 : 0;
  }
  EXPECT_GT(track, (trackRight - trackLeft) * 9 / 10);
  // The same seeds, the same picture.
  ASSERT_TRUE(again.Load(Screenshot(home, "icons")));
  int differ = 0;
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) differ += picture.At(x, y) != again.At(x, y) ? 1 : 0;
  EXPECT_EQ(differ, 0);
}

// --- Real input: the demo's window driven by xdotool.

class RealInputDemo : public testing::Test {
protected:
  void SetUp() override {
    if (!HasDisplay()) GTEST_SKIP() << "no display: vex-demo opens a window";
  }

  // Starts the demo and waits until its top bar is drawn; the window's id.
  std::string Start(const SandboxHome& home) {
    demo.reset(new KillableChild(DemoCommand({}), DisplayOptions(home)));
    EXPECT_TRUE(demo->Started());
    const std::string id = Trim(Xdotool("search --sync --name '^Vex demo$'"));
    window = std::stoul(id.substr(0, id.find('\n')));
    // At the origin, all of it on the screen: the pointer reaches every
    // point, and every pixel can be read back.
    Xdotool("windowmove --sync " + std::to_string(window) + " 0 0 windowfocus " + std::to_string(window));
    const int x = static_cast<int>(VexDemo::ButtonCentreX(VexDemo::kQuitButton));
    EXPECT_TRUE(WaitFor([&] { return Picture::IsBright(Row(x - 20, x + 20, static_cast<int>(VexDemo::ButtonCentreY())), 150); }))
        << "the top bar is not drawn";
    return id;
  }

  // Presses, holds longer than a frame and releases the left button at the
  // window's point.
  void Click(int x, int y) {
    Move(x, y);
    Xdotool("mousedown 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    Xdotool("mouseup 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
  void Move(int x, int y) {
    Xdotool("mousemove --window " + std::to_string(window) + " " + std::to_string(x) + " " + std::to_string(y));
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
  }
  void ClickButton(VexDemo::BarButton button) {
    Click(static_cast<int>(VexDemo::ButtonCentreX(button)), static_cast<int>(VexDemo::ButtonCentreY()));
  }
  // Quits through the demo's own button and waits for its end.
  ChildResult Quit() {
    ClickButton(VexDemo::kQuitButton);
    const bool gone = WaitFor([] { return RunChild({"/bin/sh", "-c", "xdotool search --name '^Vex demo$'"}).status != 0; });
    EXPECT_TRUE(gone) << "the Quit button did not end the demo";
    if (!gone) demo->Kill();
    ChildResult run = demo->Wait();
    demo.reset();
    return run;
  }

  // The window's pixels of the rectangle that the test keeps.
  int CountPresented(int left, int top, int right, int bottom, const std::function<bool(unsigned long)>& keep) {
    int count = 0;
    for (unsigned long c : PresentedPixels(window, left, top, right - left, bottom - top)) count += keep(c) ? 1 : 0;
    return count;
  }
  // The brightest colour of a stretch of one row of the window.
  unsigned long Row(int left, int right, int y) {
    unsigned long best = 0;
    int bestSum = -1;
    for (unsigned long c : PresentedPixels(window, left, y, right - left, 1)) {
      const int sum = static_cast<int>(((c >> 16) & 255) + ((c >> 8) & 255) + (c & 255));
      if (sum > bestSum) bestSum = sum, best = c;
    }
    return best;
  }
  static bool WaitFor(const std::function<bool()>& condition, int seconds = 20) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (condition()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
  }
  static std::string Trim(const std::string& text) {
    const std::string::size_type end = text.find_last_not_of("\n ");
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
  }

  std::unique_ptr<KillableChild> demo;
  unsigned long window = 0;
};

float StoredSensitivity(const SandboxHome& home) {
  ConfigImpl stored(home.UserData() + "config.bin");
  stored.path.clear(); // read only: never written back
  ConfigEntryFloat* entry = dynamic_cast<ConfigEntryFloat*>(stored.Find("Look Sensitivity", "Controls"));
  return entry ? entry->value : -1;
}

TEST_F(RealInputDemo, TheLookSensitivityMovedInTheSettingsIsKeptForTheNextRun) {
  SandboxHome home;
  Picture before;
  ASSERT_TRUE(before.Load(Screenshot(home, "settings-controls")));
  const int track = kSensitivityTrackRight - kSensitivityTrackLeft;
  // The default, 1.5, is 0.4 of the way along.
  const int defaultX = kSensitivityTrackLeft + track * 2 / 5;
  ASSERT_NEAR(before.BrightestX(kSensitivityTrackLeft - 5, kSensitivityTrackRight + 5, kSensitivityY), defaultX, 6);

  Start(home);
  ClickButton(VexDemo::kSettingsButton);
  Click(kControlsTabX, kControlsTabY);
  // Drag the puck to 0.8 of the track.
  const int targetX = kSensitivityTrackLeft + track * 4 / 5;
  Move(defaultX, kSensitivityY);
  Xdotool("mousedown 1");
  for (int x = defaultX; x <= targetX; x += 20) Move(x, kSensitivityY);
  Move(targetX, kSensitivityY);
  Xdotool("mouseup 1");
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  // The settings screen covers the top bar until it is closed.
  Click(kSettingsCloseX, kSettingsCloseY);
  const ChildResult run = Quit();
  ASSERT_EQ(run.status, 0) << run.out << run.err;

  // 0.8 of 0.5 to 3 is 2.5; a pixel of the track is 2.5 / 360.
  EXPECT_NEAR(StoredSensitivity(home), 2.5f, 0.05f);
  Picture after;
  ASSERT_TRUE(after.Load(Screenshot(home, "settings-controls")));
  EXPECT_NEAR(after.BrightestX(kSensitivityTrackLeft - 5, kSensitivityTrackRight + 5, kSensitivityY), targetX, 6);
}

TEST_F(RealInputDemo, ProfilingForTwoSecondsShowsTheReportInTheLeftArea) {
  SandboxHome home;
  Start(home);
  // The left area, left of where the knot turns: dark before the run.
  const int left = 12, top = 80, right = 170, bottom = 700;
  const auto brightPixels = [&] {
    return CountPresented(left, top, right, bottom, [](unsigned long c) { return Picture::IsBright(c, 170); });
  };
  EXPECT_EQ(brightPixels(), 0);
  ClickButton(VexDemo::kProfileButton);
  const auto started = std::chrono::steady_clock::now();
  EXPECT_TRUE(WaitFor([&] { return brightPixels() > 200; }, 30)) << "no report in the left area";
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1800));
  const ChildResult run = Quit();
  EXPECT_EQ(run.status, 0) << run.out << run.err;
}

TEST_F(RealInputDemo, HoveringAGalleryCellShowsItsTooltipBesideThePointerUntilThePointerLeaves) {
  SandboxHome home;
  Start(home);
  ClickButton(VexDemo::kIconsButton);
  // The pointer on the Close icon's cell; its tooltip opens after 0.75 s of
  // hover, 10 pixels right of and above the pointer.
  const int x = static_cast<int>(VexDemo::IconLeft(1) + VexDemo::kCellIconSize / 2);
  const int y = static_cast<int>(VexDemo::CellTop(1) + VexDemo::kCellIconSize / 2);
  const int left = x + 12, top = y - 8, width = 240, height = 36;
  const auto differing = [](const std::vector<unsigned long>& one, const std::vector<unsigned long>& other) {
    int count = 0;
    for (std::size_t i = 0; i < one.size() && i < other.size(); ++i)
      for (int shift = 0; shift <= 16; shift += 8) {
        const int a = static_cast<int>((one[i] >> shift) & 255), b = static_cast<int>((other[i] >> shift) & 255);
        if (std::abs(a - b) > 100) {
          ++count;
          break;
        }
      }
    return count;
  };
  // The gallery first builds its icons, which takes seconds where Mesa
  // compiles their shaders afresh: wait for the Close icon (white where its
  // strokes cross), then for the region to hold still as it fades in. The
  // pointer waits where it ends, over the view, so that the picture taken
  // before the hover and the one after it both have the cursor outside.
  const int awayX = 900, awayY = 650;
  Move(awayX, awayY);
  ASSERT_TRUE(WaitFor([&] { return Picture::IsBright(Row(x - 2, x + 2, y), 200); }, 60)) << "no gallery";
  std::vector<unsigned long> before = PresentedPixels(window, left, top, width, height);
  ASSERT_TRUE(WaitFor(
      [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // many frames apart
        std::vector<unsigned long> now = PresentedPixels(window, left, top, width, height);
        const bool still = differing(now, before) < 30;
        before = std::move(now);
        return still;
      },
      20))
      << "the gallery never held still";
  const auto changed = [&] { return differing(PresentedPixels(window, left, top, width, height), before); };
  Move(x, y);
  EXPECT_TRUE(WaitFor([&] { return changed() > 300; }, 10)) << "no tooltip beside the pointer";
  // Off the cell, over the view: the tooltip goes.
  Move(awayX, awayY);
  EXPECT_TRUE(WaitFor([&] { return changed() < 30; }, 10)) << "the tooltip stays: " << changed();
  ClickButton(VexDemo::kIconsButton);
  const ChildResult run = Quit();
  EXPECT_EQ(run.status, 0) << run.out << run.err;
}

TEST_F(RealInputDemo, TheWheelOverTheViewBringsTheCameraNearerAndElsewhereDoesNothing) {
  SandboxHome home;
  Start(home);
  // The knot's pixels (the view's background is nearly black).
  const int left = 0, top = 60, right = 1024, bottom = 730;
  const auto knotPixels = [&] {
    return CountPresented(left, top, right, bottom, [](unsigned long c) {
      return ((c >> 16) & 255) > 60 || ((c >> 8) & 255) > 60 || (c & 255) > 60;
    });
  };
  const int far = knotPixels();
  // Over the top bar the wheel leaves the camera alone.
  Move(static_cast<int>(VexDemo::ButtonCentreX(VexDemo::kBarButtons - 1) + VexDemo::kButtonWidth),
       static_cast<int>(VexDemo::ButtonCentreY()));
  Xdotool("click --repeat 8 --delay 40 4");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_LT(knotPixels(), far * 13 / 10);
  EXPECT_GT(knotPixels(), far * 7 / 10);
  // Over the view each notch up brings it nearer, down to its nearest.
  Move(900, 650);
  Xdotool("click --repeat 8 --delay 40 4");
  EXPECT_TRUE(WaitFor([&] { return knotPixels() > far * 2; }, 10)) << far << " pixels before, " << knotPixels();
  const ChildResult run = Quit();
  EXPECT_EQ(run.status, 0) << run.out << run.err;
}

} // namespace
