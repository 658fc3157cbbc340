/*
 * Checks how a target is covered by strips whose width follows the time measured, how stored
 * texture records are written and read back, and how pixel edits change a buffer. The strip tests
 * feed RunStrips a callback that advances a manual clock, so the width of the next strip follows
 * from the cost in the table. The record tests build streams byte by byte, and use damaged ones to
 * show that a refused record keeps no pixels. The pixel tests compare edited buffers with values
 * worked out from each byte's index.
 */
#include "support/ManualTime.h"

#include <Vex/AutoPtr.h>
#include <Vex/Location.h>
#include <Vex/Serializer.h>
#include <Vex/TextureData.h>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace Vex;

namespace {

// --- The strip pass

TEST(TextureStripsTest, TheNextWidthKeepsEachStripNearItsTimeWithinOnePixelAndTheTarget) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  // The expected width is width * seconds / elapsed, cut to an integer and held between 1 and the
  // target: 3 * 1.0 / 0.7 = 4.29 gives 4. The lower bound wins over an empty target, which gives
  // 1. The two NaN rows differ: an unusable elapsed time gives the whole target, an unusable
  // wanted time one pixel.
  const struct {
    double seconds;
    int width;
    double elapsed;
    int target;
    int next;
  } cases[] = {
      {1.0, 1, 0.25, 512, 4},           // a quarter of the time: four times as wide
      {1.0, 4, 1.0, 512, 4},            // on time: as wide again
      {1.0, 100, 2.0, 512, 50},         // twice the time: half as wide
      {1.0, 3, 0.7, 512, 4},            // 4.29 pixels: the integer part
      {1.0, 1, 0.001, 512, 512},        // far too fast: the whole target
      {1.0, 1, 0.0, 512, 512},          // measured at 0 s
      {1.0, 1, -0.5, 512, 512},         // a clock that went back: no time measured
      {1e30, 1000, 1e-30, 2048, 2048},  // a ratio far past any integer
      {1.0, 1, 10.0, 512, 1},           // a tenth of a pixel: at least one
      {0.0, 8, 1.0, 512, 1},            // no time wanted
      {1.0, 8, inf, 512, 1},            // a strip that never ended
      {1.0, 8, nan, 512, 512},          // a time that is not a number
      {nan, 8, 1.0, 512, 1},
      {1.0, 1, 0.25, 2, 2},             // a target narrower than the ratio
      {1.0, 1, 0.25, 0, 1},             // nothing to cover
  };
  for (const auto& c : cases)
    EXPECT_EQ(NextStripWidth(c.seconds, c.width, c.elapsed, c.target), c.next)
        << c.seconds << " s for strips of " << c.width << " pixels, one took " << c.elapsed << " s, target "
        << c.target;
}

struct StripCall {
  int x;
  int width;
};
bool operator==(const StripCall& a, const StripCall& b) { return a.x == b.x && a.width == b.width; }
std::ostream& operator<<(std::ostream& out, const StripCall& s) { return out << "{" << s.x << ", " << s.width << "}"; }

TEST(TextureStripsTest, StripsStartOnePixelWideAndFollowTheirMeasuredTimes) {
  // Each strip "takes" the time the case gives it for its width; the timers
  // read the test's clock.
  const struct {
    const char* what;
    int target;
    double seconds;
    std::function<double(int)> cost; // seconds for a strip of that width
    std::vector<StripCall> first;    // the first strips
    // Counts the unlisted strips too. With strips of 4 on a target of 512, one pixel is covered
    // first and the other 511 take 128 strips; the last starts at 509 and runs to 513, as strips
    // are not cut at the edge.
    std::size_t count;               // how many in all
  } cases[] = {
      {"0.25 s at width 1: strips of 4 from then on", 512, 1.0, [](int w) { return 0.25 * w; },
       {{0, 1}, {1, 4}, {5, 4}, {9, 4}}, 1 + 128},
      {"a fast strip, then the rest", 512, 1.0, [](int) { return 0.001; }, {{0, 1}, {1, 512}}, 2},
      {"measured at 0 s, then the rest", 300, 1.0, [](int) { return 0.0; }, {{0, 1}, {1, 300}}, 2},
      {"slower than wanted: one pixel at a time", 3, 1.0, [](int) { return 5.0; }, {{0, 1}, {1, 1}, {2, 1}}, 3},
      {"half a second wanted, a pixel takes 1/16 s", 64, 0.5, [](int w) { return w / 16.0; },
       {{0, 1}, {1, 8}, {9, 8}}, 1 + 8},
      {"a target one pixel wide", 1, 1.0, [](int) { return 0.0; }, {{0, 1}}, 1},
      {"an empty target", 0, 1.0, [](int) { return 0.0; }, {}, 0},
  };
  for (const auto& c : cases) {
    VexTest::ManualTime time;
    std::vector<StripCall> strips;
    RunStrips(c.target, c.seconds, [&](int x, int width) {
      strips.push_back({x, width});
      // Moving the clock inside the callback makes the cost count as the time of this strip, which
      // sets the next width.
      time.Advance(c.cost(width));
    });
    ASSERT_EQ(strips.size(), c.count) << c.what;
    for (std::size_t i = 0; i < c.first.size(); ++i) EXPECT_EQ(strips[i], c.first[i]) << c.what << ", strip " << i;
    // Each strip starts where the last ended; the last reaches the edge.
    for (std::size_t i = 1; i < strips.size(); ++i)
      EXPECT_EQ(strips[i].x, strips[i - 1].x + strips[i - 1].width) << c.what;
    // An empty target makes no call, and back() on an empty vector is undefined.
    if (!strips.empty()) {
      EXPECT_GE(strips.back().x + strips.back().width, c.target) << c.what;
    }
  }
}

