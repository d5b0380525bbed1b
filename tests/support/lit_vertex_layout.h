// The lit mesh's vertex layout, as the castle's model file declares it:
// position, normal, texture coordinates 0, and tangent and binormal as
// texture coordinates 1 and 2, tightly packed in 56 bytes; and its device
// declaration, made by the renderer's own vertexElementOf as the demo's
// device mesh makes it.
#pragma once

#include <vector>

#include "render/vertex_element.h"

inline constexpr VertexAttribute kLitVertexAttributes[] = {
    {SEMANTIC_POSITION, DATA_FLOATS, 3, 0, 0},  {SEMANTIC_NORMAL, DATA_FLOATS, 3, 12, 0},
    {SEMANTIC_TEXCOORD, DATA_FLOATS, 2, 24, 0}, {SEMANTIC_TEXCOORD, DATA_FLOATS, 3, 32, 1},
    {SEMANTIC_TEXCOORD, DATA_FLOATS, 3, 44, 2},
};
inline constexpr unsigned kLitVertexSize = 56;

// The elements, ended by D3DDECL_END.
inline std::vector<D3DVERTEXELEMENT9> litVertexDeclaration() {
  std::vector<D3DVERTEXELEMENT9> elements;
  for (const VertexAttribute& attribute : kLitVertexAttributes) elements.push_back(vertexElementOf(attribute));
  elements.push_back(D3DDECL_END());
  return elements;
}
