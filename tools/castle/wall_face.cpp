/*
 * Builds a wall with rectangular holes by cutting it into columns at the holes' sides and filling
 * each column from bottom to top around them. Positions are worked out in the wall's own terms,
 * distance along, height and depth, and FaceSpace turns them into world points. The inner faces of
 * openings that have depth are added afterwards.
 */
#include "tools/castle/wall_face.h"

#include <algorithm>
#include <cassert>

namespace {

struct FaceSpace {
  Vector3 origin, along, normal;
  // The point at s along the face, height y, d behind the face.
  Vector3 at(float s, float y, float d) const {
    // The origin's height is dropped here, because y is already a world height.
    Vector3 p = origin + along * s - normal * d;
    return {p.x, y, p.z};
  }
};

void addRect(MeshBuilder& b, const FaceSpace& f, float s0, float s1, float y0, float y1) {
  // Empty strips are normal: a door standing on the wall's foot leaves nothing below it.
  if (s1 <= s0 || y1 <= y0) return;
  b.addQuad(f.at(s0, y0, 0), f.at(s1, y0, 0), f.at(s1, y1, 0), f.at(s0, y1, 0), frameFor(f.normal));
}

void addOpeningInside(MeshBuilder& b, const FaceSpace& f, const WallOpening& o) {
  const float d = o.depth;
  // Left reveal faces along +along, right reveal faces back along -along.
  b.addQuad(f.at(o.left, o.bottom, 0), f.at(o.left, o.bottom, d), f.at(o.left, o.top, d), f.at(o.left, o.top, 0),
            frameFor(f.along));
  b.addQuad(f.at(o.right, o.bottom, 0), f.at(o.right, o.bottom, d), f.at(o.right, o.top, d),
            f.at(o.right, o.top, 0), frameFor(-f.along));
  b.addQuad(f.at(o.left, o.top, 0), f.at(o.right, o.top, 0), f.at(o.right, o.top, d), f.at(o.left, o.top, d),
            frameFor({0, -1, 0}));
  // The origin's y is the wall's foot, so an opening that starts there, such as a door, gets no
  // sill.
  if (o.bottom > f.origin.y) {
    b.addQuad(f.at(o.left, o.bottom, 0), f.at(o.right, o.bottom, 0), f.at(o.right, o.bottom, d),
              f.at(o.left, o.bottom, d), frameFor({0, 1, 0}));
  }
  if (o.hasBack) {
    b.addQuad(f.at(o.left, o.bottom, d), f.at(o.right, o.bottom, d), f.at(o.right, o.top, d),
              f.at(o.left, o.top, d), frameFor(f.normal));
  }
}

}  // namespace

void addWallFace(MeshBuilder& builder, const Vector3& origin, const Vector3& along, const Vector3& normal,
                 float length, float y0, float y1, std::vector<WallOpening> openings) {
  FaceSpace f{{origin.x, y0, origin.z}, along, normal};
  // Cut the face into columns at every opening's sides; each column is the
  // face's height less the openings that span it.
  std::vector<float> cuts{0.0f, length};
  for (const WallOpening& o : openings) {
    assert(o.left >= 0 && o.right <= length && o.left < o.right);
    assert(o.bottom >= y0 && o.top <= y1 && o.bottom < o.top);
    cuts.push_back(o.left);
    cuts.push_back(o.right);
  }
  // With length 100 and an opening from 40 to 60 the cuts are 0, 40, 60 and 100, which makes three
  // columns. Equal cuts from openings above one another are merged.
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  // Going from the lowest opening up lets y climb through each column without turning back.
  std::sort(openings.begin(), openings.end(),
            [](const WallOpening& a, const WallOpening& b) { return a.bottom < b.bottom; });
  for (size_t c = 0; c + 1 < cuts.size(); ++c) {
    const float s0 = cuts[c], s1 = cuts[c + 1];
    float y = y0;
    for (const WallOpening& o : openings) {
      // As the sides of all openings are cuts, a column lies either wholly within an opening's
      // width or wholly outside it.
      if (o.left > s0 || o.right < s1) continue;
      assert(o.bottom >= y && "openings overlap");
      addRect(builder, f, s0, s1, y, o.bottom);
      y = o.top;
    }
    addRect(builder, f, s0, s1, y, y1);
  }
  for (const WallOpening& o : openings) {
    // Depth 0 leaves a bare hole, without a back even if hasBack is set.
    if (o.depth > 0) addOpeningInside(builder, f, o);
  }
}