// --- Stored records

Array<uchar> Bytes(const std::string& text) {
  return Array<uchar>(reinterpret_cast<const uchar*>(text.data()), static_cast<uint>(text.size()));
}
std::string Text(const Array<uchar>& bytes) { return std::string(reinterpret_cast<const char*>(bytes.data), bytes.size); }

// A stream of version 0 holding one record's fields.
std::string RecordStream(const std::string& width, const std::string& height, const std::string& format,
                         const std::string& pixels) {
  // The length is given because a string built from the bare literal would end at its first zero
  // byte.
  return std::string("\0\0\0\0", 4) + width + height + format + pixels;
}
// 0x8058 with its low byte first, as a stream holds a format.
const std::string kRgba8("\x58\x80\0\0", 4);

TEST(TextureRecordTest, ARecordIsItsSizeCompactItsFormatRawAndItsPixelsAsAByteArray) {
  TextureRecord record;
  record.width = 300; // two bytes after 0xFE
  record.height = 1;
  record.format = EasyGL::TextureFormat::RGBA32F;
  // 300 * 1 pixels at four bytes each: pixels are bytes even though the format is a float one.
  record.pixels = Array<uchar>(1200);
  for (uint i = 0; i < record.pixels.size; ++i) record.pixels[i] = static_cast<uchar>(i * 7);
  LocationMemory stream;
  SaveObject(record, stream, 3);
  // Version 3 comes first in four bytes. 300 is 0x012C, written as FE 2C 01, while height 1 fits
  // in a single byte. The 1200 pixel bytes are counted by 0x04B0, written as FE B0 04.
  const std::string expected = std::string("\x03\0\0\0", 4) + std::string("\xFE\x2C\x01\x01") + std::string("\x14\x88\0\0", 4) +
                               "\xFE\xB0\x04" + Text(record.pixels);
  // The stream's buffer may be longer than the record, so the comparison takes just its start.
  ASSERT_GE(stream.data.size, expected.size());
  EXPECT_EQ(Text(stream.data).substr(0, expected.size()), expected);

  TextureRecord loaded;
  ASSERT_TRUE(LoadObject(loaded, stream, 0));
  EXPECT_EQ(loaded.width, 300u);
  EXPECT_EQ(loaded.height, 1u);
  EXPECT_EQ(loaded.format, EasyGL::TextureFormat::RGBA32F);
  EXPECT_TRUE(loaded.pixels == record.pixels);
}

