vs.2.0
dcl_position v0
dcl_texcoord0 v1
def c10, 0.5, 1, -2, 0
mova a0.x, c8.x
m4x4 oPos, v0, c0
mad oT0, v1, c10, c[a0.x + 4]
exp r0, v1.x
log r1.yz, -v1_abs.y
sincos r2.xy, v1.x, c11, c12
mov oD0, r0
