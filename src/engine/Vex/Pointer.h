/*
 * Wraps a raw pointer so that -> and * stop at null, while Get, the bool test and the comparisons
 * read it unchecked. Nothing here tracks the object's lifetime, so a Pointer to a deleted object
 * still passes the check.
 */
#pragma once

#include <Vex/Assert.h>

namespace Vex {

// A checked pointer that owns nothing.
template <class T>
class Pointer {
public:
  Pointer() : pointer(nullptr) {}
  Pointer(T* object) : pointer(object) {}

  Pointer& operator=(T* object) {
    pointer = object;
    return *this;
  }

  T* operator->() const { return Checked(); }
  T& operator*() const { return *Checked(); }

  T* Get() const { return pointer; }
  explicit operator bool() const { return pointer != nullptr; }
  bool operator==(const Pointer& other) const { return pointer == other.pointer; }
  bool operator!=(const Pointer& other) const { return pointer != other.pointer; }

private:
  T* Checked() const {
    if (!pointer) VEX_ASSERT_FAILURE("src/engine/Vex/Pointer", 60, "!\"Attempt to dereference null pointer.\"");
    return pointer;
  }

  T* pointer;
};

} // namespace Vex