TEST(TextureRecordTest, ADamagedRecordMakesTheLoaderInvalidAndKeepsNoPixels) {
  // A compact number above what two bytes hold has FF and four bytes, so 65536 is FF 00 00 01 00.
  // 65536 * 16384 * 4 is exactly 2^32, which wraps to 0 in 32 bits and would then agree with the
  // empty pixel array, so the size has to be refused on its own account.
  const struct {
    const char* what;
    std::string stream;
    bool valid;
  } cases[] = {
      {"2 x 2 with its 16 bytes", RecordStream("\x02", "\x02", kRgba8, "\x10" + std::string(16, 'p')), true},
      {"0 x 0 without pixels", RecordStream(std::string(1, '\0'), std::string(1, '\0'), kRgba8, std::string(1, '\0')), true},
      {"a pixel short", RecordStream("\x02", "\x02", kRgba8, "\x0F" + std::string(15, 'p')), false},
      {"a pixel too many", RecordStream("\x02", "\x02", kRgba8, "\x14" + std::string(20, 'p')), false},
      {"pixels for no size", RecordStream(std::string(1, '\0'), std::string(1, '\0'), kRgba8, "\x04pppp"), false},
      {"width x height x 4 past 32 bits",
       RecordStream(std::string("\xFF\0\0\x01\0", 5), std::string("\xFF\0\0\x01\0", 5), kRgba8, std::string(1, '\0')), false},
      {"65536 x 16384: exactly 2^32 bytes wanted, none given",
       RecordStream(std::string("\xFF\0\0\x01\0", 5), std::string("\xFE\0\x40", 3), kRgba8, std::string(1, '\0')), false},
      {"an unknown format", RecordStream("\x01", "\x01", std::string("\x01\x02\x03\x04", 4), "\x04pppp"), false},
      {"cut inside the format", RecordStream("\x01", "\x01", std::string("\x58\x80", 2), ""), false},
      {"a count larger than the stream", RecordStream("\x01", "\x01", kRgba8, "\x04pp"), false},
  };
  for (const auto& c : cases) {
    LocationMemory stream(Bytes(c.stream));
    TextureRecord record;
    EXPECT_EQ(LoadObject(record, stream, 0), c.valid) << c.what;
    if (!c.valid) {
      EXPECT_EQ(record.pixels.size, 0u) << c.what;
      EXPECT_EQ(record.pixels.data, nullptr) << c.what;
    } else {
      uint bytes = 0;
      ASSERT_TRUE(RgbaByteCount(record.width, record.height, bytes)) << c.what;
      EXPECT_EQ(record.pixels.size, bytes) << c.what;
    }
  }
}

TEST(TextureRecordTest, OnlyTheEnumeratedFormatsAreTextureFormats) {
  using F = EasyGL::TextureFormat;
  for (int format : {F::R8, F::RG8, F::RGB8, F::RGBA8, F::R16F, F::RGBA16F, F::R32F, F::RGB32F, F::RGBA32F})
    EXPECT_TRUE(IsTextureFormat(format)) << format;
  for (int other : {0, -1, 0x1908, 0x8057, 0x8059, 0x7FFFFFFF}) EXPECT_FALSE(IsTextureFormat(other)) << other;
  uint bytes = 7;
  EXPECT_TRUE(RgbaByteCount(16384, 16383, bytes));
  EXPECT_EQ(bytes, 16384u * 16383u * 4u);
  EXPECT_FALSE(RgbaByteCount(65536, 16384, bytes));
  EXPECT_TRUE(RgbaByteCount(0, 0xFFFFFFFFu, bytes));
  EXPECT_EQ(bytes, 0u);
}

// --- Pixel edits

TEST(TexturePixelsTest, MakeOpaqueSetsEveryAlphaAndFlipRowsReversesTheRows) {
  // Rows of two pixels: row r holds the bytes r*8 ... r*8 + 7.
  for (uint height : {0u, 1u, 2u, 3u, 4u}) {
    std::vector<uchar> pixels;
    for (uint i = 0; i < height * 8; ++i) pixels.push_back(static_cast<uchar>(i));
    // FlipRows works in place, so it gets a copy and the original rows stay as the expected
    // values.
    std::vector<uchar> flipped(pixels);
    FlipRows(flipped.data(), 2, height);
    // Row r must come from row height - 1 - r. With height 3, rows 0 and 2 change places and row 1
    // stays.
    for (uint row = 0; row < height; ++row)
      for (uint b = 0; b < 8; ++b)
        EXPECT_EQ(flipped[row * 8 + b], pixels[(height - 1 - row) * 8 + b]) << "height " << height << ", row " << row;
    // The count is in pixels, two a row, not in bytes. Just the bytes at index 3, 7, 11 and so on
    // may change.
    MakeOpaque(pixels.data(), height * 2);
    for (uint i = 0; i < pixels.size(); ++i)
      EXPECT_EQ(pixels[i], i % 4 == 3 ? 255 : static_cast<uchar>(i)) << "height " << height << ", byte " << i;
  }
}

} // namespace
