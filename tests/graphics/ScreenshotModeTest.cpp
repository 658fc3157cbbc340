// The examples' screenshot mode (examples/common/ScreenshotMode.h): its
// options, and a program pictured by it.

#include "../../examples/common/ScreenshotMode.h"

#include "GraphicsSupport.h"

#include "support/TempDir.h"

#include <Vex/Program.h>
#include <Vex/Renderer.h>

#include <SFML/Graphics/Image.hpp>

#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace VexTest;
using VexExamples::ScreenshotMode;
namespace fs = std::filesystem;

namespace {

// Handed to Parse and expected back word for word after the error line of a wrong option.
const char kUsage[] = "usage: pictured [--screenshot FILE.png --frames N [--size WxH]]";

// Standard error (std::cerr) taken while the object lives.
class CaptureErrors {
public:
  // The text member is declared before previous, so its buffer already exists when this
  // initialiser swaps it in.
  CaptureErrors() : previous(std::cerr.rdbuf(text.rdbuf())) {}
  // The old buffer goes back before the text member is destroyed, so std::cerr never points at a
  // dead buffer.
  ~CaptureErrors() { std::cerr.rdbuf(previous); }
  std::string Text() const { return text.str(); }

private:
  std::ostringstream text;
  std::streambuf* previous;
};

// Parse over the words as a command line of the program "/games/bin/pictured".
int ParseWords(ScreenshotMode& mode, const std::vector<std::string>& words, const std::vector<std::string>& scenes,
               std::string& errors) {
  // The last part of this path is the name the expected error lines begin with, "pictured: ".
  std::vector<std::string> arguments = {"/games/bin/pictured"};
  arguments.insert(arguments.end(), words.begin(), words.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of the arguments vector, so they are taken only after its
  // last insertion, which could move the strings.
  for (std::string& argument : arguments) argv.push_back(&argument[0]);
  // Ends the array with a null pointer as main's argv does; the count passed to Parse leaves it
  // out.
  argv.push_back(nullptr);
  CaptureErrors capture;
  const int status = mode.Parse(static_cast<int>(arguments.size()), argv.data(), kUsage, scenes);
  errors = capture.Text();
  return status;
}

std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  return text;
}

// The order matters: the first name is the scene expected when none is chosen, and the list of
// scenes is printed in this order.
const std::vector<std::string> kScenes = {"title", "widgets", "icons"};

TEST(ScreenshotModeOptions, AreTakenWithTheirValues) {
  struct Case {
    std::vector<std::string> words;
    std::vector<std::string> scenes;
    bool active;
    unsigned width, height;  // 0: no size
    std::string scene;
  };
  // Without words the mode is not active, yet the first scene is still chosen. The other cases put
  // the options in different orders and try an upper-case ending, a leading zero ("07") and the
  // limits 1000000, 1 and 16384, which are themselves allowed.
  const Case cases[] = {
      {{}, {}, false, 0, 0, ""},
      {{}, kScenes, false, 0, 0, "title"},
      {{"--screenshot", "out.png", "--frames", "3"}, {}, true, 0, 0, ""},
      {{"--frames", "1", "--screenshot", "shots/Out.PNG"}, kScenes, true, 0, 0, "title"},
      {{"--screenshot", "out.png", "--frames", "1000000", "--size", "320x200"}, {}, true, 320, 200, ""},
      {{"--size", "1x16384", "--screenshot", "out.png", "--frames", "07"}, {}, true, 1, 16384, ""},
      {{"--screenshot", "out.png", "--scene", "icons", "--frames", "2"}, kScenes, true, 0, 0, "icons"},
  };
  for (const Case& c : cases) {
    ScreenshotMode mode;
    std::string errors;
    EXPECT_EQ(ParseWords(mode, c.words, c.scenes, errors), 0) << Joined(c.words) << "\n" << errors;
    EXPECT_EQ(errors, "") << Joined(c.words);
    EXPECT_EQ(mode.Active(), c.active) << Joined(c.words);
    EXPECT_EQ(mode.HasSize(), c.width > 0) << Joined(c.words);
    EXPECT_EQ(mode.Width(), c.width) << Joined(c.words);
    EXPECT_EQ(mode.Height(), c.height) << Joined(c.words);
    EXPECT_EQ(mode.Scene(), c.scene) << Joined(c.words);
    EXPECT_EQ(mode.ExitStatus(), 0) << Joined(c.words);
  }
}

TEST(ScreenshotModeOptions, AWrongOneGivesStatusOneWithWhatIsWrongAndTheUsage) {
  struct Case {
    std::vector<std::string> words;
    std::string problem;
  };
  // The scene option is unknown here because this test passes no scenes. In "--screenshot --frames
  // 3" the second word must not be swallowed as the file name, and ".png" alone fails since
  // nothing stands before the ending.
  const Case cases[] = {
      {{"--help"}, "unknown option \"--help\""},
      {{"screenshot", "out.png"}, "unknown option \"screenshot\""},
      {{"--screenshot", "out.png", "--frames", "3", "--scene", "title"}, "unknown option \"--scene\""},
      {{"--screenshot", "out.png", "--frames", "3", "--frames", "4"}, "--frames is given twice"},
      {{"--screenshot"}, "--screenshot needs a value"},
      {{"--screenshot", "--frames", "3"}, "--screenshot needs a value"},
      {{"--screenshot", "out.png", "--frames"}, "--frames needs a value"},
      {{"--screenshot", "out.png", "--frames", "3", "--size"}, "--size needs a value"},
      {{"--frames", "3"}, "--screenshot FILE is missing"},
      {{"--size", "64x48"}, "--screenshot FILE is missing"},
      {{"--screenshot", "out.png"}, "--frames N is missing"},
      {{"--screenshot", "out.bmp", "--frames", "3"}, "--screenshot takes a file ending in .png, not \"out.bmp\""},
      {{"--screenshot", ".png", "--frames", "3"}, "--screenshot takes a file ending in .png, not \".png\""},
      {{"--screenshot", "out.png", "--frames", ""}, "--frames takes a whole number from 1 to 1000000, not \"\""},
  };
  std::vector<Case> all(std::begin(cases), std::end(cases));
  // 1000001 is one past the limit. 18446744073709551617 is 2^64 + 1, which would wrap round to an
  // allowed 1 in 64-bit unsigned arithmetic.
  for (const char* count : {"three", "0", "-1", "2.5", "1000001", "18446744073709551617"})
    all.push_back({{"--screenshot", "out.png", "--frames", count},
                   "--frames takes a whole number from 1 to 1000000, not \"" + std::string(count) + "\""});
  // Covers a zero or missing side, a capital X, a third number, one past the limit on either side,
  // and signs, which are refused even where the number itself would fit.
  for (const char* size : {"0x48", "64x0", "64", "x48", "64x", "64X48", "wxh", "64x48x2", "16385x48", "64x16385",
                           "-64x48", "+64x48"})
    all.push_back({{"--screenshot", "out.png", "--frames", "3", "--size", size},
                   "--size takes WIDTHxHEIGHT, each from 1 to 16384, not \"" + std::string(size) + "\""});
  for (const Case& c : all) {
    ScreenshotMode mode;
    std::string errors;
    EXPECT_EQ(ParseWords(mode, c.words, {}, errors), 1) << Joined(c.words);
    EXPECT_EQ(errors, "pictured: " + c.problem + "\n" + kUsage + "\n") << Joined(c.words);
    // Nothing of a refused command line is kept: with "--size 0x48" the file and the frame count
    // before it were good, but the mode still isn't active.
    EXPECT_FALSE(mode.Active()) << Joined(c.words);
    EXPECT_FALSE(mode.HasSize()) << Joined(c.words);
    EXPECT_EQ(mode.ExitStatus(), 1) << Joined(c.words);
  }
}

TEST(ScreenshotModeOptions, AnUnknownSceneGivesStatusOneWithTheListOfScenes) {
  // "Widgets" differs from a known scene only in case, so names must match exactly. An empty name
  // is an unknown scene too, not a request for the first one.
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"--screenshot", "out.png", "--frames", "3", "--scene", "Widgets"},
        std::vector<std::string>{"--scene", "", "--screenshot", "out.png", "--frames", "3"}}) {
    ScreenshotMode mode;
    std::string errors;
    EXPECT_EQ(ParseWords(mode, words, kScenes, errors), 1) << Joined(words);
    // Picks the scene's value out of the words: index 1 when the option comes first, otherwise
    // index 5. The scene list takes the place of the usage line here.
    EXPECT_EQ(errors, "pictured: unknown scene \"" + words[words[0] == "--scene" ? 1 : 5] +
                          "\"\nthe scenes are:\n  title\n  widgets\n  icons\n")
        << Joined(words);
    EXPECT_FALSE(mode.Active());
    EXPECT_EQ(mode.Scene(), "");
  }
}

