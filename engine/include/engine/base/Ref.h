#pragma once
// Reference counting for engine objects.
//
// - A new object starts with one reference, owned by whoever called new.
// - autorelease() hands that reference to the frame's pool: the object is
//   released when the current frame ends unless something retained it first.
//   Factories (Sprite::create and the game's create()) return auto-released
//   objects, so a node nobody adds to the tree is freed at the end of the frame.
// - A parent retains its children; RefVector retains its members; RefPtr is a
//   retaining smart pointer for C++ code.

#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

class Ref {
 public:
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  virtual ~Ref();

  void retain() { ++references; }
  // Drops one reference; the object deletes itself when none is left.
  void release();
  // Hands the caller's reference to the current frame's pool; returns this.
  Ref* autorelease();
  std::uint32_t getReferenceCount() const { return references; }

 protected:
  Ref() = default;

 private:
  std::uint32_t references = 1;
};

// The pool that auto-released objects wait in until the frame ends.
class AutoreleasePool {
 public:
  static AutoreleasePool& shared();
  void add(Ref* object) { objects.push_back(object); }
  // Releases everything added so far (objects added while draining wait for
  // the next drain). Called by the director at the end of every frame.
  void drain();
  std::size_t size() const { return objects.size(); }

 private:
  std::vector<Ref*> objects;
};

template <class T>
T* autoreleased(T* object) {
  if (object) object->autorelease();
  return object;
}

// Retaining pointer.
template <class T>
class RefPtr {
 public:
  RefPtr() = default;
  RefPtr(T* p) : ptr(p) { if (ptr) ptr->retain(); }  // NOLINT: implicit on purpose
  RefPtr(const RefPtr& o) : RefPtr(o.ptr) {}
  RefPtr(RefPtr&& o) noexcept : ptr(std::exchange(o.ptr, nullptr)) {}
  ~RefPtr() { if (ptr) ptr->release(); }
  RefPtr& operator=(RefPtr o) noexcept { std::swap(ptr, o.ptr); return *this; }
  T* get() const { return ptr; }
  T* operator->() const { return ptr; }
  T& operator*() const { return *ptr; }
  explicit operator bool() const { return ptr != nullptr; }
  bool operator==(const RefPtr& o) const { return ptr == o.ptr; }
  bool operator==(const T* p) const { return ptr == p; }

 private:
  T* ptr = nullptr;
};

}  // namespace engine
