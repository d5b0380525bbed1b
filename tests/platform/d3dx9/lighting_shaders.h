// A per-pixel lighting pair in the style of the demo's shaders: a vertex
// program fed by a declaration with POSITION, NORMAL, TEXCOORD0..2 and a
// pixel program sampling 2D, cube and volume textures.
#pragma once

namespace d3dx9_test {

// Works per vertex in the space of the incoming position. The light and view vectors are projected
// on tangent, binormal and normal, which turns them into the frame the bump map is stored in; they
// stay unnormalized so that the pixel program can normalize them after interpolation. The matrix
// stands left of the position in mul, so the position is a column vector.
inline const char* const kLightingVertexProgram = R"(
float4x4 view_proj_matrix;
float3 lightPos;
float3 camPos;
float texWorldSize;

struct VS_OUTPUT {
  float4 Pos      : POSITION;
  float2 texCoord : TEXCOORD0;
  float3 lightVec : TEXCOORD1;
  float3 viewVec  : TEXCOORD2;
  float3 worldPos : TEXCOORD3;
};

VS_OUTPUT main(float4 pos : POSITION, float3 normal : NORMAL, float2 texCoord : TEXCOORD0,
               float3 tangent : TEXCOORD1, float3 binormal : TEXCOORD2) {
  VS_OUTPUT Out;
  Out.Pos = mul(view_proj_matrix, pos);
  Out.texCoord = texCoord;
  float3 lightVec = lightPos - pos.xyz;
  float3 viewVec = camPos - pos.xyz;
  Out.lightVec.x = dot(lightVec, tangent);
  Out.lightVec.y = dot(lightVec, binormal);
  Out.lightVec.z = dot(lightVec, normal);
  Out.viewVec.x = dot(viewVec, tangent);
  Out.viewVec.y = dot(viewVec, binormal);
  Out.viewVec.z = dot(viewVec, normal);
  Out.worldPos = pos.xyz / texWorldSize;
  return Out;
}
)";

inline const char* const kLightingPixelProgram = R"(
sampler2D Base : register(s0);
sampler2D Bump : register(s1);
samplerCUBE HorizonLookup : register(s2);
sampler3D HorizonMap : register(s3);
samplerCUBE DistanceCube : register(s4);
float scale;
float ambient;
float bias;

float4 main(float2 texCoord : TEXCOORD0, float3 lightVec : TEXCOORD1,
            float3 viewVec : TEXCOORD2, float3 worldPos : TEXCOORD3) : COLOR {
  float4 base = tex2D(Base, texCoord);
  float3 bump = tex2D(Bump, texCoord).xyz * 2.0 - 1.0;
  bump = normalize(bump);
  float3 lVec = normalize(lightVec);
  float3 vVec = normalize(viewVec);
  float2 lookup = texCUBE(HorizonLookup, lVec).xy;
  float horizon = tex3D(HorizonMap, float3(texCoord, lookup.x)).x;
  float shadow = saturate((lookup.y - horizon) * 8.0);
  float stored = texCUBE(DistanceCube, -worldPos).x;
  float lit = (length(worldPos) * scale - bias < stored) ? 1.0 : 0.0;
  float diffuse = saturate(dot(lVec, bump));
  float specular = pow(saturate(dot(reflect(-vVec, bump), lVec)), 16.0);
  return lerp(ambient, 1.0, diffuse * shadow * lit) * base + specular * shadow * lit;
}
)";

}  // namespace d3dx9_test
