/*
 * Turns shader assembly text into a blob: the text is parsed into a program, the program is
 * translated to GLSL, and the GLSL is encoded with the stage that the program's own version names.
 * Both output pointers are cleared before the first check, so a failing call leaves no stale
 * buffer behind.
 */
#include "platform/d3d9/shader_blob.h"
#include "platform/d3dx9/asm_parser.h"
#include "platform/d3dx9/asm_translator.h"
#include "platform/d3dx9/buffer_impl.h"
#include "platform/d3dx9/d3dx9.h"

HRESULT D3DXAssembleShader(LPCSTR pSrcData, UINT SrcDataLen, const D3DXMACRO* pDefines, LPD3DXINCLUDE pInclude,
                           DWORD /*Flags*/, LPD3DXBUFFER* ppShader, LPD3DXBUFFER* ppErrorMsgs) {
  if (ppShader != nullptr) *ppShader = nullptr;
  if (ppErrorMsgs != nullptr) *ppErrorMsgs = nullptr;
  if (pSrcData == nullptr) return D3DERR_INVALIDCALL;
  if (pInclude != nullptr || (pDefines != nullptr && pDefines->Name != nullptr)) {
    return d3dx9::failWithMessage("error: macros and include handlers are not supported in assembly\n",
                                  ppErrorMsgs, E_INVALIDARG);
  }
  const std::string text = d3dx9::sourceText(pSrcData, SrcDataLen);

  d3dx9::AsmProgram program;
  std::string errors;
  std::string glsl;
  // The translator runs only on a program that parsed, and both steps report through the same
  // errors string.
  if (!d3dx9::parseAssembly(text, program, errors) || !d3dx9::translateAssembly(program, glsl, errors)) {
    return d3dx9::failWithMessage(errors, ppErrorMsgs, D3DXERR_INVALIDDATA);
  }
  const std::vector<DWORD> blob = shader_blob::encode(program.version.stage, glsl);
  LPD3DXBUFFER code = d3dx9::makeBuffer(blob.data(), blob.size() * sizeof(DWORD));
  if (code == nullptr) return E_OUTOFMEMORY;
  if (ppShader != nullptr) {
    *ppShader = code;
  } else {
    // A caller that passes no ppShader still learns whether the text assembles; the buffer's one
    // reference is dropped here.
    code->Release();
  }
  return S_OK;
}
