#pragma once

#include <Vex/Assert.h>

namespace Vex {

// Base of objects shared through Reference: a 16-bit signed use count.
class RefCounted {
public:
  RefCounted() : count(0) {}
  RefCounted(const RefCounted&) : count(0) {}
  RefCounted& operator=(const RefCounted&) { return *this; }
  virtual ~RefCounted() {
    if (!(count == 0)) VEX_ASSERT_FAILURE("src/engine/Vex/Reference", 14, "count == 0");
  }

  short GetReferenceCount() const { return count; }
  void AddReference() { ++count; }
  // Drops one use; deletes the object when it was the last.
  void RemoveReference() {
    if (!(count > 0)) VEX_ASSERT_FAILURE("src/engine/Vex/Reference", 22, "count > 0");
    if (--count == 0) delete this;
  }

private:
  short count;
};

// Shares a RefCounted object: taking or copying adds one to its count,
// releasing subtracts one and deletes the object at the last release.
template <class T>
class Reference {
public:
  Reference() : object(nullptr) {}
  Reference(T* target) : object(target) { Acquire(); }
  Reference(const Reference& other) : object(other.object) { Acquire(); }
  template <class U>
  Reference(const Reference<U>& other) : object(other.Get()) { Acquire(); }
  ~Reference() { Release(); }

  Reference& operator=(const Reference& other) { return Assign(other.object); }
  Reference& operator=(T* target) { return Assign(target); }

  T* operator->() const { return Checked(); }
  T& operator*() const { return *Checked(); }

  T* Get() const { return object; }
  explicit operator bool() const { return object != nullptr; }
  bool operator==(const Reference& other) const { return object == other.object; }
  bool operator!=(const Reference& other) const { return object != other.object; }

private:
  void Acquire() {
    if (object) object->AddReference();
  }
  void Release() {
    T* old = object;
    object = nullptr;
    if (old) old->RemoveReference();
  }
  // Releases the old object before taking the new one.
  Reference& Assign(T* target) {
    if (target != object) {
      Release();
      object = target;
      Acquire();
    }
    return *this;
  }
  T* Checked() const {
    if (!object) VEX_ASSERT_FAILURE("src/engine/Vex/Reference", 89, "!\"Attempt to access null reference\"");
    return object;
  }

  T* object;
};

} // namespace Vex
