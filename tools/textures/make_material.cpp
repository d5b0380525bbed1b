// make_material NAME COLOUR.dds HEIGHT.png
// Renders one castle material and writes its 512 x 512 DXT1 colour map with a
// full mip chain and its 256 x 256 grey height map.
#include <cstdio>

#include "tools/common/dxt_dds.h"
#include "tools/common/file_output.h"
#include "tools/common/png_output.h"
#include "tools/textures/material.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_material NAME COLOUR.dds HEIGHT.png\n");
    return 2;
  }
  auto material = createMaterial(argv[1]);
  if (!material) {
    std::fprintf(stderr, "make_material: unknown material \"%s\"\n", argv[1]);
    return 2;
  }
  constexpr int kColourSize = 512;
  MaterialMaps maps = renderMaterial(*material, kColourSize);
  std::vector<uint8_t> dds = encodeDxt1Dds(buildRgbaMipChain(maps.rgba, kColourSize), kColourSize);
  if (!writeFileAtomically(argv[2], dds)) {
    std::fprintf(stderr, "make_material: cannot write \"%s\"\n", argv[2]);
    return 1;
  }
  if (!writePng(argv[3], maps.height, maps.heightSize, maps.heightSize, 1)) {
    std::fprintf(stderr, "make_material: cannot write \"%s\"\n", argv[3]);
    return 1;
  }
  return 0;
}