// --- A program pictured by it

// Frame k (from 1) clears the window to (20k, 100, 200) and its lowest
// quarter, in OpenGL's window pixels from the bottom, to red; each frame
// first makes its frame time a slow 0.25 s.
class PicturedProgram : public Vex::Program {
public:
  explicit PicturedProgram(ScreenshotMode& mode) : mode(mode) {}
  ScreenshotMode& mode;
  std::unique_ptr<Vex::Renderer> renderer;
  std::vector<float> frameTimes;
  unsigned stopAfter = 0;  // frames, for a mode that is not active

  void OnInitialize() override { renderer.reset(new Vex::Renderer()); }
  void OnUpdate() override {
    // Set before BeginFrame, so the value recorded after it shows whether the mode replaced it
    // (1/60) or left it alone (0.25).
    frameTime = 0.25f;
    mode.BeginFrame(*this);
    frameTimes.push_back(frameTime);
    // This frame's time is already in the vector, so k is 1 in the first frame. The red part, 20k,
    // then tells which frame a picture shows.
    const float k = static_cast<float>(frameTimes.size());
    renderer->Clear(Vex::V4(20 * k / 255, 100.0f / 255, 200.0f / 255, 1));
    // Limits the second clear to the bottom quarter: in a window 48 high that is 12 rows, which
    // are rows 36 to 47 of a picture stored from the top.
    renderer->SetScissorOn(Vex::V2(0, 0), Vex::V2(static_cast<float>(window.GetWidth()), window.GetHeight() / 4.0f));
    renderer->Clear(Vex::V4(1, 0, 0, 1));
    // Left on, the scissor would also limit the next frame's first clear, which has to cover the
    // whole window.
    renderer->SetScissorOff();
    // Comes after both clears so that the picture holds the finished frame.
    mode.EndFrame(*this);
    if (stopAfter && frameTimes.size() >= stopAfter) quit = true;
  }
};

