// Vertex declarations and FVF codes, as OpenGL vertex attributes at the
// locations the shader programs use for each usage.
#include <cstring>

#include "platform/d3d9/diagnostics.h"
#include "platform/d3d9/gl_resources.h"
#include "platform/d3d9/shader_blob.h"

namespace d3d9gl {
namespace {

// Translates Direct3D vertex declarations and FVF codes into OpenGL attribute descriptions. An FVF
// code is first expanded into an element array, which then goes through the same create step as an
// explicit declaration. That step validates the elements, maps usages to attribute locations and
// types to OpenGL formats, and keeps the original list beside the result so that GetDeclaration
// can return it. Elements whose usage has no location stay in that list but yield no attribute.
constexpr WORD kMaxStreams = 16;

// The attribute location of a usage, or -1 for usages no program reads.
int attributeLocation(BYTE usage, BYTE index) {
  using namespace shader_blob;
  // Both position usages share one location, so create rejects a declaration that has both at
  // index 0. Blend indices fall to the default and get no location.
  switch (usage) {
    case D3DDECLUSAGE_POSITION:
    case D3DDECLUSAGE_POSITIONT:
      return index == 0 ? kAttribPosition : -1;
    case D3DDECLUSAGE_NORMAL:
      return index == 0 ? kAttribNormal : -1;
    case D3DDECLUSAGE_COLOR:
      return index == 0 ? kAttribColor0 : index == 1 ? kAttribColor1 : -1;
    case D3DDECLUSAGE_TANGENT:
      return index == 0 ? kAttribTangent : -1;
    case D3DDECLUSAGE_BINORMAL:
      return index == 0 ? kAttribBinormal : -1;
    case D3DDECLUSAGE_BLENDWEIGHT:
      return index == 0 ? kAttribBlendWeight : -1;
    case D3DDECLUSAGE_PSIZE:
      return index == 0 ? kAttribPointSize : -1;
    case D3DDECLUSAGE_TEXCOORD:
      return index < 8 ? kAttribTexCoord0 + index : -1;
    default:
      return -1;
  }
}

// How OpenGL reads one element type. The size field is a component count or GL_BGRA, and bytes is
// the element's width in the vertex, which fromFvf uses to pack offsets.
struct TypeInfo {
  GLint size;
  GLenum type;
  GLboolean normalized;
  UINT bytes;
};

bool typeInfo(BYTE declType, TypeInfo& out) {
  switch (declType) {
    case D3DDECLTYPE_FLOAT1:
      out = {1, GL_FLOAT, GL_FALSE, 4};
      return true;
    case D3DDECLTYPE_FLOAT2:
      out = {2, GL_FLOAT, GL_FALSE, 8};
      return true;
    case D3DDECLTYPE_FLOAT3:
      out = {3, GL_FLOAT, GL_FALSE, 12};
      return true;
    case D3DDECLTYPE_FLOAT4:
      out = {4, GL_FLOAT, GL_FALSE, 16};
      return true;
    case D3DDECLTYPE_D3DCOLOR:
      // A D3DCOLOR lies in memory as blue, green, red, alpha. GL_BGRA takes the place of the
      // component count to reorder it, and OpenGL accepts that for unsigned bytes only when they
      // are normalized.
      out = {GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 4};
      return true;
    case D3DDECLTYPE_UBYTE4:
      out = {4, GL_UNSIGNED_BYTE, GL_FALSE, 4};
      return true;
    case D3DDECLTYPE_SHORT2:
      out = {2, GL_SHORT, GL_FALSE, 4};
      return true;
    case D3DDECLTYPE_SHORT4:
      out = {4, GL_SHORT, GL_FALSE, 8};
      return true;
    case D3DDECLTYPE_UBYTE4N:
      out = {4, GL_UNSIGNED_BYTE, GL_TRUE, 4};
      return true;
    case D3DDECLTYPE_SHORT2N:
      out = {2, GL_SHORT, GL_TRUE, 4};
      return true;
    case D3DDECLTYPE_SHORT4N:
      out = {4, GL_SHORT, GL_TRUE, 8};
      return true;
    case D3DDECLTYPE_USHORT2N:
      out = {2, GL_UNSIGNED_SHORT, GL_TRUE, 4};
      return true;
    case D3DDECLTYPE_USHORT4N:
      out = {4, GL_UNSIGNED_SHORT, GL_TRUE, 8};
      return true;
    case D3DDECLTYPE_FLOAT16_2:
      out = {2, GL_HALF_FLOAT, GL_FALSE, 4};
      return true;
    case D3DDECLTYPE_FLOAT16_4:
      out = {4, GL_HALF_FLOAT, GL_FALSE, 8};
      return true;
    default:
      return false;
  }
}

}  // namespace

DWORD GlVertexDeclaration::typeCaps() {
  // The capability bits follow the types from UBYTE4N on, with UBYTE4's
  // bit in front of them.
  TypeInfo info;
  DWORD caps = typeInfo(D3DDECLTYPE_UBYTE4, info) ? D3DDTCAPS_UBYTE4 : 0;
  // Relies on types and capability bits running in the same order: FLOAT16_2 is 7 types after
  // UBYTE4N, so its bit is 2 << 7 = 0x100. Types that typeInfo refuses leave their bit clear.
  for (int type = D3DDECLTYPE_UBYTE4N; type <= D3DDECLTYPE_FLOAT16_4; ++type)
    if (typeInfo(static_cast<BYTE>(type), info)) caps |= D3DDTCAPS_UBYTE4N << (type - D3DDECLTYPE_UBYTE4N);
  return caps;
}

// Returns null for a null array, a missing end marker, a bad stream or type, or two elements at
// one location. Nothing is allocated for the declaration until the whole list has passed.
GlVertexDeclaration* GlVertexDeclaration::create(const D3DVERTEXELEMENT9* elements) {
  if (elements == nullptr) return nullptr;
  std::vector<D3DVERTEXELEMENT9> list;
  std::vector<VertexAttribute> attributes;
  bool pretransformed = false;
  for (int i = 0;; ++i) {
    if (i >= MAXD3DDECLLENGTH) return nullptr;  // no end marker
    const D3DVERTEXELEMENT9& e = elements[i];
    // Stored before the end test, so the kept list includes the end marker.
    list.push_back(e);
    if (e.Stream == 0xFF) break;
    TypeInfo info;
    // The type must be supported even if the usage is one that gets no attribute.
    if (e.Stream >= kMaxStreams || !typeInfo(e.Type, info)) return nullptr;
    if (e.Usage == D3DDECLUSAGE_POSITIONT) pretransformed = true;
    int location = attributeLocation(e.Usage, e.UsageIndex);
    if (location < 0) continue;
    for (const VertexAttribute& a : attributes)
      if (a.location == static_cast<GLuint>(location)) return nullptr;  // the same usage twice
    attributes.push_back(VertexAttribute{static_cast<GLuint>(location), e.Stream, e.Offset, info.size, info.type,
                                         info.normalized});
  }
  auto* declaration = new GlVertexDeclaration;
  declaration->elements_ = std::move(list);
  declaration->attributes_ = std::move(attributes);
  declaration->pretransformed_ = pretransformed;
  return declaration;
}

GlVertexDeclaration* GlVertexDeclaration::fromFvf(DWORD fvf) {
  D3DVERTEXELEMENT9 elements[MAXD3DDECLLENGTH];
  int count = 0;
  WORD offset = 0;
  // Appends an element to stream 0 directly behind the previous one. The typeInfo result can be
  // ignored because the types passed below are all in its table. At most 15 elements are added,
  // which leaves room for the end marker.
  auto add = [&](BYTE type, BYTE usage, BYTE index) {
    TypeInfo info;
    typeInfo(type, info);
    elements[count++] = D3DVERTEXELEMENT9{0, offset, type, D3DDECLMETHOD_DEFAULT, usage, index};
    offset = static_cast<WORD>(offset + info.bytes);
  };
  DWORD position = fvf & D3DFVF_POSITION_MASK;
  if (position == D3DFVF_XYZRHW) {
    add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT, 0);
  } else if (position == D3DFVF_XYZW) {
    add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITION, 0);
  } else if (position != 0) {
    add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0);
    if (position >= D3DFVF_XYZB1 && position <= D3DFVF_XYZB5) {
      // The XYZB codes are 2 apart, so XYZB3 gives (0xA - 0x6) / 2 + 1 = 3 betas. With a LASTBETA
      // flag, the last of them holds indices and 2 weights remain.
      int betas = static_cast<int>((position - D3DFVF_XYZB1) / 2 + 1);
      bool lastIsIndices = (fvf & (D3DFVF_LASTBETA_UBYTE4 | D3DFVF_LASTBETA_D3DCOLOR)) != 0;
      int weights = lastIsIndices ? betas - 1 : betas;
      // Reached only by XYZB5 without a LASTBETA flag. An element type holds at most four floats,
      // so the fifth beta becomes a separate element.
      if (weights > 4) {
        add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_BLENDWEIGHT, 0);
        add(D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_BLENDINDICES, 0);
      } else {
        // The float types are numbered consecutively, so 3 weights select FLOAT3.
        if (weights > 0) add(static_cast<BYTE>(D3DDECLTYPE_FLOAT1 + weights - 1), D3DDECLUSAGE_BLENDWEIGHT, 0);
        if (lastIsIndices)
          add((fvf & D3DFVF_LASTBETA_UBYTE4) ? D3DDECLTYPE_UBYTE4 : D3DDECLTYPE_D3DCOLOR,
              D3DDECLUSAGE_BLENDINDICES, 0);
      }
    }
  }
  if (fvf & D3DFVF_NORMAL) add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0);
  if (fvf & D3DFVF_PSIZE) add(D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_PSIZE, 0);
  if (fvf & D3DFVF_DIFFUSE) add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0);
  if (fvf & D3DFVF_SPECULAR) add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1);
  DWORD texCount = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  if (texCount > 8) return nullptr;
  for (DWORD i = 0; i < texCount; ++i) {
    // Each texture coordinate set has a 2-bit size code from bit 16 up, so set 1 uses bits 18 and
    // 19. Code 0 means two floats, which is the fallback below. Eight sets use up the 32-bit code.
    DWORD sizeCode = (fvf >> (16 + 2 * i)) & 3;
    BYTE type = sizeCode == D3DFVF_TEXTUREFORMAT1   ? D3DDECLTYPE_FLOAT1
                : sizeCode == D3DFVF_TEXTUREFORMAT3 ? D3DDECLTYPE_FLOAT3
                : sizeCode == D3DFVF_TEXTUREFORMAT4 ? D3DDECLTYPE_FLOAT4
                                                    : D3DDECLTYPE_FLOAT2;
    add(type, D3DDECLUSAGE_TEXCOORD, static_cast<BYTE>(i));
  }
  elements[count++] = D3DVERTEXELEMENT9 D3DDECL_END();
  GlVertexDeclaration* declaration = create(elements);
  // The running offset is now the packed vertex size: XYZ, a normal and one 2D texture coordinate
  // give 12 + 12 + 8 = 32.
  if (declaration != nullptr) declaration->fvfStride_ = offset;
  return declaration;
}

HRESULT GlVertexDeclaration::GetDeclaration(D3DVERTEXELEMENT9* pElement, UINT* pNumElements) {
  if (pNumElements == nullptr) return invalidCall(Invalid::NullPointer);
  *pNumElements = static_cast<UINT>(elements_.size());
  // The count includes the end marker, and pElement must have room for that many elements. Passing
  // null for it fetches the count alone.
  if (pElement != nullptr) std::memcpy(pElement, elements_.data(), elements_.size() * sizeof(D3DVERTEXELEMENT9));
  return D3D_OK;
}

}  // namespace d3d9gl
