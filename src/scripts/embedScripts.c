/* SPDX-License-Identifier: MIT */
/* Build-time helper: writes the scripts' compiled chunks (luac -s output)
   as a C++ table. Each chunk is loaded once here with the interpreter the
   library links, so a chunk of another Lua version or format fails the
   build instead of a translator state.
   Usage: embedScripts <out.cpp> <stored name> <chunk file> ... */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <lauxlib.h>
#include <lua.h>

static unsigned char* readFile(const char* path, size_t* size) {
  FILE* in = fopen(path, "rb");
  unsigned char* bytes;
  long length;
  if (in == NULL) return NULL;
  fseek(in, 0, SEEK_END);
  length = ftell(in);
  fseek(in, 0, SEEK_SET);
  bytes = (unsigned char*)malloc(length > 0 ? (size_t)length : 1);
  if (bytes != NULL && fread(bytes, 1, (size_t)length, in) != (size_t)length) {
    free(bytes);
    bytes = NULL;
  }
  fclose(in);
  *size = (size_t)length;
  return bytes;
}

/* A binary chunk the linked interpreter accepts. */
static int checkChunk(lua_State* L, const char* name, const unsigned char* bytes, size_t size) {
  const size_t signature = sizeof LUA_SIGNATURE - 1;
  if (size < signature || memcmp(bytes, LUA_SIGNATURE, signature) != 0) {
    fprintf(stderr, "%s: not a compiled chunk\n", name);
    return 0;
  }
  if (luaL_loadbuffer(L, (const char*)bytes, size, name) != 0) {
    fprintf(stderr, "%s: %s\n", name, lua_tostring(L, -1));
    lua_settop(L, 0);
    return 0;
  }
  lua_settop(L, 0);
  return 1;
}

int main(int argc, char** argv) {
  FILE* out;
  lua_State* L;
  int i;
  int failed = 0;
  if (argc < 2 || argc % 2 != 0) {
    fprintf(stderr, "usage: %s out.cpp {name chunk}...\n", argv[0]);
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
    size_t k;
    unsigned char* bytes = readFile(argv[i + 1], &size);
    if (bytes == NULL) {
      perror(argv[i + 1]);
      failed = 1;
      break;
    }
    if (L == NULL || !checkChunk(L, argv[i], bytes, size)) {
      failed = 1;
    } else {
      fprintf(out, "const unsigned char kChunk%d[] = {", i / 2);
      for (k = 0; k < size; ++k) fprintf(out, "%s%u,", k % 20 == 0 ? "\n " : "", bytes[k]);
      fprintf(out, "\n};\n");
    }
    free(bytes);
  }
  fprintf(out, "const EmbeddedModule kModules[] = {\n");
  for (i = 2; i + 1 < argc && !failed; i += 2) {
    fprintf(out, "    {\"%s\", kChunk%d, sizeof kChunk%d},\n", argv[i], i / 2, i / 2);
  }
  fprintf(out, "};\n}  // namespace\n\nstd::span<const EmbeddedModule> embeddedModules() { return kModules; }\n\n}  // namespace zuxlatorlua\n");
  if (L != NULL) lua_close(L);
  fclose(out);
  if (failed) remove(argv[1]);
  return failed;
}
