// Our D3DX9 utility layer: the shader compiler and assembler, constant
// tables, buffers and the orthographic matrix that the renderer uses.
//
// What it implements:
//  - D3DXCompileShader: Direct3D 9 HLSL (entry point given by name, profiles
//    vs_1_1 .. vs_3_0 and ps_1_1 .. ps_3_0 with the 2_a/2_b/_sw variants)
//    compiled to GLSL 4.50 through glslang's HLSL front end and SPIRV-Cross.
//    The result is a shader blob (platform/d3d9/shader_blob.h) and a
//    constant table whose globals occupy float registers: register(cN)
//    where the program says so, otherwise the lowest free ones in
//    declaration order; a scalar or vector takes one register, a matrix
//    one per column (HLSL's default column_major packing) or per row
//    (row_major), an array one such run per element. Samplers keep their
//    register(sN); the others take the lowest free units.
//  - D3DXAssembleShader: Direct3D 9 vertex (vs.1.1 .. vs.3.0) and pixel
//    (ps.1.x .. ps.3.0) assembly, "vs.2.0" or "vs_2_0" spellings, translated
//    to GLSL by our own code. Assembly has no constant table; cN reads
//    float register N of its stage.
//  - ID3DXConstantTable: lookup by name, descriptions, and SetVector,
//    SetMatrix, SetFloat (and the array forms), which write the device's
//    float registers of the table's stage.
//  - D3DXGetVertexShaderProfile, D3DXGetPixelShaderProfile from the device's
//    caps; D3DXMatrixOrthoOffCenterLH with Direct3D's formula.
//
// What it does not: effects, #include through an ID3DXInclude, macros in
// assembly, integer and boolean constant registers and vertex texture
// samplers (such programs are a compile error, not silently wrong values),
// assembly flow control (if, rep, loop, call, ...) and the shader-model-1
// texture addressing instructions beyond tex, texcoord, texcrd and texkill.
// Shader-model-1 pixel programs take their textures as 2D.
//
// Failures: a negative HRESULT; compile and assembly errors also return the
// message text (one message per line, assembly messages naming their line)
// in the error buffer.
#pragma once

#include "platform/d3d9/d3d9.h"
#include "platform/win32/win32_types.h"

using LPDIRECT3DDEVICE9 = IDirect3DDevice9*;

// ---------------------------------------------------------------------------
// Math types

struct D3DXVECTOR2 {
  FLOAT x, y;
  D3DXVECTOR2() = default;
  D3DXVECTOR2(FLOAT x_, FLOAT y_) : x(x_), y(y_) {}
};

struct D3DXVECTOR3 {
  FLOAT x, y, z;
  D3DXVECTOR3() = default;
  D3DXVECTOR3(FLOAT x_, FLOAT y_, FLOAT z_) : x(x_), y(y_), z(z_) {}
};

struct D3DXVECTOR4 {
  FLOAT x, y, z, w;
  D3DXVECTOR4() = default;
  D3DXVECTOR4(FLOAT x_, FLOAT y_, FLOAT z_, FLOAT w_) : x(x_), y(y_), z(z_), w(w_) {}
  explicit D3DXVECTOR4(const FLOAT* f) : x(f[0]), y(f[1]), z(f[2]), w(f[3]) {}
  operator FLOAT*() { return &x; }
  operator const FLOAT*() const { return &x; }
};

// Element (r, c) is m[r][c], stored row after row; usable wherever a
// D3DMATRIX is (SetTransform).
struct D3DXMATRIX : D3DMATRIX {
  D3DXMATRIX() = default;
  explicit D3DXMATRIX(const FLOAT* f) {
    for (int i = 0; i < 16; ++i) m[i / 4][i % 4] = f[i];
  }
  D3DXMATRIX(FLOAT f11, FLOAT f12, FLOAT f13, FLOAT f14, FLOAT f21, FLOAT f22, FLOAT f23, FLOAT f24, FLOAT f31,
             FLOAT f32, FLOAT f33, FLOAT f34, FLOAT f41, FLOAT f42, FLOAT f43, FLOAT f44) {
    const FLOAT f[16] = {f11, f12, f13, f14, f21, f22, f23, f24, f31, f32, f33, f34, f41, f42, f43, f44};
    for (int i = 0; i < 16; ++i) m[i / 4][i % 4] = f[i];
  }
  FLOAT& operator()(UINT row, UINT col) { return m[row][col]; }
  FLOAT operator()(UINT row, UINT col) const { return m[row][col]; }
  operator FLOAT*() { return &_11; }
  operator const FLOAT*() const { return &_11; }
};

