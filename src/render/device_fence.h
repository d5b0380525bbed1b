// DeviceFence: waits until the device has finished everything issued so
// far, through one event query made on first use. Timing a piece of the
// frame needs the device idle before and after it, as the device works
// behind the calls.
#pragma once

#include "platform/d3d9/d3d9.h"

class DeviceFence {
 public:
  DeviceFence() = default;
  DeviceFence(const DeviceFence&) = delete;
  DeviceFence& operator=(const DeviceFence&) = delete;
  ~DeviceFence();

  // False when the device cannot make or issue the query; nothing is
  // waited for then.
  bool wait(IDirect3DDevice9* device);
  // Drops the query; due before its device goes, and done by wait itself
  // when it is handed another device.
  void release();

 private:
  IDirect3DDevice9* device_ = nullptr;
  IDirect3DQuery9* query_ = nullptr;
};
