/*
 * Lets callers look up a compiled program's constants and write their values to the device. The
 * setters share one path: find the constant, put the values in register order with packElements,
 * and pass the registers to write, which picks the vertex or pixel call by the program's stage.
 */
#include "platform/d3dx9/constant_table.h"

#include <new>

#include "platform/d3d9/shader_blob.h"

namespace d3dx9 {
namespace {

constexpr const char* kCreator = "HLSL to GLSL 4.50 (glslang, SPIRV-Cross)";

// The table starts with one reference, which belongs to the caller of makeConstantTable. The
// handles it gives out are pointers to the name strings inside data_, so data_ must not change
// after construction, and a handle is good only until the last Release.
class ConstantTable final : public ID3DXConstantTable {
 public:
  explicit ConstantTable(ConstantTableData data) : data_(std::move(data)) {}

  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT GetDesc(D3DXCONSTANTTABLE_DESC* pDesc) override {
    if (pDesc == nullptr) return D3DERR_INVALIDCALL;
    pDesc->Creator = kCreator;
    pDesc->Version = data_.version;
    pDesc->Constants = static_cast<UINT>(data_.constants.size());
    return S_OK;
  }

  HRESULT GetConstantDesc(D3DXHANDLE hConstant, D3DXCONSTANT_DESC* pDesc, UINT* pCount) override {
    const ConstantInfo* c = find(hConstant);
    // On entry *pCount is the room in pDesc, so zero is refused; on success it becomes 1, as one
    // description is written.
    if (c == nullptr || pDesc == nullptr || (pCount != nullptr && *pCount == 0)) {
      return D3DERR_INVALIDCALL;
    }
    // The name stays owned by the table and must not be used after the table is gone.
    pDesc->Name = c->name.c_str();
    pDesc->RegisterSet = c->registerSet;
    pDesc->RegisterIndex = c->registerIndex;
    pDesc->RegisterCount = c->registerCount;
    pDesc->Class = c->parameterClass;
    pDesc->Type = c->type;
    pDesc->Rows = c->rows;
    pDesc->Columns = c->columns;
    pDesc->Elements = c->elements;
    pDesc->StructMembers = 0;
    // A sampler counts 4 bytes per element, other constants 4 per component: an array of two 4x4
    // matrices gives 4 * 4 * 4 * 2 = 128.
    pDesc->Bytes = c->registerSet == D3DXRS_SAMPLER ? 4 * c->elements : 4 * c->rows * c->columns * c->elements;
    pDesc->DefaultValue = nullptr;
    if (pCount != nullptr) *pCount = 1;
    return S_OK;
  }

  UINT GetSamplerIndex(D3DXHANDLE hConstant) override {
    const ConstantInfo* c = find(hConstant);
    if (c == nullptr || c->registerSet != D3DXRS_SAMPLER) return static_cast<UINT>(-1);
    return c->registerIndex;
  }

  D3DXHANDLE GetConstant(D3DXHANDLE hConstant, UINT index) override {
    // Constants here have no members, so asking for a child of another constant finds nothing.
    if (hConstant != nullptr || index >= data_.constants.size()) return nullptr;
    return data_.constants[index].name.c_str();
  }

  D3DXHANDLE GetConstantByName(D3DXHANDLE hConstant, LPCSTR pName) override {
    if (hConstant != nullptr) return nullptr;
    const ConstantInfo* c = find(pName);
    return c != nullptr ? c->name.c_str() : nullptr;
  }

  HRESULT SetFloat(LPDIRECT3DDEVICE9 pDevice, D3DXHANDLE hConstant, FLOAT f) override {
    // A constant with more than one component gets f in its first and 0 in the rest of its first
    // element.
    return SetFloatArray(pDevice, hConstant, &f, 1);
  }

  HRESULT SetFloatArray(LPDIRECT3DDEVICE9 pDevice, D3DXHANDLE hConstant, const FLOAT* pf, UINT count) override {
    const ConstantInfo* c = findFloat(hConstant);
    if (c == nullptr || pf == nullptr) return D3DERR_INVALIDCALL;
    // count is in floats, not elements: 6 floats for an array of float4 fill element 0 and the
    // first half of element 1, whose other two components become 0. Matrices are accepted too,
    // with their values row after row.
    return write(pDevice, *c, packElements(*c, pf, count));
  }

  HRESULT SetVector(LPDIRECT3DDEVICE9 pDevice, D3DXHANDLE hConstant, const D3DXVECTOR4* pVector) override {
    return SetVectorArray(pDevice, hConstant, pVector, 1);
  }

