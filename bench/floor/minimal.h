// SPDX-License-Identifier: MIT
/* The plainest C program that does an open's work: the floor of the
 * benchmarks. Reads the registration files of a root and parses them,
 * keeps the products of one driver, reads and parses every description
 * file of the system configuration service, keeps the devices of those
 * products as records, and reads the driver's version file. Written
 * plainly on purpose: no caches, no tricks. */
#ifndef ZU_BENCH_MINIMAL_H
#define ZU_BENCH_MINIMAL_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

struct minimal_record {
  unsigned product;
  char* model;
  char* name;
  char* serial;
  int slot;
  int bus_type;
};

struct minimal_result {
  struct minimal_record* records;
  size_t count;
  size_t capacity;
  unsigned* products; /* the driver's product numbers */
  char** models;      /* and their model names */
  size_t product_count;
  size_t product_capacity;
  char driver_name[256];
  char version[256];
};

/* Parses one registration text; keeps the products of `driver` (matched
 * against namesToMatch without regard to case). */
void minimal_parse_registration(const char* text, size_t size, const char* driver, struct minimal_result* result);

/* A supported open: every registration file below root parsed; one
 * record per product of the driver. Returns the number of records. */
size_t minimal_supported(const char* root, const char* driver, struct minimal_result* result);

/* An installed open: the registrations, then every description file,
 * the devices of the driver's products kept, the version file read.
 * Returns the number of devices. */
size_t minimal_installed(const char* root, const char* driver, struct minimal_result* result);

void minimal_free(struct minimal_result* result);

#ifdef __cplusplus
}
#endif

#endif
