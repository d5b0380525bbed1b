// The time from exec to the first presented frame of one or more demo
// programs, started in turn (so that builds compared see the same load):
// each run preloads first_frame_probe, which notes the first present and
// ends the program. Warm runs share a Mesa shader cache and a user cache
// folder that an untimed run filled; cold runs get empty ones each time.
// Run under an X display, for example:
//   scripts/with-xvfb build/bench/startup_bench --runs 5 build/run/Demo/Demo
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "usage: startup_bench [--runs N] [--cold] [DEMO...]\n"
    "  DEMO   a demo program (default the build's run/Demo/Demo); several are started in turn\n"
    "  --runs N  timed starts of each (default 5)\n"
    "  --cold    empty Mesa shader cache and user cache folder for every start\n";

double monotonicSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// Starts the demo in its own folder with the probe and the cache folders
// given; the seconds from the start to its first present, or a negative
// number when it ended without presenting.
double timeToFirstFrame(const std::string& demo, const fs::path& caches) {
  fs::create_directories(caches / "mesa");
  fs::create_directories(caches / "user");
  fs::path stamp = caches / "first-frame";
  fs::remove(stamp);
  std::vector<std::string> settings = {
      std::string("LD_PRELOAD=") + HD_FIRST_FRAME_PROBE,
      "HD_FIRST_FRAME_FILE=" + stamp.string(),
      "MESA_SHADER_CACHE_DIR=" + (caches / "mesa").string(),
      "XDG_CACHE_HOME=" + (caches / "user").string(),
      "HD_AUTO_MESSAGE_BOX=1",
  };
  std::vector<std::string> variables;
  for (char** v = environ; *v != nullptr; ++v) {
    std::string entry = *v;
    bool replaced = std::any_of(settings.begin(), settings.end(), [&](const std::string& s) {
      return entry.compare(0, s.find('=') + 1, s, 0, s.find('=') + 1) == 0;
    });
    if (!replaced) variables.push_back(entry);
  }
  variables.insert(variables.end(), settings.begin(), settings.end());
  std::vector<char*> envp;
  envp.reserve(variables.size() + 1);
  for (auto& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::string program = fs::absolute(demo).string();
  char* argv[] = {program.data(), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, fs::path(program).parent_path().c_str());
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  double start = monotonicSeconds();
  pid_t child = 0;
  int failed = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return -1;
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
  }
  std::ifstream in(stamp);
  double presented = 0;
  if (!(in >> presented) || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return presented - start;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  bool cold = false;
  std::vector<std::string> demos;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--runs" && i + 1 < argc) {
      runs = std::atoi(argv[++i]);
      if (runs < 1) {
        std::fputs(kUsage, stderr);
        return 2;
      }
    } else if (a == "--cold") {
      cold = true;
    } else if (a == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (!a.empty() && a[0] == '-') {
      std::fputs(kUsage, stderr);
      return 2;
    } else {
      demos.push_back(a);
    }
  }
  if (demos.empty()) demos.push_back(HD_DEMO_DIR "/Demo");
  char pattern[] = "/tmp/startup_bench.XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    std::perror("startup_bench: mkdtemp");
    return 1;
  }
  fs::path work = pattern;
  std::vector<std::vector<double>> times(demos.size());
  // An untimed start of each fills the warm caches (and the demo's own
  // precomputed files, on a first start).
  for (size_t d = 0; d < demos.size(); ++d) {
    if (timeToFirstFrame(demos[d], work / ("warm" + std::to_string(d))) < 0) {
      std::fprintf(stderr, "startup_bench: %s did not present a frame\n", demos[d].c_str());
      fs::remove_all(work);
      return 1;
    }
  }
  for (int run = 0; run < runs; ++run) {
    for (size_t d = 0; d < demos.size(); ++d) {
      fs::path caches = work / (cold ? "cold" + std::to_string(d) + "-" + std::to_string(run)
                                     : "warm" + std::to_string(d));
      double seconds = timeToFirstFrame(demos[d], caches);
      if (seconds < 0) {
        std::fprintf(stderr, "startup_bench: %s did not present a frame\n", demos[d].c_str());
        fs::remove_all(work);
        return 1;
      }
      times[d].push_back(seconds);
      std::printf("%s start %d: %.3f s\n", demos[d].c_str(), run, seconds);
      if (cold) fs::remove_all(caches);
    }
  }
  double load[3] = {};
  if (getloadavg(load, 3) < 0) load[0] = load[1] = load[2] = -1;
  for (size_t d = 0; d < demos.size(); ++d)
    std::printf("%s: %s start to first frame, median of %d: %.3f s (min %.3f, max %.3f)\n", demos[d].c_str(),
                cold ? "cold" : "warm", runs, median(times[d]),
                *std::min_element(times[d].begin(), times[d].end()),
                *std::max_element(times[d].begin(), times[d].end()));
  std::printf("load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
  fs::remove_all(work);
  return 0;
}
