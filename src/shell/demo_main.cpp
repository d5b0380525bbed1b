// The demo program's entry: --help, the folder it starts in, then the shell.
#include <string>

#include "demo/cache_folder.h"
#include "demo/installed_data.h"
#include "framework/application.h"
#include "framework/controls.h"
#include "framework/globals.h"
#include "platform/win32/registry_file.h"
#include "platform/win32/win32_shell_folders.h"
#include "platform/win32/windows.h"
#include "shell/command_line.h"
#include "shell/shell.h"
#include "util/program_folder.h"
#include "util/text_buffer.h"
#include "util/working_folder.h"

namespace {

// A file every run of the demo reads, relative to the folder it runs in.
constexpr const char kDataFile[] = "standard.shd";

std::string orUnknown(const std::string& folder, const char* unknown) {
  return folder.empty() ? unknown : folder;
}

// The program's own file name, as the usage line names it (Demo in the
// build tree, horizon-demo installed).
std::string programName() { return orUnknown(programFileName(), "Demo"); }

// The folder this run will start in.
std::string runFolder() { return folderToRunIn(kDataFile, installedDemoFolder()); }

// Where this run reads its data: said with the folders it will really use.
std::string dataText() {
  const std::string& installed = installedDemoFolder();
  std::string folder = runFolder();
  std::string text =
      "  reads   the shaders (*.shd) and lightPath.pth in\n"
      "          " +
      orUnknown(folder, "(unknown)") +
      "\n"
      "          and ../Models and ../Textures beside it";
  if (!installed.empty()) return text + "\n          (the installed data)\n";
  if (folder != workingFolder()) {
    return text + "\n          (the program's own folder: the working folder holds none of it)\n";
  }
  return text + "\n";
}

// The keys from the bindings themselves: the framework's and the demo's.
std::string keyHelp() {
  TextBuffer text;
  appendKeyHelp(text, appInstance->keyActions);
  return text.getData();
}

// Where the translated shader programs are kept (the render layer's choice).
std::string shaderCacheFolder() {
  std::string caches = win32CacheFolder();
  return caches.empty() ? std::string() : caches + "/horizon-demo";
}

std::string helpText() {
  char desktop[MAX_PATH] = "";
  if (!SHGetSpecialFolderPathA(nullptr, desktop, CSIDL_DESKTOPDIRECTORY, FALSE)) desktop[0] = '\0';
  std::string settings = win32::registryFolder();
  return programName() +
         ": real-time self-shadowing bump mapping with horizon maps. A castle courtyard\n"
         "lit per pixel by one moving point light, with shadows and a drifting cloud sky.\n"
         "Needs an X11 or Wayland display and OpenGL 4.5 core.\n"
         "\n"
         "Usage: " +
         programName() +
         " [--help | -h]\n"
         "\n"
         "Controls:\n" +
         keyHelp() +
         "The keys can be rebound in the menu under Configure > Controls.\n"
         "Console commands (any letter case): pos, setpos x y z, angles, setangles x y z\n"
         "(radians), setspeed n, width, height, view, view NAME, shadows, shadows NAME\n"
         "(horizon, near, near_far), timings on|off.\n"
         "\n"
         "Files (the folders of this run):\n" +
         dataText() +
         "  writes  the precomputed caches hzMap0.dds, hzMap1.dds, hzMap2.dds and nMap.dds, and\n"
         "          hzFar8_0.dds .. hzFar8_2.dds once near_far is used, in\n"
         "          " +
         orUnknown(cacheFolderFor(runFolder()), "(no cache folder)") +
         "\n"
         "          (delete them to compute them again)\n"
         "  keeps   the shader programs it translated (shader-*.cache) in\n"
         "          " +
         orUnknown(shaderCacheFolder(), "(no cache folder)") + "\n" +
         "  writes  screenshots Screenshot00.png .. Screenshot99.png in\n"
         "          " +
         (desktop[0] != '\0' ? std::string(desktop) : std::string("(no desktop folder)")) +
         "\n"
         "  keeps   its settings in " +
         (settings.empty() ? std::string("(no settings folder)") : settings + "/registry.reg") + "\n";
}

}  // namespace

int main(int argc, char** argv) {
  int status = handleCommandLine(argc, argv, helpText().c_str());
  if (status >= 0) return status;
  startWhereTheDataIs(kDataFile, installedDemoFolder());
  return runProgram();
}
