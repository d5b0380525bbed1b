/*
 * Works out how many float registers a constant's element takes and rearranges values into
 * register order. packElements starts from a zeroed block of four floats per register and puts
 * each value in its place, so unused components and missing values stay 0.
 */
#include "platform/d3dx9/constant_layout.h"

#include <algorithm>

namespace d3dx9 {

UINT registersPerElement(const ConstantInfo& c) {
  switch (c.parameterClass) {
    case D3DXPC_MATRIX_COLUMNS:
      return c.columns;
    case D3DXPC_MATRIX_ROWS:
      return c.rows;
    default:
      return 1;
  }
}

std::vector<float> packElements(const ConstantInfo& c, const float* values, UINT valueCount) {
  const bool matrix = c.parameterClass == D3DXPC_MATRIX_COLUMNS || c.parameterClass == D3DXPC_MATRIX_ROWS;
  const UINT perElement = matrix ? c.rows * c.columns : c.columns;
  // Also keeps the division below from dividing by zero.
  if (perElement == 0 || valueCount == 0) return {};
  // Rounds up so that a partial last element gets its registers: 5 values for an array of float3
  // make (5 + 2) / 3 = 2 elements.
  const UINT elementCount = std::min(c.elements, (valueCount + perElement - 1) / perElement);
  const UINT regs = registersPerElement(c);
  std::vector<float> out(static_cast<std::size_t>(elementCount) * regs * 4, 0.0f);
  for (UINT e = 0; e < elementCount; ++e) {
    float* base = out.data() + static_cast<std::size_t>(e) * regs * 4;
    for (UINT i = 0; i < perElement; ++i) {
      UINT source = e * perElement + i;
      if (source >= valueCount) break;
      // With 3 rows and 4 columns, value 6 is row 1, column 2: register 2, component 1 when
      // column-major, register 1, component 2 when row-major.
      UINT row = matrix ? i / c.columns : 0;
      UINT col = matrix ? i % c.columns : i;
      // Column-major: register per column, component per row; row-major and
      // vectors: register per row, component per column.
      UINT reg = c.parameterClass == D3DXPC_MATRIX_COLUMNS ? col : row;
      UINT comp = c.parameterClass == D3DXPC_MATRIX_COLUMNS ? row : col;
      base[reg * 4 + comp] = values[source];
    }
  }
  return out;
}

}  // namespace d3dx9
