/* SPDX-License-Identifier: MIT */
#include "minimal.h"

#include <ctype.h>
#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

/* Lists a driver's supported or installed devices straight from the files under a root, into one
   growing minimal_result. Registration files are parsed first and yield the matching driver's
   product numbers and models; the supported listing turns each into a record, while the installed
   listing keeps the description files whose product was found and then adds the version text.
   read_file returns a file as a terminated heap string that the caller frees, or NULL if it can't
   be opened. A result must be zeroed before first use and is released by minimal_free. */
static char* read_file(const char* path, size_t* size) {
  FILE* file = fopen(path, "rb");
  if (file == NULL) return NULL;
  size_t capacity = 4096, used = 0;
  char* text = malloc(capacity);
  size_t n;
  while (text != NULL && (n = fread(text + used, 1, capacity - used - 1, file)) > 0) {
    used += n;
    if (capacity - used < 2) text = realloc(text, capacity *= 2);
  }
  fclose(file);
  if (text == NULL) return NULL;
  text[used] = '\0';
  *size = used;
  return text;
}

/* The strict comparison rejects a name that is nothing but the suffix, such as ".mir"; case is
   ignored, so "A.MIR" passes. */
static int has_suffix(const char* name, const char* suffix) {
  size_t n = strlen(name), s = strlen(suffix);
  return n > s && strcasecmp(name + n - s, suffix) == 0;
}

/* products and models are parallel arrays sharing one index and one capacity, which goes 16, 32,
   64. The model is copied by length because an atom in the text has no terminator. */
static void add_product(struct minimal_result* result, unsigned product, const char* model, size_t length) {
  if (result->product_count == result->product_capacity) {
    result->product_capacity = result->product_capacity ? result->product_capacity * 2 : 16;
    result->products = realloc(result->products, result->product_capacity * sizeof *result->products);
    result->models = realloc(result->models, result->product_capacity * sizeof *result->models);
  }
  result->products[result->product_count] = product;
  result->models[result->product_count] = strndup(model, length);
  result->product_count++;
}

/* The returned pointer holds only until the next call, since realloc may move the array. Zeroing
   matters because minimal_free frees all three strings, including those a listing never sets. */
static struct minimal_record* add_record(struct minimal_result* result) {
  if (result->count == result->capacity) {
    result->capacity = result->capacity ? result->capacity * 2 : 16;
    result->records = realloc(result->records, result->capacity * sizeof *result->records);
  }
  struct minimal_record* record = &result->records[result->count++];
  memset(record, 0, sizeof *record);
  return record;
}

/* A flat walk over the tokens: a keyword opens a mode that lasts until the
 * list holding it closes. */
void minimal_parse_registration(const char* text, size_t size, const char* driver, struct minimal_result* result) {
  enum { NONE, NAMES, PRODUCTS } mode = NONE;
  /* skip_depth 0 means nothing is being skipped. matched covers one driverRegistration, and
     want_name and model_of claim the next atom. */
  int depth = 0, mode_depth = 0, skip_depth = 0, matched = 0, want_name = 0;
  int model_of = 0; /* a product number waits for its model */
  unsigned pending = 0;
  const char* end = text + size;
  for (const char* p = text; p < end;) {
    char c = *p;
    if (c == '/' && p + 1 < end && p[1] == '/') {
      while (p < end && *p != '\n') ++p;
    } else if (isspace((unsigned char)c)) {
      ++p;
    } else if (c == '(') {
      ++depth;
      ++p;
    } else if (c == ')') {
      /* depth still counts the list being closed, so both checks must come before the decrement. */
      if (skip_depth == depth) skip_depth = 0;
      if (mode != NONE && depth == mode_depth) mode = NONE;
      --depth;
      ++p;
    } else {
      const char* atom = p;
      while (p < end && !isspace((unsigned char)*p) && *p != '(' && *p != ')') ++p;
      size_t length = (size_t)(p - atom);
      /* Atoms in a skipped list are dropped here, while its parentheses are still counted above. */
      if (skip_depth) continue;
      /* Pending values are tested before keywords, so a model spelled "products" is stored as a
         model and opens no mode. The driver name is kept only if a name has already matched in
         this registration. */
      if (want_name) {
        if (length < sizeof result->driver_name && matched) {
          memcpy(result->driver_name, atom, length);
          result->driver_name[length] = '\0';
        }
        want_name = 0;
      } else if (model_of) {
        if (matched) add_product(result, pending, atom, length);
        model_of = 0;
      } else if (length == 12 && strncmp(atom, "namesToMatch", 12) == 0) {
        mode = NAMES;
        mode_depth = depth;
      } else if (length == 8 && strncmp(atom, "products", 8) == 0) {
        mode = PRODUCTS;
        mode_depth = depth;
      } else if (length == 10 && strncmp(atom, "driverName", 10) == 0) {
        want_name = 1;
      } else if (length == 18 && strncmp(atom, "driverRegistration", 18) == 0) {
        /* A match must not carry over into the next registration. */
        matched = 0;
      } else if (mode == NAMES) {
        /* The lengths are compared first because strncasecmp alone would accept driver "ab" for
           the atom "abc". */
        if (strlen(driver) == length && strncasecmp(atom, driver, length) == 0) matched = 1;
      } else if (mode == PRODUCTS) {
        if (length == 7 && strncmp(atom, "experts", 7) == 0) {
          /* The list after the keyword lies one level deeper: with experts at depth 4, skipping
             ends at the parenthesis that closes depth 5. */
          skip_depth = depth + 1;
        } else if (length > 2 && atom[0] == '0' && (atom[1] == 'x' || atom[1] == 'X')) {
          /* strtoul takes the 0x prefix and stops at the atom's end: 0x1A2B gives 6699. */
          pending = (unsigned)strtoul(atom, NULL, 16);
          model_of = 1;
        }
      }
    }
  }
}

