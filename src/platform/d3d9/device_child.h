// Objects that own OpenGL objects of one device register with it, so that a
// device released before them can free their OpenGL objects while its
// context still exists; they then live on as empty shells until released.
#pragma once

#include "platform/d3d9/d3d9_types.h"

namespace d3d9gl {

class GlDevice;

class DeviceChild {
 public:
  DeviceChild() = default;
  DeviceChild(const DeviceChild&) = delete;
  DeviceChild& operator=(const DeviceChild&) = delete;
  virtual ~DeviceChild();

  // Registers with the device; the pool decides whether Reset must wait
  // for the object to go.
  void attachTo(GlDevice* device, D3DPOOL pool);
  // Frees the OpenGL objects; safe to call more than once.
  virtual void releaseGl() = 0;

  GlDevice* device() const { return device_; }
  D3DPOOL pool() const { return pool_; }
  // Makes the device's context current; false when the device is gone.
  bool makeCurrent() const;

 private:
  friend class GlDevice;
  GlDevice* device_ = nullptr;
  D3DPOOL pool_ = D3DPOOL_MANAGED;
  DeviceChild* previous_ = nullptr;
  DeviceChild* next_ = nullptr;
};

}  // namespace d3d9gl
