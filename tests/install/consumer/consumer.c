/* SPDX-License-Identifier: MIT */
/* A small C program built against an installed zuVarnok, as a user builds
 * one: it prints the header's version, lists the installed devices of a
 * driver, and on a failure prints the library's description of it. */
#include <stdio.h>
#include <string.h>

#include <zuVarnok.h>

int main(int argc, char** argv) {
  const char* driver = argc > 1 ? argv[1] : "exampleDmm";
  ViSession session = 0;
  ViInt32 count = 0;
  printf("version %s %d\n", ZUVARNOK_VERSION, ZUVARNOK_VERSION_NUMBER);
  ViStatus status = zuVarnok_OpenInstalledDevicesSession(driver, &session, &count);
  if (status < 0) {
    char text[4096];
    zuVarnok_GetExtendedErrorInfo((ViInt32)sizeof text, text);
    printf("status %d\n%s\n", (int)status, text);
    return 1;
  }
  for (ViInt32 i = 0; i < count; ++i) {
    char name[256];
    if (zuVarnok_GetInstalledDeviceAttributeViString(session, i, ZUVARNOK_ATTR_DEVICE_NAME,
                                                     (ViInt32)sizeof name, name) == 0) {
      printf("device %s\n", name);
    }
  }
  zuVarnok_CloseInstalledDevicesSession(session);
  return 0;
}
