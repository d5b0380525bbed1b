/*
 * Keeps an object registered with at most one device: attachTo leaves the old device before
 * joining a new one, and destruction leaves the last.
 */
#include "platform/d3d9/device_child.h"

#include "platform/d3d9/gl_device.h"

namespace d3d9gl {

DeviceChild::~DeviceChild() {
  if (device_ != nullptr) device_->unregisterChild(this);
}

void DeviceChild::attachTo(GlDevice* device, D3DPOOL pool) {
  // Set before the early return, so attaching again to the same device can still change the pool.
  pool_ = pool;
  if (device_ == device) return;
  if (device_ != nullptr) device_->unregisterChild(this);
  device_ = device;
  if (device_ != nullptr) device_->registerChild(this);
}

bool DeviceChild::makeCurrent() const { return device_ != nullptr && device_->makeCurrent(); }

}  // namespace d3d9gl