static void parse_registrations(const char* root, const char* driver, struct minimal_result* result) {
  char path[4096];
  snprintf(path, sizeof path, "%s/system/shared/zuVarnok", root);
  DIR* dir = opendir(path);
  if (dir == NULL) return;
  struct dirent* entry;
  while ((entry = readdir(dir)) != NULL) {
    if (!has_suffix(entry->d_name, ".mir")) continue;
    /* The extra 512 bytes leave room for the slash and the entry name after a full-length path. */
    char file[4096 + 512];
    snprintf(file, sizeof file, "%s/%s", path, entry->d_name);
    size_t size = 0;
    char* text = read_file(file, &size);
    if (text == NULL) continue;
    minimal_parse_registration(text, size, driver, result);
    free(text);
  }
  closedir(dir);
}

/* Product numbers registered twice give two records; name and serial stay NULL. */
size_t minimal_supported(const char* root, const char* driver, struct minimal_result* result) {
  parse_registrations(root, driver, result);
  for (size_t i = 0; i < result->product_count; ++i) {
    struct minimal_record* record = add_record(result);
    record->product = result->products[i];
    record->model = strdup(result->models[i]);
  }
  return result->count;
}

static long find_product(const struct minimal_result* result, unsigned product) {
  for (size_t i = 0; i < result->product_count; ++i)
    if (result->products[i] == product) return (long)i;
  return -1;
}

/* key = value lines; '#' starts a comment line. */
static void parse_description(char* text, const struct minimal_result* result, struct minimal_result* out) {
  /* These point into text, which the caller frees after the call, so the record gets copies. */
  char *name = NULL, *model = NULL, *serial = NULL;
  unsigned product = 0;
  int has_product = 0, slot = -1, bus_type = 0;
  for (char* line = strtok(text, "\n"); line != NULL; line = strtok(NULL, "\n")) {
    while (isspace((unsigned char)*line)) ++line;
    if (*line == '#' || *line == '\0') continue;
    char* equals = strchr(line, '=');
    /* The first '=' splits the line, so "name = a=b" gives the value "a=b". */
    if (equals == NULL) continue;
    char* key_end = equals;
    while (key_end > line && isspace((unsigned char)key_end[-1])) --key_end;
    *key_end = '\0';
    char* value = equals + 1;
    while (isspace((unsigned char)*value)) ++value;
    char* value_end = value + strlen(value);
    while (value_end > value && isspace((unsigned char)value_end[-1])) *--value_end = '\0';
    /* product_id wins in either order: it overwrites an earlier product_number, and a later
       product_number is ignored. */
    if (strcmp(line, "product_id") == 0 || (strcmp(line, "product_number") == 0 && !has_product)) {
      /* Base 0 follows the prefix: "0x10" is 16 and "010" is 8. */
      product = (unsigned)strtoul(value, NULL, 0);
      has_product = 1;
    } else if (strcmp(line, "name") == 0) {
      name = value;
    } else if (strcmp(line, "model") == 0) {
      model = value;
    } else if (strcmp(line, "serial_number") == 0) {
      serial = value;
    } else if (strcmp(line, "slot") == 0) {
      slot = atoi(value);
    } else if (strcmp(line, "bus_type") == 0) {
      bus_type = atoi(value);
    }
  }
  if (!has_product || find_product(result, product) < 0) return;
  struct minimal_record* record = add_record(out);
  record->product = product;
  record->name = strdup(name ? name : "");
  record->model = strdup(model ? model : "");
  record->serial = strdup(serial ? serial : "");
  record->slot = slot;
  record->bus_type = bus_type;
}

size_t minimal_installed(const char* root, const char* driver, struct minimal_result* result) {
  /* This must run first: the product list filters the descriptions, and driver_name forms the
     version path. */
  parse_registrations(root, driver, result);
  char path[4096];
  snprintf(path, sizeof path, "%s/system/zusysapi/devices", root);
  DIR* dir = opendir(path);
  if (dir != NULL) {
    struct dirent* entry;
    while ((entry = readdir(dir)) != NULL) {
      if (!has_suffix(entry->d_name, ".ini")) continue;
      char file[4096 + 512];
      snprintf(file, sizeof file, "%s/%s", path, entry->d_name);
      size_t size = 0;
      char* text = read_file(file, &size);
      if (text == NULL) continue;
      /* One struct can serve as both arguments because the products are only read and the records
         only appended. */
      parse_description(text, result, result);
      free(text);
    }
    closedir(dir);
  }
  snprintf(path, sizeof path, "%s/system/shared/zuVarnok/version/%s.txt", root, result->driver_name);
  size_t size = 0;
  char* version = read_file(path, &size);
  if (version != NULL) {
    /* A version text longer than the field is cut to fit and stays terminated. */
    snprintf(result->version, sizeof result->version, "%s", version);
    free(version);
  }
  return result->count;
}

void minimal_free(struct minimal_result* result) {
  for (size_t i = 0; i < result->count; ++i) {
    free(result->records[i].model);
    free(result->records[i].name);
    free(result->records[i].serial);
  }
  for (size_t i = 0; i < result->product_count; ++i) free(result->models[i]);
  free(result->records);
  free(result->products);
  free(result->models);
  /* Clearing the pointers and counts leaves the result ready for reuse and makes a second call
     harmless. */
  memset(result, 0, sizeof *result);
}
