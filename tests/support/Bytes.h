#pragma once

#include <Vex/Array.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace VexTest {

// Text as an engine byte array and back.
inline Vex::Array<Vex::uchar> ToBytes(const std::string& text) {
  return Vex::Array<Vex::uchar>(reinterpret_cast<const Vex::uchar*>(text.data()), static_cast<Vex::uint>(text.size()));
}

// "<null>" for a null array.
inline std::string ToText(const Vex::Array<Vex::uchar>* bytes) {
  return bytes ? std::string(reinterpret_cast<const char*>(bytes->data), bytes->size) : std::string("<null>");
}

// An engine byte array of the bytes, or of the values written out
// (Bytes({0, 0xFE, 5})).
inline Vex::Array<Vex::uchar> Bytes(const std::vector<Vex::uchar>& bytes) {
  return Vex::Array<Vex::uchar>(bytes.data(), static_cast<Vex::uint>(bytes.size()));
}

inline Vex::Array<Vex::uchar> Bytes(std::initializer_list<int> values) {
  Vex::Array<Vex::uchar> bytes(static_cast<Vex::uint>(values.size()));
  Vex::uint i = 0;
  for (int value : values) bytes[i++] = static_cast<Vex::uchar>(value);
  return bytes;
}

} // namespace VexTest
