/*
 * Pairs one retain with each entry added and one release with each entry dropped, so an object
 * pushed twice holds two references; reads return plain pointers without retaining.
 */
#pragma once
// A list of engine objects that retains its members while they are in it.

#include <algorithm>
#include <cstddef>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

template <class T>
class RefVector {
 public:
  RefVector() = default;
  RefVector(const RefVector& o) : items(o.items) { for (T* t : items) t->retain(); }
  RefVector& operator=(const RefVector& o) {
    if (this != &o) {
      // Retains the new members before the old ones are released with copy, so an object in both
      // lists survives.
      RefVector copy(o);
      std::swap(items, copy.items);
    }
    return *this;
  }
  ~RefVector() { clear(); }

  void pushBack(T* object) {
    if (!object) return;
    object->retain();
    items.push_back(object);
  }
  void erase(std::size_t index) {
    // Unchecked: index must be below size(). The entry goes first because release may delete the
    // object.
    T* object = items[index];
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(index));
    object->release();
  }
  void clear() {
    // Emptied before the releases, so a destructor they run finds no dying members here.
    std::vector<T*> old;
    old.swap(items);
    for (T* t : old) t->release();
  }
  bool contains(const T* object) const { return std::find(items.begin(), items.end(), object) != items.end(); }
  T* at(std::size_t i) const { return items.at(i); }
  T* front() const { return items.front(); }
  std::size_t size() const { return items.size(); }
  bool empty() const { return items.empty(); }
  typename std::vector<T*>::const_iterator begin() const { return items.begin(); }
  typename std::vector<T*>::const_iterator end() const { return items.end(); }

 private:
  std::vector<T*> items;
};

}  // namespace engine
