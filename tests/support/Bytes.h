#pragma once

#include <Vex/Array.h>

#include <string>

namespace VexTest {

// Text as an engine byte array and back.
inline Vex::Array<Vex::uchar> ToBytes(const std::string& text) {
  return Vex::Array<Vex::uchar>(reinterpret_cast<const Vex::uchar*>(text.data()), static_cast<Vex::uint>(text.size()));
}

// "<null>" for a null array.
inline std::string ToText(const Vex::Array<Vex::uchar>* bytes) {
  return bytes ? std::string(reinterpret_cast<const char*>(bytes->data), bytes->size) : std::string("<null>");
}

} // namespace VexTest