class ScreenshotModeProgram : public testing::Test {
protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so the tests below can count on a
    // display.
    if (!HasDisplay()) GTEST_SKIP() << "no display";
    MakeGameFolderCurrent();
  }

  // Runs the program with the options; its standard error into `errors`.
  static void Run(PicturedProgram& program, std::string& errors) {
    CaptureErrors capture;
    // The size has to be in place before Start. Without one in the options, the width and height
    // the test set itself stay.
    if (program.mode.HasSize()) {
      program.width = program.mode.Width();
      program.height = program.mode.Height();
    }
    program.Start();
    // Replaces what ParseWords left in the string, so afterwards it holds only the output of the
    // run.
    errors = capture.Text();
  }
};

Rgba PixelOf(const sf::Image& image, unsigned x, unsigned y) {
  const sf::Color c = image.getPixel(x, y);
  return {c.r, c.g, c.b, c.a};
}

TEST_F(ScreenshotModeProgram, PicturesTheNthFrameTopRowFirstAtAFixedStepAndEnds) {
  for (unsigned frames : {1u, 3u}) {
    TempDir folder;
    const std::string file = folder / "shot.png";
    ScreenshotMode mode;
    std::string errors;
    ASSERT_EQ(ParseWords(mode, {"--screenshot", file, "--frames", std::to_string(frames), "--size", "64x48"}, {},
                         errors),
              0)
        << errors;
    PicturedProgram program(mode);
    Run(program, errors);
    // The length counts too: exactly this many frames ran, so the program ended with the pictured
    // frame.
    EXPECT_EQ(program.frameTimes, std::vector<float>(frames, 1.0f / 60.0f)) << frames;
    EXPECT_TRUE(program.quit);
    EXPECT_EQ(mode.ExitStatus(), 0) << errors;
    EXPECT_EQ(errors, "");

    sf::Image image;
    ASSERT_TRUE(image.loadFromFile(file)) << frames;
    ASSERT_EQ(image.getSize().x, 64u);
    ASSERT_EQ(image.getSize().y, 48u);
    // For 3 frames this is (60, 100, 200); a picture of frame 2 would have 40 as its red.
    const Rgba last = {static_cast<int>(20 * frames), 100, 200, 255};
    // Rows 35 and 36 lie on either side of the edge at three quarters of 48. A picture stored
    // bottom row first would have red in rows 0 to 11 and fail at row 0.
    for (unsigned x : {0u, 31u, 63u}) {
      EXPECT_TRUE(Near(PixelOf(image, x, 0), last)) << frames << " " << PixelOf(image, x, 0);
      EXPECT_TRUE(Near(PixelOf(image, x, 35), last)) << frames << " " << PixelOf(image, x, 35);
      EXPECT_TRUE(Near(PixelOf(image, x, 36), kRed)) << frames << " " << PixelOf(image, x, 36);
      EXPECT_TRUE(Near(PixelOf(image, x, 47), kRed)) << frames << " " << PixelOf(image, x, 47);
    }
  }
}