// Left-handed orthographic projection for row vectors (v' = v * M):
// x from [l, r] and y from [b, t] to [-1, 1], z from [zn, zf] to [0, 1].
D3DXMATRIX* D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* pOut, FLOAT l, FLOAT r, FLOAT b, FLOAT t, FLOAT zn, FLOAT zf);

// ---------------------------------------------------------------------------
// Buffers

struct ID3DXBuffer {
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  virtual LPVOID GetBufferPointer() = 0;
  virtual DWORD GetBufferSize() = 0;

 protected:
  virtual ~ID3DXBuffer() = default;
};
using LPD3DXBUFFER = ID3DXBuffer*;

// A new buffer of size zeroed bytes with one reference.
HRESULT D3DXCreateBuffer(DWORD size, LPD3DXBUFFER* ppBuffer);

// ---------------------------------------------------------------------------
// Constant tables

using D3DXHANDLE = LPCSTR;

enum D3DXREGISTER_SET {
  D3DXRS_BOOL = 0,
  D3DXRS_INT4 = 1,
  D3DXRS_FLOAT4 = 2,
  D3DXRS_SAMPLER = 3,
};

enum D3DXPARAMETER_CLASS {
  D3DXPC_SCALAR = 0,
  D3DXPC_VECTOR = 1,
  D3DXPC_MATRIX_ROWS = 2,
  D3DXPC_MATRIX_COLUMNS = 3,
  D3DXPC_OBJECT = 4,
  D3DXPC_STRUCT = 5,
};

enum D3DXPARAMETER_TYPE {
  D3DXPT_VOID = 0,
  D3DXPT_BOOL = 1,
  D3DXPT_INT = 2,
  D3DXPT_FLOAT = 3,
  D3DXPT_SAMPLER = 10,
  D3DXPT_SAMPLER1D = 11,
  D3DXPT_SAMPLER2D = 12,
  D3DXPT_SAMPLER3D = 13,
  D3DXPT_SAMPLERCUBE = 14,
};

struct D3DXCONSTANT_DESC {
  LPCSTR Name;
  D3DXREGISTER_SET RegisterSet;
  UINT RegisterIndex;
  UINT RegisterCount;
  D3DXPARAMETER_CLASS Class;
  D3DXPARAMETER_TYPE Type;
  UINT Rows;
  UINT Columns;
  UINT Elements;
  UINT StructMembers;
  UINT Bytes;
  LPCVOID DefaultValue;
};

struct D3DXCONSTANTTABLE_DESC {
  LPCSTR Creator;
  DWORD Version;  // D3DVS_VERSION / D3DPS_VERSION style: 0xFFFE0300, 0xFFFF0300, ...
  UINT Constants;
};

struct ID3DXConstantTable {
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  virtual HRESULT GetDesc(D3DXCONSTANTTABLE_DESC* pDesc) = 0;
  // pCount: in, room in pDesc (at least 1); out, descriptions written.
  virtual HRESULT GetConstantDesc(D3DXHANDLE hConstant, D3DXCONSTANT_DESC* pDesc, UINT* pCount) = 0;
  virtual UINT GetSamplerIndex(D3DXHANDLE hConstant) = 0;  // (UINT)-1 when not a sampler
  // Top-level constants only: hConstant (the parent) must be null.
  virtual D3DXHANDLE GetConstant(D3DXHANDLE hConstant, UINT index) = 0;
  virtual D3DXHANDLE GetConstantByName(D3DXHANDLE hConstant, LPCSTR pName) = 0;

