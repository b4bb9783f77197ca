/* A slow disk for the desktop tests, loaded with LD_PRELOAD: every fsync and fdatasync of a file
 * whose path contains $DOVANTA_SLOW_SYNC_PATH first waits $DOVANTA_SLOW_SYNC_MS milliseconds
 * (100 when unset). Other files sync at their usual speed. With $DOVANTA_SLOW_SYNC_HOLD set, such
 * a sync instead waits while a file exists at that path (at most 60 s): a test holds the program
 * at that sync by making the file and lets it go by removing it. With $DOVANTA_SLOW_SYNC_THREADS
 * set to "workers", only the syncs of threads other than the process's main thread wait. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

static void wait_if_slow(int fd) {
  const char* part = getenv("DOVANTA_SLOW_SYNC_PATH");
  if (part == NULL || *part == '\0') return;
  const char* threads = getenv("DOVANTA_SLOW_SYNC_THREADS");
  if (threads != NULL && strcmp(threads, "workers") == 0 && syscall(SYS_gettid) == getpid()) return;
  char link[64];
  char path[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t length = readlink(link, path, sizeof path - 1);
  if (length < 0) return;
  path[length] = '\0';
  if (strstr(path, part) == NULL) return;
  const char* hold = getenv("DOVANTA_SLOW_SYNC_HOLD");
  if (hold != NULL && *hold != '\0') {
    struct stat info;
    for (int tick = 0; tick < 6000 && stat(hold, &info) == 0; ++tick) {
      struct timespec pause = {0, 10000000L};
      while (nanosleep(&pause, &pause) != 0) {
      }
    }
    return;
  }
  const char* ms_text = getenv("DOVANTA_SLOW_SYNC_MS");
  const long ms = ms_text != NULL ? atol(ms_text) : 100;
  struct timespec pause = {ms / 1000, (ms % 1000) * 1000000L};
  while (nanosleep(&pause, &pause) != 0) {
  }
}

int fsync(int fd) {
  static int (*real)(int);
  if (real == NULL) real = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
  wait_if_slow(fd);
  return real(fd);
}

int fdatasync(int fd) {
  static int (*real)(int);
  if (real == NULL) real = (int (*)(int))dlsym(RTLD_NEXT, "fdatasync");
  wait_if_slow(fd);
  return real(fd);
}
