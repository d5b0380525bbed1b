// Where a compiled program's named constants live in its stage's float
// registers, and how values set through a constant table fill them.
#pragma once

#include <string>
#include <vector>

#include "platform/d3dx9/d3dx9.h"

namespace d3dx9 {

struct ConstantInfo {
  std::string name;
  D3DXREGISTER_SET registerSet = D3DXRS_FLOAT4;
  UINT registerIndex = 0;
  UINT registerCount = 0;
  D3DXPARAMETER_CLASS parameterClass = D3DXPC_SCALAR;
  D3DXPARAMETER_TYPE type = D3DXPT_FLOAT;
  UINT rows = 1;
  UINT columns = 1;
  UINT elements = 1;
};

struct ConstantTableData {
  DWORD stage = 0;    // shader_blob::kStageVertex or kStagePixel
  DWORD version = 0;  // versionToken of the compile profile
  std::vector<ConstantInfo> constants;
};

// Registers one array element takes: one for a scalar or vector, one per
// column for column-major matrices, one per row for row-major ones.
UINT registersPerElement(const ConstantInfo& c);

// Register contents (four floats per register, from c.registerIndex on) for
// the values of consecutive elements. Each element takes its values in
// HLSL's logical order: `columns` floats for a scalar or vector, rows x
// columns floats row after row for a matrix. Components of a register that
// the type does not use are 0. At most c.elements elements are written;
// the last one may be partial (its missing values are 0).
std::vector<float> packElements(const ConstantInfo& c, const float* values, UINT valueCount);

}  // namespace d3dx9
