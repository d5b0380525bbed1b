// A procedural material: a tileable pattern over the unit square that gives,
// at each point, the surface height and the colour that belongs to it. The
// colour map and the height map of a material are both sampled from it, so
// mortar, joints and cavities sit in the same places in both.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct MaterialSample {
  double height;   // 0 (deepest groove) .. 1 (highest face)
  double r, g, b;  // linear 0 .. 1
};

class Material {
 public:
  virtual ~Material() = default;
  // u and v in [0, 1); u grows along the columns, v down the rows. The
  // pattern repeats with period 1 in both.
  virtual MaterialSample sample(double u, double v) const = 0;
};

// "brick01", "laying_rock7" or "StoneWall_1-4"; null for any other name.
std::unique_ptr<Material> createMaterial(const std::string& name);

// The two maps of a material: colour as R, G, B, A rows at colourSize and the
// height as grey bytes at colourSize / 2, each height texel the average of
// the 2 x 2 colour texels it covers.
struct MaterialMaps {
  int colourSize = 0;
  int heightSize = 0;
  std::vector<uint8_t> rgba;    // colourSize^2 * 4
  std::vector<uint8_t> height;  // heightSize^2
};
MaterialMaps renderMaterial(const Material& material, int colourSize);
