#include "engine/base/Ref.h"

#include <cassert>

namespace engine {

Ref::~Ref() = default;

void Ref::release() {
  assert(references > 0);
  if (--references == 0) delete this;
}

Ref* Ref::autorelease() {
  AutoreleasePool::shared().add(this);
  return this;
}

AutoreleasePool& AutoreleasePool::shared() {
  // Never destroyed, like the director: objects still waiting at exit are
  // released by the host's last drain, not by static destruction.
  static AutoreleasePool* pool = new AutoreleasePool();
  return *pool;
}

void AutoreleasePool::drain() {
  std::vector<Ref*> batch;
  batch.swap(objects);
  for (Ref* object : batch) object->release();
}

}  // namespace engine
