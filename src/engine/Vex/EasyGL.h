#pragma once

// Typed OpenGL names: a buffer, a framebuffer and a program are all unsigned
// integers to OpenGL, and distinct types here, so that one cannot be passed
// where another is expected. And the formats a texture is made and read in,
// whose values are OpenGL's own constants.

namespace Vex {
namespace EasyGL {

// A T that converts to and from T only explicitly; N tells the kinds apart.
template <class T, int N>
class ExplicitTypedef {
public:
  ExplicitTypedef() : value() {}
  explicit ExplicitTypedef(T value) : value(value) {}

  T Get() const { return value; }
  explicit operator T() const { return value; }

  bool operator==(const ExplicitTypedef& other) const { return value == other.value; }
  bool operator!=(const ExplicitTypedef& other) const { return value != other.value; }
  bool operator<(const ExplicitTypedef& other) const { return value < other.value; }

private:
  T value;
};

// 0 is no object of each kind.
typedef ExplicitTypedef<unsigned, 0> Buffer;
typedef ExplicitTypedef<unsigned, 1> Framebuffer;
typedef ExplicitTypedef<unsigned, 2> Program;

// Internal formats of a texture.
struct TextureFormat {
  enum Enum : int {
    R8 = 0x8229,
    RG8 = 0x822B,
    RGB8 = 0x8051,
    RGBA8 = 0x8058,
    R16F = 0x822D,
    RGBA16F = 0x881A,
    R32F = 0x822E,
    RGB32F = 0x8815,
    RGBA32F = 0x8814
  };
};

// Layouts of pixels in client memory.
struct PixelFormat {
  enum Enum : int { Red = 0x1903, RG = 0x8227, RGB = 0x1907, RGBA = 0x1908, BGRA = 0x80E1 };
};

// Component types of pixels in client memory.
struct DataFormat {
  enum Enum : int {
    Byte = 0x1400,
    UnsignedByte = 0x1401,
    Short = 0x1402,
    UnsignedShort = 0x1403,
    Int = 0x1404,
    UnsignedInt = 0x1405,
    Float = 0x1406,
    HalfFloat = 0x140B
  };
};

} // namespace EasyGL
} // namespace Vex