TEST_F(ScreenshotModeProgram, NotActiveLeavesTheFrameTimeAndTheLoopAlone) {
  ScreenshotMode mode;
  std::string errors;
  ASSERT_EQ(ParseWords(mode, {}, {}, errors), 0);
  PicturedProgram program(mode);
  program.width = 64;
  program.height = 48;
  // With a mode that isn't active, this count is what ends the loop.
  program.stopAfter = 3;
  Run(program, errors);
  EXPECT_EQ(program.frameTimes, std::vector<float>(3, 0.25f));
  EXPECT_EQ(mode.ExitStatus(), 0);
  EXPECT_EQ(errors, "");
}

TEST_F(ScreenshotModeProgram, APictureThatCannotBeWrittenEndsTheProgramWithStatusOneAndAnErrorLine) {
  TempDir folder;
  // A folder whose name ends in .png passes the option check but can't be written as a file.
  fs::create_directories(folder / "folder.png");
  // A file that opens but takes no bytes: the image writer fails on it
  // without saying so.
  fs::create_symlink("/dev/full", folder / "full.png");
  for (const std::string& file : {folder / "missing/shot.png", folder / "folder.png", folder / "full.png"}) {
    ScreenshotMode mode;
    std::string errors;
    // Parse accepts all three paths, so the failure shows up only when the picture is written.
    ASSERT_EQ(ParseWords(mode, {"--screenshot", file, "--frames", "2", "--size", "64x48"}, {}, errors), 0);
    PicturedProgram program(mode);
    Run(program, errors);
    // Both frames ran, and the failed write still ended the program instead of letting it go on.
    EXPECT_EQ(program.frameTimes.size(), 2u) << file;
    EXPECT_EQ(mode.ExitStatus(), 1) << file;
    EXPECT_EQ(errors, "pictured: cannot write the screenshot " + file + "\n");
  }
  // The missing parent folder is not created, and the clean-up after a failure must leave a folder
  // of that name standing.
  EXPECT_FALSE(fs::exists(folder / "missing"));
  EXPECT_TRUE(fs::is_directory(folder / "folder.png"));
  // What the failed write left is taken away.
  EXPECT_FALSE(fs::is_symlink(folder / "full.png"));
}

} // namespace
