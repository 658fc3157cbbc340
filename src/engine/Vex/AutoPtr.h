#pragma once

#include <Vex/Assert.h>

namespace Vex {

// Owns one object. Copying or assigning from another AutoPtr moves the
// pointer and leaves the source null.
template <class T>
class AutoPtr {
public:
  AutoPtr() : pointer(nullptr) {}
  AutoPtr(T* object) : pointer(object) {}
  AutoPtr(AutoPtr& other) : pointer(other.Release()) {}
  AutoPtr(AutoPtr&& other) noexcept : pointer(other.Release()) {}
  template <class U>
  AutoPtr(AutoPtr<U>&& other) : pointer(other.Release()) {}
  ~AutoPtr() { delete pointer; }

  AutoPtr& operator=(T* object) {
    if (object != pointer) {
      T* old = pointer;
      pointer = object;
      delete old;
    }
    return *this;
  }
  AutoPtr& operator=(AutoPtr& other) { return *this = other.Release(); }
  AutoPtr& operator=(AutoPtr&& other) noexcept { return *this = other.Release(); }

  T* operator->() const {
    if (!pointer) VEX_ASSERT_FAILURE("src/engine/Vex/AutoPtr", 61, "!\"Attempt to access null autopointer\"");
    return pointer;
  }
  T& operator*() const {
    if (!pointer) VEX_ASSERT_FAILURE("src/engine/Vex/AutoPtr", 68, "!\"Attempt to access null autopointer\"");
    return *pointer;
  }

  T* Get() const { return pointer; }
  // Gives up ownership without deleting.
  T* Release() {
    T* object = pointer;
    pointer = nullptr;
    return object;
  }
  explicit operator bool() const { return pointer != nullptr; }

  // The serializer's pointer form loads into the raw pointer.
  T*& Raw() { return pointer; }

private:
  T* pointer;
};

} // namespace Vex
