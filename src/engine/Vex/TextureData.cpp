/*
 * Handles texture data in plain memory: it checks a stored record as it loads, paces the strips of
 * a shader pass by the clock, and edits RGBA pixels in place. A loaded record is accepted only
 * after its format and pixel count pass the checks here. RunStrips feeds the time of each strip to
 * NextStripWidth to size the following one.
 */
#include <Vex/TextureData.h>

#include <Vex/Timer.h>

#include <algorithm>

namespace Vex {

bool IsTextureFormat(int value) {
  using F = EasyGL::TextureFormat;
  for (int known : {F::R8, F::RG8, F::RGB8, F::RGBA8, F::R16F, F::RGBA16F, F::R32F, F::RGB32F, F::RGBA32F})
    if (value == known) return true;
  return false;
}

bool RgbaByteCount(uint width, uint height, uint& bytes) {
  const uint64 count = static_cast<uint64>(width) * height * 4;
  if (count > 0xFFFFFFFFu) return false;
  bytes = static_cast<uint>(count);
  return true;
}

void Serialize(TextureRecord& record, Serializer& serializer) {
  Serialize(record.width, serializer);
  Serialize(record.height, serializer);
  // Goes through a plain int so that a loaded value is checked before it becomes the enum; a
  // rejected record keeps its earlier format.
  int format = record.format;
  serializer.SerializeBytes(&format, 4);
  Serialize(record.pixels, serializer);
  if (!serializer.IsLoading()) return;
  uint expected = 0;
  if (!serializer.IsValid() || !IsTextureFormat(format) || !RgbaByteCount(record.width, record.height, expected) ||
      record.pixels.size != expected) {
    serializer.Invalidate();
    record.pixels.Resize(0);
    return;
  }
  record.format = static_cast<EasyGL::TextureFormat::Enum>(format);
}

int NextStripWidth(double seconds, int width, double elapsed, int targetWidth) {
  const int widest = std::max(targetWidth, 1);
  // No measurable time: as wide as the target.
  if (!(elapsed > 0)) return widest;
  // With seconds 0.5, a 4-pixel strip that took 0.125 s gives 0.5 * 4 / 0.125 = 16 pixels.
  double next = seconds * width / elapsed;
  // Also a ratio that is not a number.
  if (!(next >= 1)) return 1;
  if (next > widest) return widest;
  return static_cast<int>(next);
}

void RunStrips(int targetWidth, double seconds, const std::function<void(int x, int width)>& drawStrip) {
  Timer timer;
  int width = 1;
  // Wide enough for the last strip's end, past the target's edge.
  for (long long x = 0; x < targetWidth;) {
    timer.Reset();
    drawStrip(static_cast<int>(x), width);
    const double elapsed = timer.GetElapsed();
    // The width is at least 1, so x advances on every pass and the loop ends.
    x += width;
    width = NextStripWidth(seconds, width, elapsed, targetWidth);
  }
}

void MakeOpaque(uchar* rgba, uint pixels) {
  for (uint i = 0; i < pixels; ++i) rgba[i * 4 + 3] = 255;
}

void FlipRows(uchar* rgba, uint width, uint height) {
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  // bottom is one past the lower row of the pair: 3 rows swap 0 with 2 and leave the middle one.
  for (uint top = 0, bottom = height; top + 1 < bottom; ++top, --bottom)
    std::swap_ranges(rgba + top * row, rgba + (top + 1) * row, rgba + (bottom - 1) * row);
}

} // namespace Vex
