// SPDX-License-Identifier: MIT
/* zuicfq32: configuration query library for traditional data-acquisition
   devices. Loaded at run time by name; nothing links it. */
#ifndef ZUICFQ32_H
#define ZUICFQ32_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Configuration, device and object handles; 0 is never a handle. */
typedef uint32_t CfqHandle;

/* Attributes the device factory reads. */
enum {
  kCfqAttrModel = 0x568,            /* device, text */
  kCfqAttrProductType = 0x569,      /* device */
  kCfqAttrSelected = 0x58C,         /* object: listed only when not 0 */
  kCfqAttrSerialNumber = 0x5BB,     /* object */
  kCfqAttrSocketNumber = 0x5BD,     /* object */
  kCfqAttrBusNumber = 0x492,        /* object */
  kCfqAttrDeviceNumberKey = 0x610,  /* object */
  kCfqAttrSlot = 0x622              /* object */
};

/* The one object a device has: CfqGetObject(device, class, type, 0, 0, 0). */
enum {
  kCfqObjectClassDevice = 1,
  kCfqObjectTypeDeviceSettings = 0x19
};

/* Results of the library's own failures. A failure switch of the
   description file returns the code it names instead. */
enum {
  kCfqSuccess = 0,
  kCfqErrInvalidHandle = -40001,
  kCfqErrInvalidArgument = -40002,
  kCfqErrAttributeNotFound = -40003,
  kCfqErrBufferTooSmall = -40004,
  kCfqErrObjectNotFound = -40005,
  kCfqErrDeviceNotFound = -40006,
  kCfqErrMalformedFile = -40007,
  kCfqErrUnreadableFile = -40008,
  kCfqErrOutOfHandles = -40009,
  kCfqErrOutOfMemory = -40010,
  kCfqErrInternal = -40011,
  /* The description file or a directory on its way exists but cannot be
     listed or read (permissions, a file where a directory should be, a
     link loop, no descriptor left, an I/O error); CfqGetLastFailure tells
     which and why. kCfqErrUnreadableFile: the file is no regular file of
     a bearable size. */
  kCfqErrPlaceUnreadable = -40012
};

/* The library defines this to export its entry points; users leave it empty. */
#ifndef ZUICFQ32_API
#define ZUICFQ32_API
#endif

/* The nine entry points, in the order the loader resolves them. */
ZUICFQ32_API int32_t CfqGetCurrentConfiguration(CfqHandle* configuration);
ZUICFQ32_API int32_t CfqIsCurrentConfigCurrent(void); /* non-zero: current */
ZUICFQ32_API int32_t CfqDestroy(CfqHandle configuration);
ZUICFQ32_API int32_t CfqGetDevice(CfqHandle configuration, uint32_t deviceNumber, CfqHandle* device);
ZUICFQ32_API int32_t CfqGetObject(CfqHandle device, uint32_t objectClass, uint32_t objectType,
                                  uint32_t index, uint32_t reserved1, uint32_t reserved2,
                                  CfqHandle* object);
ZUICFQ32_API int32_t CfqGetU32Attrib(CfqHandle handle, uint32_t attribute, uint32_t* value);
/* length: in, the buffer's size in bytes; out, the text's size with its terminator. */
ZUICFQ32_API int32_t CfqGetCStringAttrib(CfqHandle device, uint32_t attribute, char* buffer, uint32_t* length);
ZUICFQ32_API int32_t CfqGetDeviceNumber(CfqHandle device, uint32_t* deviceNumber);
/* count: in, the array's capacity in entries; out, the entries written. */
ZUICFQ32_API int32_t CfqGetDevices(CfqHandle configuration, CfqHandle* devices, uint32_t* count);

/* Not one of the nine, so a loader may do without it: after
   CfqGetCurrentConfiguration returned kCfqErrPlaceUnreadable, the file or
   directory that exists but could not be listed or read (its path,
   terminated, in path; length as for CfqGetCStringAttrib, a null path asks
   only the length) and its errno: the library's last such failure.
   kCfqErrObjectNotFound when it met none. */
ZUICFQ32_API int32_t CfqGetLastFailure(char* path, uint32_t* length, int32_t* error);

typedef int32_t (*CfqGetCurrentConfigurationFn)(CfqHandle*);
typedef int32_t (*CfqIsCurrentConfigCurrentFn)(void);
typedef int32_t (*CfqDestroyFn)(CfqHandle);
typedef int32_t (*CfqGetDeviceFn)(CfqHandle, uint32_t, CfqHandle*);
typedef int32_t (*CfqGetObjectFn)(CfqHandle, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                                  CfqHandle*);
typedef int32_t (*CfqGetU32AttribFn)(CfqHandle, uint32_t, uint32_t*);
typedef int32_t (*CfqGetCStringAttribFn)(CfqHandle, uint32_t, char*, uint32_t*);
typedef int32_t (*CfqGetDeviceNumberFn)(CfqHandle, uint32_t*);
typedef int32_t (*CfqGetDevicesFn)(CfqHandle, CfqHandle*, uint32_t*);
typedef int32_t (*CfqGetLastFailureFn)(char*, uint32_t*, int32_t*);

#ifdef __cplusplus
}
#endif

#endif
