// The description of one vertex attribute, as the model file stores it and
// the device's vertex declaration takes it.
#pragma once

#include <cstdint>

enum VertexSemantic : std::int32_t {
  SEMANTIC_POSITION = 0,
  SEMANTIC_NORMAL = 1,
  SEMANTIC_TEXCOORD = 2,
  SEMANTIC_COLOR = 3,
};

enum VertexDataType : std::int32_t {
  DATA_FLOATS = 0,  // componentCount floats
  DATA_UBYTE4 = 1,  // four unsigned bytes
};

struct VertexAttribute {
  std::int32_t semantic;
  std::int32_t dataType;
  std::int32_t componentCount;
  std::int32_t offset;      // byte offset inside a vertex
  std::int32_t usageIndex;  // e.g. the texture coordinate set
};
static_assert(sizeof(VertexAttribute) == 20, "an attribute record is five int32 fields");
