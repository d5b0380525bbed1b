// The device's declaration element of one vertex attribute.
#pragma once

#include "platform/d3d9/d3d9.h"
#include "render/vertex_attribute.h"

// The element of one attribute in stream 0.
D3DVERTEXELEMENT9 vertexElementOf(const VertexAttribute& attribute);
