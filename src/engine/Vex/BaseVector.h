/*
 * Keeps items in one heap block, of which the first _size are in use and the rest are already
 * constructed spares. Append fills the spares and calls Reserve when none is left. T therefore
 * needs a default constructor and assignment.
 */
#pragma once

#include <Vex/Assert.h>
#include <Vex/Types.h>

#include <utility>

namespace Vex {

// A growable vector that owns its items and checks every index.
template <class T>
class BaseVector {
public:
  BaseVector() : items(nullptr), _size(0), capacity(0) {}
  BaseVector(const BaseVector& other) : BaseVector() {
    Reserve(other._size);
    for (uint i = 0; i < other._size; ++i) Append(other.items[i]);
  }
  BaseVector& operator=(const BaseVector& other) {
    if (this != &other) {
      // The copy is finished before anything is swapped, so a throwing allocation leaves this
      // vector as it was; the old block is freed with copy.
      BaseVector copy(other);
      std::swap(items, copy.items);
      std::swap(_size, copy._size);
      std::swap(capacity, copy.capacity);
    }
    return *this;
  }
  ~BaseVector() { delete[] items; }

  T& operator[](uint index) {
    if (!(index < _size)) VEX_ASSERT_FAILURE("src/engine/Vex/BaseVector", 33, "index < _size");
    return items[index];
  }
  const T& operator[](uint index) const { return (*const_cast<BaseVector*>(this))[index]; }

  void Append(const T& item) {
    // Capacity goes 0, 8, 16, 32 and so on.
    if (_size == capacity) Reserve(capacity ? capacity * 2 : 8);
    items[_size++] = item;
  }
  // Keeps the block, and the old items are not destroyed until overwritten or freed.
  void Clear() { _size = 0; }
  uint Size() const { return _size; }

  // Growing moves the items to a new block, so references and pointers to them stop being valid.
  void Reserve(uint count) {
    if (count <= capacity) return;
    T* grown = new T[count];
    for (uint i = 0; i < _size; ++i) grown[i] = std::move(items[i]);
    delete[] items;
    items = grown;
    capacity = count;
  }

private:
  T* items;
  uint _size;
  uint capacity;
};

} // namespace Vex
