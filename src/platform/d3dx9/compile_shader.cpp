/*
 * Compiles HLSL into a shader blob and, on request, a constant table for setting the program's
 * named constants. Profile, entry point, flags and macros are gathered into one options object for
 * the compiler; the blob and the table are then both built before either is handed out. The
 * outputs are cleared first, so they stay null on failure, apart from the message buffer.
 */
#include "platform/d3d9/shader_blob.h"
#include "platform/d3dx9/buffer_impl.h"
#include "platform/d3dx9/constant_table.h"
#include "platform/d3dx9/d3dx9.h"
#include "platform/d3dx9/hlsl_compiler.h"

HRESULT D3DXCompileShader(LPCSTR pSrcData, UINT srcDataLen, const D3DXMACRO* pDefines, LPD3DXINCLUDE pInclude,
                          LPCSTR pFunctionName, LPCSTR pProfile, DWORD Flags, LPD3DXBUFFER* ppShader,
                          LPD3DXBUFFER* ppErrorMsgs, LPD3DXCONSTANTTABLE* ppConstantTable) {
  if (ppShader != nullptr) *ppShader = nullptr;
  if (ppErrorMsgs != nullptr) *ppErrorMsgs = nullptr;
  if (ppConstantTable != nullptr) *ppConstantTable = nullptr;
  if (pSrcData == nullptr || pFunctionName == nullptr || pProfile == nullptr) {
    return D3DERR_INVALIDCALL;
  }
  if (pInclude != nullptr) {
    return d3dx9::failWithMessage("error: include handlers are not supported\n", ppErrorMsgs, E_INVALIDARG);
  }

  d3dx9::HlslOptions options;
  // Besides rejecting unknown names, this fills the profile whose stage the blob is encoded with
  // below.
  if (!d3dx9::parseCompileProfile(pProfile, options.profile)) {
    return d3dx9::failWithMessage(std::string("error: unknown profile '") + pProfile + "'\n", ppErrorMsgs,
                                  E_FAIL);
  }
  options.entryPoint = pFunctionName;
  options.rowMajorMatrices = (Flags & D3DXSHADER_PACKMATRIX_ROWMAJOR) != 0;
  options.flags = Flags;
  // The list ends at the first entry with a null Name; a null Definition defines the macro as
  // empty text.
  for (const D3DXMACRO* m = pDefines; m != nullptr && m->Name != nullptr; ++m) {
    options.defines.emplace_back(m->Name, m->Definition != nullptr ? m->Definition : "");
  }

  d3dx9::CompiledShader compiled;
  std::string errors;
  if (!d3dx9::compileHlsl(d3dx9::sourceText(pSrcData, srcDataLen), options, compiled, errors)) {
    // The general message stands in when the compiler reports none, so the caller's error text is
    // not empty.
    return d3dx9::failWithMessage(errors.empty() ? "error: compilation failed\n" : errors, ppErrorMsgs, E_FAIL);
  }

  const std::vector<DWORD> blob = shader_blob::encode(options.profile.stage, compiled.glsl);
  LPD3DXBUFFER code = d3dx9::makeBuffer(blob.data(), blob.size() * sizeof(DWORD));
  LPD3DXCONSTANTTABLE table = nullptr;
  // The constants are moved into the table, so compiled.constants must not be read after this.
  if (ppConstantTable != nullptr) table = d3dx9::makeConstantTable(std::move(compiled.constants));
  // A null table is a failure only if one was asked for. Whichever object was made is released,
  // since the caller receives neither.
  if (code == nullptr || (ppConstantTable != nullptr && table == nullptr)) {
    if (code != nullptr) code->Release();
    if (table != nullptr) table->Release();
    return E_OUTOFMEMORY;
  }
  if (ppShader != nullptr) {
    *ppShader = code;
  } else {
    code->Release();
  }
  if (ppConstantTable != nullptr) *ppConstantTable = table;
  return S_OK;
}
