#include "render/device_fence.h"

#include <chrono>
#include <thread>

DeviceFence::~DeviceFence() { release(); }

void DeviceFence::release() {
  if (query_ != nullptr) query_->Release();
  query_ = nullptr;
  device_ = nullptr;
}

bool DeviceFence::wait(IDirect3DDevice9* device) {
  if (device == nullptr) return false;
  if (device != device_) release();
  if (query_ == nullptr) {
    if (FAILED(device->CreateQuery(D3DQUERYTYPE_EVENT, &query_))) {
      query_ = nullptr;
      return false;
    }
    device_ = device;
  }
  if (FAILED(query_->Issue(D3DISSUE_END))) return false;
  // Polls briefly, then sleeps between polls, so the waiting thread does
  // not take a core from the renderer's threads.
  for (int polls = 0;; ++polls) {
    HRESULT state = query_->GetData(nullptr, 0, D3DGETDATA_FLUSH);
    if (state != S_FALSE) return state == S_OK;
    if (polls > 100) std::this_thread::sleep_for(std::chrono::microseconds(20));
  }
}
