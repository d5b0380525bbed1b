vs_3_0
dcl_position v0
dcl_normal v1
dcl_position o0
dcl_texcoord1 o1
dcl_color0 o2
m4x4 o0, v0, c0
crs r0.xyz, v1, c4
lit o2, r0
dst o1, r0, v1
