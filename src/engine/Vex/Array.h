#pragma once

#include <Vex/Types.h>

#include <algorithm>
#include <cstddef>

namespace Vex {

// An owned block of `size` elements, deep-copied. Array<uchar> is the byte
// buffer that locations read and write and that the diff works on.
template <class T>
class Array {
public:
  T* data;
  uint size;

  Array() : data(nullptr), size(0) {}
  explicit Array(uint count) : data(count ? new T[count]() : nullptr), size(count) {}
  Array(const T* source, uint count) : Array(count) { std::copy(source, source + count, data); }
  Array(const Array& other) : Array(other.data, other.size) {}
  Array(Array&& other) noexcept : data(other.data), size(other.size) {
    other.data = nullptr;
    other.size = 0;
  }
  ~Array() { delete[] data; }

  Array& operator=(const Array& other) {
    if (this != &other) {
      Array copy(other);
      Swap(copy);
    }
    return *this;
  }
  Array& operator=(Array&& other) noexcept {
    if (this != &other) {
      delete[] data;
      data = other.data;
      size = other.size;
      other.data = nullptr;
      other.size = 0;
    }
    return *this;
  }

  // Resizing to a different count discards the contents.
  void Resize(uint count) {
    if (count == size) return;
    delete[] data;
    data = nullptr;
    size = 0;
    if (count) data = new T[count]();
    size = count;
  }

  // An array whose elements are left uninitialised, for a caller that
  // overwrites them all at once (reading a file into it, say).
  static Array Uninitialised(uint count) {
    Array array;
    if (count) array.data = new T[count];
    array.size = count;
    return array;
  }

  void Swap(Array& other) noexcept {
    std::swap(data, other.data);
    std::swap(size, other.size);
  }

  T& operator[](std::size_t index) { return data[index]; }
  const T& operator[](std::size_t index) const { return data[index]; }

  T* begin() { return data; }
  T* end() { return data + size; }
  const T* begin() const { return data; }
  const T* end() const { return data + size; }
};

template <class T>
bool operator==(const Array<T>& a, const Array<T>& b) {
  return a.size == b.size && std::equal(a.begin(), a.end(), b.begin());
}
template <class T>
bool operator!=(const Array<T>& a, const Array<T>& b) {
  return !(a == b);
}

} // namespace Vex