  HRESULT SetVectorArray(LPDIRECT3DDEVICE9 pDevice, D3DXHANDLE hConstant, const D3DXVECTOR4* pVector,
                         UINT count) override {
    const ConstantInfo* c = findFloat(hConstant);
    if (c == nullptr || pVector == nullptr || isMatrix(*c)) return D3DERR_INVALIDCALL;
    // Each vector fills one element with as many components as it has.
    std::vector<float> values;
    // Vectors beyond the array's length are ignored. For a float3 array the w of each vector is
    // dropped, so two vectors give 6 floats, which packElements spreads over two registers again.
    for (UINT i = 0; i < count && i < c->elements; ++i) {
      const float* v = &pVector[i].x;
      values.insert(values.end(), v, v + c->columns);
    }
    return write(pDevice, *c, packElements(*c, values.data(), static_cast<UINT>(values.size())));
  }

  HRESULT SetMatrix(LPDIRECT3DDEVICE9 pDevice, D3DXHANDLE hConstant, const D3DXMATRIX* pMatrix) override {
    const ConstantInfo* c = findFloat(hConstant);
    if (c == nullptr || pMatrix == nullptr || !isMatrix(*c)) return D3DERR_INVALIDCALL;
    std::vector<float> values;
    // Only the part of the 4x4 matrix that the constant has is taken, in the row order
    // packElements expects: 4 rows and 3 columns give 12 floats, without the fourth column. In an
    // array of matrices this fills just the first element.
    for (UINT r = 0; r < c->rows; ++r) {
      for (UINT col = 0; col < c->columns; ++col) values.push_back(pMatrix->m[r][col]);
    }
    return write(pDevice, *c, packElements(*c, values.data(), static_cast<UINT>(values.size())));
  }

  HRESULT SetMatrixTranspose(LPDIRECT3DDEVICE9 pDevice, D3DXHANDLE hConstant,
                             const D3DXMATRIX* pMatrix) override {
    if (pMatrix == nullptr) return D3DERR_INVALIDCALL;
    // The full 4x4 is transposed before SetMatrix trims it to the constant's size. A constant with
    // 4 rows and 3 columns thus receives rows 0 to 2 of the source whole; trimming first would
    // lose their fourth values.
    D3DXMATRIX t;
    for (int r = 0; r < 4; ++r) {
      for (int col = 0; col < 4; ++col) t.m[r][col] = pMatrix->m[col][r];
    }
    return SetMatrix(pDevice, hConstant, &t);
  }

 private:
  ~ConstantTable() override = default;

  static bool isMatrix(const ConstantInfo& c) {
    return c.parameterClass == D3DXPC_MATRIX_ROWS || c.parameterClass == D3DXPC_MATRIX_COLUMNS;
  }

  // A handle from this table, or (as Direct3D allows) a constant's name.
  const ConstantInfo* find(D3DXHANDLE handle) const {
    if (handle == nullptr) return nullptr;
    // Identity is tried before text, so a handle from this table leads to its own entry even if
    // another constant has the same name.
    for (const ConstantInfo& c : data_.constants) {
      if (c.name.c_str() == handle) return &c;
    }
    for (const ConstantInfo& c : data_.constants) {
      if (c.name == handle) return &c;
    }
    return nullptr;
  }

  // The setters look constants up through here, so a sampler or other non-float register set is
  // refused like an unknown name.
  const ConstantInfo* findFloat(D3DXHANDLE handle) const {
    const ConstantInfo* c = find(handle);
    return c != nullptr && c->registerSet == D3DXRS_FLOAT4 ? c : nullptr;
  }

  HRESULT write(LPDIRECT3DDEVICE9 device, const ConstantInfo& c, const std::vector<float>& registers) const {
    if (device == nullptr) return D3DERR_INVALIDCALL;
    const UINT count = static_cast<UINT>(registers.size() / 4);
    // Nothing to write, as with a count of 0, succeeds without a device call.
    if (count == 0) return S_OK;
    return data_.stage == shader_blob::kStageVertex
               ? device->SetVertexShaderConstantF(c.registerIndex, registers.data(), count)
               : device->SetPixelShaderConstantF(c.registerIndex, registers.data(), count);
  }

  ConstantTableData data_;
  ULONG refs_ = 1;
};

}  // namespace

ID3DXConstantTable* makeConstantTable(ConstantTableData data) {
  return new (std::nothrow) ConstantTable(std::move(data));
}

}  // namespace d3dx9
