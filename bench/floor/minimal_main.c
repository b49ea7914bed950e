/* SPDX-License-Identifier: MIT */
/* The floor as a program of its own: `minimal installed|supported DRIVER`
 * does the work once over $ZU_RT_ROOT and prints the count, as the lister
 * would; with --time it does it twice and prints the seconds of the first
 * and of the second time, as FirstOpenProbe does for the library. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "minimal.h"

static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

static size_t once(const char* kind, const char* root, const char* driver, int print) {
  struct minimal_result result;
  memset(&result, 0, sizeof result);
  size_t count = strcmp(kind, "supported") == 0 ? minimal_supported(root, driver, &result)
                                                : minimal_installed(root, driver, &result);
  if (print) {
    for (size_t i = 0; i < result.count; ++i) {
      const struct minimal_record* r = &result.records[i];
      printf("%s\t%s\t%s\t0x%X\t%d\n", r->name ? r->name : "-", r->model, r->serial ? r->serial : "-", r->product,
             r->slot);
    }
  }
  minimal_free(&result);
  return count;
}

int main(int argc, char** argv) {
  if (argc < 3 || (strcmp(argv[1], "installed") != 0 && strcmp(argv[1], "supported") != 0)) {
    fprintf(stderr, "usage: minimal installed|supported DRIVER [--time]\n");
    return 2;
  }
  const char* root = getenv("ZU_RT_ROOT");
  if (root == NULL) root = ".";
  if (argc > 3 && strcmp(argv[3], "--time") == 0) {
    double start = now();
    size_t first = once(argv[1], root, argv[2], 0);
    double middle = now();
    size_t later = once(argv[1], root, argv[2], 0);
    double end = now();
    if (first == 0 || first != later) return 1;
    printf("%.9f %.9f\n", middle - start, end - middle);
    return 0;
  }
  return once(argv[1], root, argv[2], 1) > 0 ? 0 : 1;
}
