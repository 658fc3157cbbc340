/*
 * Compares a drawn picture with a stored PNG and reports where the two differ. MatchesReference
 * drives the work: it loads the reference, has CompareImages count the differing pixels and Passes
 * judge the counts, and on failure saves the picture beside a DifferencePicture. ReadWindowRegion
 * takes pictures from the back buffer and flips them to the top-first row order that the
 * comparison and the PNG functions share. The renderer functions build, read and replace a text
 * record kept beside the references, which a caller compares as a whole string.
 */
#include "GoldenImage.h"

#include <Vex/GL.h>

#include <SFML/Graphics/Image.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace VexTest {

Image::Image(int width_, int height_, const Rgba& fill) : width(width_), height(height_) {
  pixels.resize(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) Set(x, y, fill);
}

Rgba Image::At(int x, int y) const {
  // Pixels lie row by row, four bytes each: in a picture 16 wide, pixel (3, 2) starts at byte (2 *
  // 16 + 3) * 4 = 140. The caller keeps x and y inside the picture.
  const unsigned char* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
  return Rgba{p[0], p[1], p[2], p[3]};
}

void Image::Set(int x, int y, const Rgba& colour) {
  unsigned char* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
  // Each channel is narrowed to a byte, so values must already lie in 0 to 255.
  p[0] = static_cast<unsigned char>(colour.r);
  p[1] = static_cast<unsigned char>(colour.g);
  p[2] = static_cast<unsigned char>(colour.b);
  p[3] = static_cast<unsigned char>(colour.a);
}

namespace {

// The largest single channel decides, not the sum: (100, 100, 100, 255) against (100, 103, 99,
// 255) gives 3.
int ChannelDifference(const Rgba& x, const Rgba& y) {
  return std::max({std::abs(x.r - y.r), std::abs(x.g - y.g), std::abs(x.b - y.b), std::abs(x.a - y.a)});
}

} // namespace

ImageDifference CompareImages(const Image& expected, const Image& actual, int tolerance) {
  ImageDifference difference;
  difference.sameSize = expected.width == actual.width && expected.height == actual.height;
  // The counts stay zero here, so sameSize alone makes Passes reject pictures of two sizes.
  if (!difference.sameSize) return difference;
  for (int y = 0; y < expected.height; ++y)
    for (int x = 0; x < expected.width; ++x) {
      const int d = ChannelDifference(expected.At(x, y), actual.At(x, y));
      // A pixel beyond the tolerance counts in both totals: at tolerance 2, a difference of 3
      // raises both and a difference of 1 only this one.
      difference.differing += d > 0;
      difference.beyond += d > tolerance;
      difference.worst = std::max(difference.worst, d);
    }
  return difference;
}

bool Passes(const ImageDifference& difference, int maxDiffering) {
  return difference.sameSize && difference.beyond == 0 && difference.differing <= maxDiffering;
}

Image DifferencePicture(const Image& expected, const Image& actual, int tolerance) {
  const Rgba red = {255, 0, 0, 255}, yellow = {255, 255, 0, 255};
  // Width and height are taken separately: 16 x 8 against 15 x 9 gives a picture of 16 x 9.
  if (expected.width != actual.width || expected.height != actual.height)
    return Image(std::max(expected.width, actual.width), std::max(expected.height, actual.height), red);
  Image picture(expected.width, expected.height, kBlack);
  for (int y = 0; y < expected.height; ++y)
    for (int x = 0; x < expected.width; ++x) {
      const Rgba e = expected.At(x, y);
      const int d = ChannelDifference(e, actual.At(x, y));
      // Dimmed channels reach at most 255 / 4 = 63, so the full red and yellow marks stand out.
      picture.Set(x, y, d > tolerance ? red : d > 0 ? yellow : Rgba{e.r / 4, e.g / 4, e.b / 4, 255});
    }
  return picture;
}

