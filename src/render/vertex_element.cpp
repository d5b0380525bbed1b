/*
 * Maps a stored vertex attribute to a Direct3D 9 declaration element. It has no failure result: a
 * data type or semantic it does not know falls back to a default, so the caller always gets a
 * filled element.
 */
#include "render/vertex_element.h"

D3DVERTEXELEMENT9 vertexElementOf(const VertexAttribute& attribute) {
  D3DVERTEXELEMENT9 element = {};
  element.Stream = 0;
  element.Offset = static_cast<WORD>(attribute.offset);
  if (attribute.dataType == DATA_FLOATS && attribute.componentCount >= 1 && attribute.componentCount <= 4) {
    // The FLOAT1 to FLOAT4 codes are consecutive: a count of 3 gives FLOAT1 + 2, which is FLOAT3.
    element.Type = static_cast<BYTE>(D3DDECLTYPE_FLOAT1 + attribute.componentCount - 1);
  } else if (attribute.dataType == DATA_UBYTE4) {
    element.Type = D3DDECLTYPE_UBYTE4;
  } else {
    // Unknown types, and float counts outside 1..4, are declared as one float.
    element.Type = D3DDECLTYPE_FLOAT1;
  }
  element.Method = D3DDECLMETHOD_DEFAULT;
  switch (attribute.semantic) {
    case SEMANTIC_NORMAL:
      element.Usage = D3DDECLUSAGE_NORMAL;
      break;
    case SEMANTIC_TEXCOORD:
      element.Usage = D3DDECLUSAGE_TEXCOORD;
      break;
    case SEMANTIC_COLOR:
      element.Usage = D3DDECLUSAGE_COLOR;
      break;
    default:
      // SEMANTIC_POSITION lands here together with every unknown semantic.
      element.Usage = D3DDECLUSAGE_POSITION;
      break;
  }
  element.UsageIndex = static_cast<BYTE>(attribute.usageIndex);
  return element;
}
