/*
 * Names the highest shader profile that a device's caps reach, one function per stage. Both get
 * null for a null device, a failed caps query or a version below 1.1.
 */
#include "platform/d3dx9/d3dx9.h"

namespace {

D3DCAPS9 capsOf(LPDIRECT3DDEVICE9 device, bool& ok) {
  D3DCAPS9 caps{};
  ok = device != nullptr && SUCCEEDED(device->GetDeviceCaps(&caps));
  return caps;
}

}  // namespace

LPCSTR D3DXGetVertexShaderProfile(LPDIRECT3DDEVICE9 pDevice) {
  bool ok = false;
  const D3DCAPS9 caps = capsOf(pDevice, ok);
  if (!ok) return nullptr;
  const DWORD v = caps.VertexShaderVersion;
  // The major number lies above the minor in the token, so plain comparison orders versions; test
  // the highest first.
  if (v >= D3DVS_VERSION(3, 0)) return "vs_3_0";
  if (v >= D3DVS_VERSION(2, 0)) return "vs_2_0";
  if (v >= D3DVS_VERSION(1, 1)) return "vs_1_1";
  return nullptr;
}

LPCSTR D3DXGetPixelShaderProfile(LPDIRECT3DDEVICE9 pDevice) {
  bool ok = false;
  const D3DCAPS9 caps = capsOf(pDevice, ok);
  if (!ok) return nullptr;
  const DWORD v = caps.PixelShaderVersion;
  if (v >= D3DPS_VERSION(3, 0)) return "ps_3_0";
  if (v >= D3DPS_VERSION(2, 0)) return "ps_2_0";
  if (v >= D3DPS_VERSION(1, 4)) return "ps_1_4";
  // Versions 1.2 and 1.3 also end here.
  if (v >= D3DPS_VERSION(1, 1)) return "ps_1_1";
  return nullptr;
}