bool LoadPng(const std::string& path, Image& image) {
  sf::Image loaded;
  if (!fs::is_regular_file(path) || !loaded.loadFromFile(path)) return false;
  image.width = static_cast<int>(loaded.getSize().x);
  image.height = static_cast<int>(loaded.getSize().y);
  const sf::Uint8* bytes = loaded.getPixelsPtr();
  // The bytes belong to the local sf::Image, so they are copied out before it goes.
  image.pixels.assign(bytes, bytes + static_cast<std::size_t>(image.width) * image.height * 4);
  return true;
}

bool SavePng(const std::string& path, const Image& image) {
  sf::Image saved;
  saved.create(static_cast<unsigned>(image.width), static_cast<unsigned>(image.height), image.pixels.data());
  return saved.saveToFile(path);
}

Image ReadWindowRegion(int width, int height) {
  Image image(width, height, kBlack);
  std::vector<unsigned char> rows(image.pixels.size());
  glReadBuffer(GL_BACK);
  // Rows must arrive without padding, because the stride below is exactly width * 4.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // OpenGL counts y from the bottom, so a region at the window's top starts height rows below the
  // upper edge.
  glReadPixels(0, kWindowHeight - height, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  // OpenGL's first row is the bottom.
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  for (int y = 0; y < height; ++y)
    std::copy_n(&rows[(height - 1 - y) * stride], stride, &image.pixels[y * stride]);
  // Alpha left behind by blending is overwritten, so that only the colours are compared.
  for (std::size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
  return image;
}

std::string CurrentRenderer() {
  const auto text = [](GLenum name) {
    // A null result becomes an empty text, since a std::string may not be built from null.
    const GLubyte* value = glGetString(name);
    return std::string(value ? reinterpret_cast<const char*>(value) : "");
  };
  return "renderer: " + text(GL_RENDERER) + "\nversion: " + text(GL_VERSION) + "\n";
}

std::string RecordedRenderer(const std::string& folder) {
  std::ifstream in(fs::path(folder) / "renderer.txt", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void RecordRenderer(const std::string& folder, const std::string& renderer) {
  // Several processes may record at once: each writes a file of its own and
  // renames it over the record.
  const fs::path record = fs::path(folder) / "renderer.txt";
  const fs::path written = record.string() + "." + std::to_string(::getpid());
  // The temporary stream closes at the end of this statement, so the text is written out before
  // the rename.
  std::ofstream(written, std::ios::binary) << renderer;
  fs::rename(written, record);
}

testing::AssertionResult MatchesReference(const Image& actual, const std::string& folder, const std::string& name,
                                          const std::string& outputDir, int tolerance, int maxDiffering) {
  const std::string reference = (fs::path(folder) / (name + ".png")).string();
  Image expected;
  const bool loaded = LoadPng(reference, expected);
  const ImageDifference difference = loaded ? CompareImages(expected, actual, tolerance) : ImageDifference();
  const std::string actualPath = (fs::path(outputDir) / (name + ".actual.png")).string();
  const std::string diffPath = (fs::path(outputDir) / (name + ".diff.png")).string();
  if (loaded && Passes(difference, maxDiffering)) {
    // Nothing left of an earlier failure.
    std::error_code ignored;
    // The error_code overload does not throw, so a failed removal cannot spoil a passing
    // comparison.
    fs::remove(actualPath, ignored);
    fs::remove(diffPath, ignored);
    return testing::AssertionSuccess();
  }

  // The folder may not exist before the first failure, and SavePng needs it.
  fs::create_directories(outputDir);
  SavePng(actualPath, actual);
  testing::AssertionResult failure = testing::AssertionFailure();
  if (!loaded)
    return failure << "no reference " << reference << " (scripts/update-goldens makes it); got " << actualPath;
  SavePng(diffPath, DifferencePicture(expected, actual, tolerance));
  if (!difference.sameSize)
    failure << name << " is " << actual.width << " x " << actual.height << ", its reference " << expected.width
            << " x " << expected.height;
  else
    failure << name << " differs from " << reference << ": " << difference.beyond << " pixels beyond "
            << tolerance << " (the largest difference " << difference.worst << "), " << difference.differing
            << " differing of at most " << maxDiffering;
  return failure << "; got " << actualPath << ", difference " << diffPath;
}

} // namespace VexTest
