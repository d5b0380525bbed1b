// main() for test programs that need an X server: each run (but a listing)
// restarts itself under its own private Xvfb, so window and input tests never
// share a display, its focus or its clipboard.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr unsigned kExitSeconds = 30;

void reportStuckExit(int) {
  static const char message[] = "display test: the process did not end within 30 s of its last test\n";
  ssize_t ignored = write(2, message, sizeof message - 1);
  (void)ignored;
  _exit(124);
}

}  // namespace

int main(int argc, char** argv) {
  bool listing = false;
  for (int i = 1; i < argc; i++) {
    if (std::strcmp(argv[i], "--gtest_list_tests") == 0) listing = true;
  }
  if (!listing && std::getenv("HD_PRIVATE_XVFB") == nullptr) {
    setenv("HD_PRIVATE_XVFB", "1", 1);
    std::vector<char*> args;
    args.push_back(const_cast<char*>(HD_WITH_XVFB));
    args.push_back(const_cast<char*>("/proc/self/exe"));
    for (int i = 1; i < argc; i++) args.push_back(argv[i]);
    args.push_back(nullptr);
    // with-xvfb runs the program it is given; /proc/self/exe resolves in
    // with-xvfb's own process, so pass our real path.
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
      self[n] = '\0';
      args[1] = self;
    }
    execv(HD_WITH_XVFB, args.data());
    std::perror("cannot start " HD_WITH_XVFB);
    return 1;
  }
  testing::InitGoogleMock(&argc, argv);
  int result = RUN_ALL_TESTS();
  // Ending the process (exit handlers, library teardown) takes well under a
  // second; one that has not ended long after is stuck, and fails here
  // instead of holding CTest until its timeout.
  signal(SIGALRM, reportStuckExit);
  alarm(kExitSeconds);
  return result;
}
