#pragma once

// Golden images: pictures of what players see, compared with the references
// committed in tests/golden/. A comparison passes when the pictures have one
// size, no channel of any pixel differs by more than the tolerance, and at
// most the cap of pixels differ at all. A failing one writes the picture it
// got and a difference picture into the build tree and names them.
//
// The references hold only on the renderer that made them (its strings are
// in tests/golden/renderer.txt): elsewhere the comparison does not run.

#include "GraphicsSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VexTest {

// An 8-bit RGBA picture, its first row the top.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> pixels; // width x height x 4

  Image() = default;
  Image(int width, int height, const Rgba& fill);
  Rgba At(int x, int y) const;
  void Set(int x, int y, const Rgba& colour);
};

// The largest difference a channel may show.
const int kGoldenTolerance = 2;
// How many pixels may differ (each within the tolerance).
const int kGoldenMaxDiffering = 64;

struct ImageDifference {
  bool sameSize = false;
  int differing = 0; // pixels with any channel different
  int beyond = 0;    // pixels with a channel beyond the tolerance
  int worst = 0;     // the largest difference of a channel
};
ImageDifference CompareImages(const Image& expected, const Image& actual, int tolerance);
bool Passes(const ImageDifference& difference, int maxDiffering);
// The expected picture dimmed to a quarter, pixels that differ within the
// tolerance yellow, those beyond it red (pictures of two sizes: all red, at
// the larger one's size).
Image DifferencePicture(const Image& expected, const Image& actual, int tolerance);

bool LoadPng(const std::string& path, Image& image);
bool SavePng(const std::string& path, const Image& image);

// The region of the back buffer from the window's top left corner, opaque.
Image ReadWindowRegion(int width, int height);

// The renderer and its version as OpenGL names them, one a line; and what
// renderer.txt in the folder holds ("" without one).
std::string CurrentRenderer();
std::string RecordedRenderer(const std::string& folder);
void RecordRenderer(const std::string& folder, const std::string& renderer);

// Compares the picture with folder/name.png. On failure it writes
// outputDir/name.actual.png and outputDir/name.diff.png and names them; on
// success it removes those of an earlier failure.
testing::AssertionResult MatchesReference(const Image& actual, const std::string& folder, const std::string& name,
                                          const std::string& outputDir, int tolerance = kGoldenTolerance,
                                          int maxDiffering = kGoldenMaxDiffering);

} // namespace VexTest
