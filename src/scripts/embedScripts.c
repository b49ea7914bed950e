/* SPDX-License-Identifier: MIT */
/* Build-time helper: compiles each script to Lua bytecode with the same
   interpreter the library links, and writes the chunks as a C++ table.
   Usage: embedScripts <out.cpp> <stored name> <script file> ... */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <lauxlib.h>
#include <lua.h>

typedef struct {
  FILE* out;
  size_t count;
} Sink;

static int writeChunk(lua_State* L, const void* data, size_t size, void* ud) {
  Sink* sink = (Sink*)ud;
  const unsigned char* bytes = (const unsigned char*)data;
  size_t i;
  (void)L;
  for (i = 0; i < size; ++i) {
    fprintf(sink->out, "%s%u,", sink->count % 20 == 0 ? "\n " : "", bytes[i]);
    ++sink->count;
  }
  return 0;
}

static char* readFile(const char* path, size_t* size) {
  FILE* in = fopen(path, "rb");
  char* text;
  long length;
  if (in == NULL) return NULL;
  fseek(in, 0, SEEK_END);
  length = ftell(in);
  fseek(in, 0, SEEK_SET);
  text = (char*)malloc(length > 0 ? (size_t)length : 1);
  if (text != NULL && fread(text, 1, (size_t)length, in) != (size_t)length) {
    free(text);
    text = NULL;
  }
  fclose(in);
  *size = (size_t)length;
  return text;
}

int main(int argc, char** argv) {
  FILE* out;
  lua_State* L;
  int i;
  int failed = 0;
  if (argc < 2 || argc % 2 != 0) {
    fprintf(stderr, "usage: %s out.cpp {name file}...\n", argv[0]);
    return 2;
  }
  out = fopen(argv[1], "w");
  if (out == NULL) {
    perror(argv[1]);
    return 1;
  }
  L = luaL_newstate();
  fprintf(out, "// Generated from src/scripts; do not edit.\n");
  fprintf(out, "#include \"zuxlatorlua/EmbeddedModules.h\"\n\nnamespace zuxlatorlua {\nnamespace {\n");
  for (i = 2; i + 1 < argc && !failed; i += 2) {
    size_t size = 0;
    char* text = readFile(argv[i + 1], &size);
    Sink sink = {out, 0};
    if (text == NULL) {
      perror(argv[i + 1]);
      failed = 1;
      break;
    }
    if (luaL_loadbuffer(L, text, size, argv[i]) != 0) {
      fprintf(stderr, "%s\n", lua_tostring(L, -1));
      failed = 1;
    } else {
      fprintf(out, "const unsigned char kChunk%d[] = {", i / 2);
      lua_dump(L, writeChunk, &sink);
      fprintf(out, "\n};\n");
    }
    lua_settop(L, 0);
    free(text);
  }
  fprintf(out, "const EmbeddedModule kModules[] = {\n");
  for (i = 2; i + 1 < argc && !failed; i += 2) {
    fprintf(out, "    {\"%s\", kChunk%d, sizeof kChunk%d},\n", argv[i], i / 2, i / 2);
  }
  fprintf(out, "};\n}  // namespace\n\nstd::span<const EmbeddedModule> embeddedModules() { return kModules; }\n\n}  // namespace zuxlatorlua\n");
  lua_close(L);
  fclose(out);
  if (failed) remove(argv[1]);
  return failed;
}
