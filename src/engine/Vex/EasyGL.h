#pragma once

// Typed OpenGL names: a buffer, a framebuffer and a program are all unsigned
// integers to OpenGL, and distinct types here, so that one cannot be passed
// where another is expected.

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

} // namespace EasyGL
} // namespace Vex
