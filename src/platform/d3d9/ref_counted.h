// Reference counting shared by every object of the Direct3D 9 stand-in.
#pragma once

#include <cassert>

#include "platform/d3d9/d3d9_interfaces.h"

namespace d3d9gl {

// Counts objects handed out and not yet freed (d3d9LiveObjectCount).
void noteObjectCreated();
void noteObjectDestroyed();

// Implements AddRef/Release of an interface; the last Release deletes.
template <class Interface>
class RefCounted : public Interface {
 public:
  RefCounted() { noteObjectCreated(); }
  RefCounted(const RefCounted&) = delete;
  RefCounted& operator=(const RefCounted&) = delete;

  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    assert(references_ > 0);
    ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  ULONG referenceCount() const { return references_; }

 protected:
  ~RefCounted() override { noteObjectDestroyed(); }

 private:
  ULONG references_ = 1;
};

// Holds one reference; assigning or destroying releases the previous one.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(T* object) : object_(object) {
    if (object_) object_->AddRef();
  }
  Ref(const Ref& other) : Ref(other.object_) {}
  Ref& operator=(const Ref& other) {
    if (this != &other) reset(other.object_);
    return *this;
  }
  ~Ref() { reset(nullptr); }

  void reset(T* object) {
    if (object) object->AddRef();
    if (object_) object_->Release();
    object_ = object;
  }
  // Takes over a reference the caller already owns.
  void adopt(T* object) {
    if (object_) object_->Release();
    object_ = object;
  }
  T* get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  T* object_ = nullptr;
};

}  // namespace d3d9gl