  virtual HRESULT SetFloat(LPDIRECT3DDEVICE9 pDevice, D3DXHANDLE hConstant, FLOAT f) = 0;
  virtual HRESULT SetFloatArray(LPDIRECT3DDEVICE9 pDevice, D3DXHANDLE hConstant, const FLOAT* pf,
                                UINT count) = 0;
  virtual HRESULT SetVector(LPDIRECT3DDEVICE9 pDevice, D3DXHANDLE hConstant, const D3DXVECTOR4* pVector) = 0;
  virtual HRESULT SetVectorArray(LPDIRECT3DDEVICE9 pDevice, D3DXHANDLE hConstant, const D3DXVECTOR4* pVector,
                                 UINT count) = 0;
  virtual HRESULT SetMatrix(LPDIRECT3DDEVICE9 pDevice, D3DXHANDLE hConstant, const D3DXMATRIX* pMatrix) = 0;
  virtual HRESULT SetMatrixTranspose(LPDIRECT3DDEVICE9 pDevice, D3DXHANDLE hConstant,
                                     const D3DXMATRIX* pMatrix) = 0;

 protected:
  virtual ~ID3DXConstantTable() = default;
};
using LPD3DXCONSTANTTABLE = ID3DXConstantTable*;

// ---------------------------------------------------------------------------
// Compiling and assembling

struct D3DXMACRO {
  LPCSTR Name;
  LPCSTR Definition;
};

// Includes are not supported: a non-null include handler is refused with
// E_INVALIDARG, and an #include in the text is a compile error.
struct ID3DXInclude;
using LPD3DXINCLUDE = ID3DXInclude*;

#define D3DXSHADER_DEBUG (1 << 0)
#define D3DXSHADER_SKIPVALIDATION (1 << 1)
#define D3DXSHADER_SKIPOPTIMIZATION (1 << 2)
#define D3DXSHADER_PACKMATRIX_ROWMAJOR (1 << 3)
#define D3DXSHADER_PACKMATRIX_COLUMNMAJOR (1 << 4)
#define D3DXSHADER_PARTIALPRECISION (1 << 5)

#define D3DXERR_INVALIDDATA ((HRESULT)0x88760B59)

// pSrcData is srcDataLen bytes (a NUL inside ends the text early). On
// success *ppShader is the shader blob and, when asked for, *ppConstantTable
// the constant table; on failure *ppErrorMsgs (when asked for) holds the
// compiler's message text, NUL-terminated. Outputs not produced are null.
HRESULT D3DXCompileShader(LPCSTR pSrcData, UINT srcDataLen, const D3DXMACRO* pDefines, LPD3DXINCLUDE pInclude,
                          LPCSTR pFunctionName, LPCSTR pProfile, DWORD Flags, LPD3DXBUFFER* ppShader,
                          LPD3DXBUFFER* ppErrorMsgs, LPD3DXCONSTANTTABLE* ppConstantTable);

// Not a D3DX call: D3DXCompileShader keeps what it translates in folder
// (made when missing) and reads a program translated before from it; null
// or empty stops that. A folder that cannot be written is said once on
// standard error and then left alone. Turning it on prunes the folder:
// programs not read back for 30 days go, and beyond 8 MB the least
// recently used.
void d3dx9UseShaderCache(const char* folder);

HRESULT D3DXAssembleShader(LPCSTR pSrcData, UINT SrcDataLen, const D3DXMACRO* pDefines, LPD3DXINCLUDE pInclude,
                           DWORD Flags, LPD3DXBUFFER* ppShader, LPD3DXBUFFER* ppErrorMsgs);

// The highest profile the device supports ("vs_3_0", "ps_3_0", ...), or
// null for a null device or one without programmable shaders.
LPCSTR D3DXGetVertexShaderProfile(LPDIRECT3DDEVICE9 pDevice);
LPCSTR D3DXGetPixelShaderProfile(LPDIRECT3DDEVICE9 pDevice);
