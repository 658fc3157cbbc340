/*
 * Wraps a vector as a last-in, first-out stack that checks for a full stack in Push and for an
 * empty one in Top and Pop.
 */
#pragma once

#include <Vex/Assert.h>

#include <vector>

namespace Vex {

// A bounded stack: every stack of the engine holds at most MaxElements.
template <class T>
class Stack {
public:
  static const unsigned MaxElements = 100;

  void Push(const T& element) {
    if (!(elements.size() < MaxElements)) VEX_ASSERT_FAILURE("src/engine/Vex/Stack", 50, "elements.size() < MaxElements");
    elements.push_back(element);
  }
  // The reference points into the vector, so a later Push can move the elements and leave it
  // dangling.
  T& Top() {
    if (!(elements.size())) VEX_ASSERT_FAILURE("src/engine/Vex/Stack", 27, "elements.size()");
    return elements.back();
  }
  const T& Top() const { return const_cast<Stack*>(this)->Top(); }
  void Pop() {
    if (!(elements.size())) VEX_ASSERT_FAILURE("src/engine/Vex/Stack", 45, "elements.size()");
    elements.pop_back();
  }

  unsigned Size() const { return static_cast<unsigned>(elements.size()); }
  bool Empty() const { return elements.empty(); }

private:
  std::vector<T> elements;
};

} // namespace Vex
