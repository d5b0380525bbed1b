// Preloaded into the demo by startup_bench: the first SDL_GL_SwapWindow
// (the first presented frame) writes the monotonic clock's time to the
// file HD_FIRST_FRAME_FILE names and ends the process at once.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the C library's switch for RTLD_NEXT
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

void SDL_GL_SwapWindow(void* window) {
  void (*swap)(void*) = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
  if (swap != NULL) swap(window);
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  const char* path = getenv("HD_FIRST_FRAME_FILE");
  FILE* file = path != NULL ? fopen(path, "w") : NULL;
  if (file != NULL) {
    fprintf(file, "%lld.%09ld\n", (long long)now.tv_sec, now.tv_nsec);
    fclose(file);
  }
  _exit(file != NULL ? 0 : 3);
}
