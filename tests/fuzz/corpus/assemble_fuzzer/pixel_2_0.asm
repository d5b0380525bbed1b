ps_2_0
dcl t0.xy
dcl v0
dcl_2d s0
dcl_cube s1
dcl_volume s2
texld r0, t0, s0
texldp r1, t0, s1
texldb r2, t0, s2
cmp r3, r0, r1, r2
nrm r4, r3
pow r5, r4.x, c0.y
texkill t0
lrp oC0, v0, r5, c1
