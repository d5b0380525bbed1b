// preview_scene RUN_DIR OUT.png X Y Z YAW PITCH TIME [WIDTH HEIGHT [OPTIONS]]
// Draws the castle as the demo's frame does, from the camera given, with the
// light where its path puts it TIME seconds in, and writes the picture as a
// PNG. OPTIONS is "so" (self-shadowing and offset mapping, the default),
// "s", "o" or "-". Needs an X display (scripts/with-xvfb gives one).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/common/png_output.h"
#include "tools/preview/scene_renderer.h"

int main(int argc, char** argv) {
  if (argc != 9 && argc != 11 && argc != 12) {
    std::fprintf(stderr, "usage: preview_scene RUN_DIR OUT.png X Y Z YAW PITCH TIME [WIDTH HEIGHT [OPTIONS]]\n");
    return 2;
  }
  SceneView view;
  view.eye = {float(std::atof(argv[3])), float(std::atof(argv[4])), float(std::atof(argv[5]))};
  view.yaw = float(std::atof(argv[6]));
  view.pitch = float(std::atof(argv[7]));
  view.time = float(std::atof(argv[8]));
  const int width = argc >= 11 ? std::atoi(argv[9]) : 800, height = argc >= 11 ? std::atoi(argv[10]) : 600;
  const std::string options = argc == 12 ? argv[11] : "so";
  view.selfShadowing = options.find('s') != std::string::npos;
  view.offsetMapping = options.find('o') != std::string::npos;
  if (width <= 0 || height <= 0 || width > 4096 || height > 4096) return 2;

  SceneRenderer scene;
  std::string error;
  if (!scene.open(argv[1], width, height, error)) {
    std::fprintf(stderr, "preview_scene: %s\n", error.c_str());
    return 1;
  }
  scene.drawFrame(view);
  std::vector<uint8_t> rgb;
  if (!scene.readPixels(rgb) || !writePng(argv[2], rgb, width, height, 3)) {
    std::fprintf(stderr, "preview_scene: cannot write \"%s\"\n", argv[2]);
    return 1;
  }
  return 0;
}
