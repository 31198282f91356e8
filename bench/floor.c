/* The floor of a file manager's first frame: read the directory, stat the
 * entries, sort them by name and write one screen of two panes in one
 * write. Built twice: floor stats every entry; floor1024 (FLOOR_LIMIT
 * 1024) reads every name but stats only the first 1,024, as kd lists.
 * The last row says "floor N" with the number of names, so a reader of
 * the screen knows the frame is whole. Then it waits for its signal. */
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef FLOOR_LIMIT
#define FLOOR_LIMIT 0 /* every entry */
#endif

struct entry {
  char* name;
  long long size;
};

static int byName(const void* a, const void* b) {
  return strcmp(((const struct entry*)a)->name, ((const struct entry*)b)->name);
}

int main(void) {
  DIR* d = opendir(".");
  if (!d) return 1;
  size_t count = 0, room = 1024;
  struct entry* all = malloc(room * sizeof *all);
  struct dirent* e;
  while ((e = readdir(d)) != NULL) {
    if (count == room) all = realloc(all, (room *= 2) * sizeof *all);
    all[count].name = strdup(e->d_name);
    all[count].size = -1;
    ++count;
  }
  size_t statted = FLOOR_LIMIT && count > FLOOR_LIMIT ? FLOOR_LIMIT : count;
  int fd = dirfd(d);
  for (size_t i = 0; i < statted; ++i) {
    struct stat st;
    if (fstatat(fd, all[i].name, &st, 0) == 0) all[i].size = st.st_size;
  }
  qsort(all, statted, sizeof *all, byName);

  struct winsize ws = {25, 80, 0, 0};
  ioctl(1, TIOCGWINSZ, &ws);
  int rows = ws.ws_row, half = ws.ws_col / 2;
  char* screen = malloc((size_t)rows * (ws.ws_col + 8) + 64);
  size_t at = (size_t)sprintf(screen, "\x1b[H\x1b[2J");
  for (int r = 0; r < rows - 1; ++r) {
    const char* name = (size_t)r < statted ? all[r].name : "";
    long long size = (size_t)r < statted ? all[r].size : 0;
    for (int pane = 0; pane < 2; ++pane)
      at += (size_t)sprintf(screen + at, "%-*.*s%10lld ", half - 11, half - 11, name, size);
    at += (size_t)sprintf(screen + at, "\r\n");
  }
  at += (size_t)sprintf(screen + at, "floor %zu", count);
  if (write(1, screen, at) < 0) return 1;
  for (;;) pause();
}
