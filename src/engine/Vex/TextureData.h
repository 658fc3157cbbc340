#pragma once

// What textures do without OpenGL, in every build: the stored record of a
// texture and its checks, the widths of the strip pass, and the pixel edits
// of screen captures and saved images. Internal.

#include <Vex/Array.h>
#include <Vex/EasyGL.h>
#include <Vex/Serializer.h>
#include <Vex/Types.h>

#include <functional>

namespace Vex {

// A texture as stored: width and height (compact), the internal format (4
// raw bytes), and the pixels as a byte array of width x height x 4 bytes,
// 8-bit RGBA, texture row 0 first. No class id.
struct TextureRecord {
  uint width = 0;
  uint height = 0;
  EasyGL::TextureFormat::Enum format = EasyGL::TextureFormat::RGBA8;
  Array<uchar> pixels;
};

// Whether the value is one of the TextureFormat enumerators.
bool IsTextureFormat(int value);
// The bytes of width x height 8-bit RGBA pixels in bytes; false when they
// would not fit 32 bits.
bool RgbaByteCount(uint width, uint height, uint& bytes);

// Loading: a record whose pixel array is not width x height x 4 bytes, or
// whose format is none the engine knows, makes the loader invalid. A texture
// uploads only a record that loaded valid, so nothing reads past its pixels.
void Serialize(TextureRecord& record, Serializer& serializer);

// The strip pass: how wide the next strip is after one of `width` pixels
// took `elapsed` seconds, when each should take `seconds`: seconds * width /
// elapsed, clamped in floating point to 1 ... targetWidth before it becomes
// an integer (a strip measured at 0 s or less, or as not a number, and a huge
// ratio give the target's width; a ratio that is not a number, 1).
int NextStripWidth(double seconds, int width, double elapsed, int targetWidth);
// Covers x from 0 to targetWidth with strips that start 1 pixel wide and are
// each timed (Timer) around drawStrip(x, width); the last may reach past the
// right edge.
void RunStrips(int targetWidth, double seconds, const std::function<void(int x, int width)>& drawStrip);

// Every alpha of the 8-bit RGBA pixels becomes 255.
void MakeOpaque(uchar* rgba, uint pixels);
// Reverses the order of the rows of width x height 8-bit RGBA pixels.
void FlipRows(uchar* rgba, uint width, uint height);

} // namespace Vex
