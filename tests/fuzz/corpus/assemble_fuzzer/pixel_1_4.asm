ps.1.4
texld r1, t2
texcrd r2.xyz, t0
mad_sat r0, r1, r2_bx2, c0
+mov r0.a, 1-r1
cnd r0, r0.a, r1, r2
