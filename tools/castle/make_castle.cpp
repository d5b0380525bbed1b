// make_castle OUT.tmdl
// Builds the castle courtyard and writes it as a three-part model file.
#include <cstdio>

#include "demo/mesh.h"
#include "tools/castle/castle.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_castle OUT.tmdl\n");
    return 2;
  }
  castle::Parts parts;
  castle::build(parts);
  Mesh mesh;
  for (const MeshBuilder* builder : {&parts.brick, &parts.paving, &parts.stone}) {
    MeshPart* part = mesh.createPart();
    builder->writeTo(*part);
    mesh.parts.add(part);
  }
  if (!mesh.save(argv[1])) {
    std::fprintf(stderr, "make_castle: cannot write \"%s\"\n", argv[1]);
    return 1;
  }
  return 0;
}
