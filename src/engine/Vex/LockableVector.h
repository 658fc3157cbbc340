/*
 * Wraps a std::vector so that code walking it can request changes without invalidating its
 * iterators. Every change passes through Request, which queues it while the list is locked and
 * otherwise performs it at once. The lock is a flag, not a count, so Lock and Unlock must
 * alternate and cannot nest.
 */
#pragma once

#include <Vex/Assert.h>

#include <algorithm>
#include <vector>

namespace Vex {

// A list that may be changed while it is iterated: between Lock and Unlock
// additions and removals are recorded, and Unlock replays them in order.
template <class T>
class LockableVector {
public:
  LockableVector() : locked(false) {}

  void Lock() {
    if (!(!locked)) VEX_ASSERT_FAILURE("src/engine/Vex/LockableVector", 36, "!locked");
    locked = true;
  }
  void Unlock() {
    if (!(locked)) VEX_ASSERT_FAILURE("src/engine/Vex/LockableVector", 41, "locked");
    locked = false;
    std::vector<Change> replay;
    // The swap leaves the queue empty for the next Lock, and the loop walks a local list that
    // later requests cannot touch.
    replay.swap(changes);
    for (const Change& change : replay) Perform(change);
  }
  bool IsLocked() const { return locked; }

  void Add(const T& element) { Request(Change{Change::kAdd, element}); }
  void Remove(const T& element) { Request(Change{Change::kRemove, element}); }
  // The T() only fills the unused field, but it means Clear needs a default-constructible T.
  void Clear() { Request(Change{Change::kClear, T()}); }

  // Counts performed changes only: an element added under the lock does not show until Unlock.
  std::size_t size() const { return elements.size(); }
  bool empty() const { return elements.empty(); }
  T& operator[](std::size_t index) { return elements[index]; }
  const T& operator[](std::size_t index) const { return elements[index]; }
  typename std::vector<T>::iterator begin() { return elements.begin(); }
  typename std::vector<T>::iterator end() { return elements.end(); }
  typename std::vector<T>::const_iterator begin() const { return elements.begin(); }
  typename std::vector<T>::const_iterator end() const { return elements.end(); }

private:
  struct Change {
    enum Kind { kAdd, kRemove, kClear } kind;
    T element;
  };

  void Request(const Change& change) {
    if (locked)
      changes.push_back(change);
    else
      Perform(change);
  }
  void Perform(const Change& change) {
    switch (change.kind) {
    case Change::kAdd:
      elements.push_back(change.element);
      break;
    case Change::kRemove: {
      typename std::vector<T>::iterator it = std::find(elements.begin(), elements.end(), change.element);
      // Erases the first match only, so removing a from {a, b, a} leaves {b, a}; a missing element
      // is ignored.
      if (it != elements.end()) elements.erase(it);
      break;
    }
    case Change::kClear:
      elements.clear();
      break;
    }
  }

  std::vector<T> elements;
  bool locked;
  std::vector<Change> changes;
};

} // namespace Vex
