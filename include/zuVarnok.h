// SPDX-License-Identifier: MIT
/*
 * zuVarnok: which modular instruments of a driver are installed, and which
 * devices a driver supports.
 *
 * Every function returns a ViStatus: 0 for success, a negative code for a
 * failure, and for the text outputs a positive value that is the buffer
 * size needed (terminator included). After a failure of a plain function,
 * zuVarnok_GetExtendedErrorInfo describes the first failure of the process.
 */
#ifndef ZUVARNOK_H
#define ZUVARNOK_H

#include <stdint.h>

/* The version of this header and of the library it comes with. The build
 * reads these three lines: they are the project's version, and the major
 * number is the library's soname (libzuVarnok.so.0). */
#define ZUVARNOK_VERSION_MAJOR 0
#define ZUVARNOK_VERSION_MINOR 1
#define ZUVARNOK_VERSION_PATCH 0
#define ZUVARNOK_VERSION "0.1.0"
/* One number that compares: major * 10000 + minor * 100 + patch. */
#define ZUVARNOK_VERSION_NUMBER \
  (ZUVARNOK_VERSION_MAJOR * 10000 + ZUVARNOK_VERSION_MINOR * 100 + ZUVARNOK_VERSION_PATCH)

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define ZUVARNOK_API __attribute__((visibility("default")))
#else
#define ZUVARNOK_API
#endif

typedef int32_t ViStatus;
typedef uint32_t ViSession;
typedef int32_t ViInt32;
typedef uint16_t ViBoolean;
typedef char ViChar;
typedef const ViChar* ViConstString;

/* Attribute identifiers of a listed device. */
enum {
  ZUVARNOK_ATTR_DEVICE_NAME = 0,
  ZUVARNOK_ATTR_MODEL_NAME = 1,
  ZUVARNOK_ATTR_SERIAL_NUMBER = 2,
  ZUVARNOK_ATTR_IVI_CLASS = 3,
  ZUVARNOK_ATTR_SPECIFIC_DRIVER = 4,
  ZUVARNOK_ATTR_DEVICE_GUID = 5,
  ZUVARNOK_ATTR_DRIVER_VERSION = 6,
  ZUVARNOK_ATTR_SLOT = 10,
  ZUVARNOK_ATTR_CHASSIS = 11,
  ZUVARNOK_ATTR_BUS = 12,
  ZUVARNOK_ATTR_SOCKET = 13,
  ZUVARNOK_ATTR_PRODUCT_ID = 14,
  ZUVARNOK_ATTR_RESERVED_15 = 15,
  ZUVARNOK_ATTR_DEVICE_NUMBER = 16,
  ZUVARNOK_ATTR_SERVICE_VALUE_1 = 17,
  ZUVARNOK_ATTR_SERVICE_VALUE_2 = 18,
  ZUVARNOK_ATTR_FUNCTION = 20
};

/* Status codes. */
#define ZUVARNOK_SUCCESS ((ViStatus)0)
#define ZUVARNOK_ERROR_INVALID_SESSION ((ViStatus)-250200)
#define ZUVARNOK_ERROR_NULL_HANDLE ((ViStatus)-250201)
#define ZUVARNOK_ERROR_INDEX_OUT_OF_RANGE ((ViStatus)-250202)
#define ZUVARNOK_ERROR_ATTRIBUTE_NOT_FOUND ((ViStatus)-250203)
#define ZUVARNOK_ERROR_DRIVER_VERSION_NOT_SET ((ViStatus)-250204)
#define ZUVARNOK_ERROR_NULL_OUTPUT ((ViStatus)-250205)
#define ZUVARNOK_ERROR_NULL_DRIVER ((ViStatus)-250206)
#define ZUVARNOK_ERROR_WRONG_ATTRIBUTE_TYPE ((ViStatus)-250207)
#define ZUVARNOK_ERROR_DEVICE_NOT_REGISTERED ((ViStatus)-250210)
#define ZUVARNOK_ERROR_DEVICE_NOT_FOUND ((ViStatus)-250211)
#define ZUVARNOK_ERROR_NO_REGISTRATION_FILES ((ViStatus)-250275)
#define ZUVARNOK_ERROR_REGISTRATION_FILE_UNREADABLE ((ViStatus)-250276)
/* A warning kept for zuVarnok_GetExtendedErrorInfo, never returned: the
   device numbering of the root is full, and devices seen for the first time
   have device number unknown (0xFFFFFFFF). */
#define ZUVARNOK_WARNING_NUMBERING_FULL ((ViStatus)250212)
#define ZUVARNOK_ERROR_MEMORY_FULL ((ViStatus)-52000)
#define ZUVARNOK_ERROR_SOFTWARE_FAULT ((ViStatus)-52003)
#define ZUVARNOK_ERROR_INVALID_PARAMETER ((ViStatus)-52005)
#define ZUVARNOK_ERROR_RESOURCE_NOT_FOUND ((ViStatus)-52006)
#define ZUVARNOK_ERROR_REGISTRATION_SYNTAX ((ViStatus)-1074097855)
#define ZUVARNOK_ERROR_REGISTRATION_INVALID_CHARACTER ((ViStatus)-1074097853)
#define ZUVARNOK_ERROR_DRIVER_VERSION_FILE_MISSING ((ViStatus)-1074097807)
#define ZUVARNOK_ERROR_TRADITIONAL_DAQ ((ViStatus)-50300)

/* Plain functions: a failure is kept for zuVarnok_GetExtendedErrorInfo. */
ZUVARNOK_API ViStatus zuVarnok_OpenInstalledDevicesSession(ViConstString driver, ViSession* handle,
                                                           ViInt32* deviceCount);
ZUVARNOK_API ViStatus zuVarnok_OpenSupportedDevicesSession(ViConstString driver, ViSession* handle,
                                                           ViInt32* deviceCount);
ZUVARNOK_API ViStatus zuVarnok_GetInstalledDeviceAttributeViInt32(ViSession handle, ViInt32 index,
                                                                  ViInt32 attributeId,
                                                                  ViInt32* attributeValue);
ZUVARNOK_API ViStatus zuVarnok_GetInstalledDeviceAttributeViString(ViSession handle, ViInt32 index,
                                                                   ViInt32 attributeId,
                                                                   ViInt32 bufferSize,
                                                                   ViChar* attributeValue);
ZUVARNOK_API ViStatus zuVarnok_IsConfigurationCurrent(ViSession handle, ViBoolean* isCurrent);
ZUVARNOK_API ViStatus zuVarnok_CloseInstalledDevicesSession(ViSession handle);
ZUVARNOK_API ViStatus zuVarnok_GetVISAResourceName(ViConstString driver, ViConstString deviceName,
                                                   ViInt32 bufferSize, ViChar* resourceName);
ZUVARNOK_API ViStatus zuVarnok_GetExtendedErrorInfo(ViInt32 bufferSize, ViChar* errorInfo);

/* _Wirebench functions: a failure is described at once in errorBuffer and
 * not kept. */
ZUVARNOK_API ViStatus zuVarnok_OpenInstalledDevicesSession_Wirebench(
    ViConstString driver, ViSession* handle, ViInt32* deviceCount, ViInt32 errorBufferSize,
    ViChar* errorBuffer);
ZUVARNOK_API ViStatus zuVarnok_OpenSupportedDevicesSession_Wirebench(
    ViConstString driver, ViSession* handle, ViInt32* deviceCount, ViInt32 errorBufferSize,
    ViChar* errorBuffer);
ZUVARNOK_API ViStatus zuVarnok_CloseInstalledDevicesSession_Wirebench(ViSession handle,
                                                                      ViInt32 errorBufferSize,
                                                                      ViChar* errorBuffer);
ZUVARNOK_API ViStatus zuVarnok_GetInstalledDeviceAttributeViString_Wirebench(
    ViSession handle, ViInt32 index, ViInt32 attributeId, ViInt32 bufferSize,
    ViChar* attributeValue, ViInt32 errorBufferSize, ViChar* errorBuffer);
ZUVARNOK_API ViStatus zuVarnok_GetInstalledDeviceAttributeViInt32_Wirebench(
    ViSession handle, ViInt32 index, ViInt32 attributeId, ViInt32* attributeValue,
    ViInt32 errorBufferSize, ViChar* errorBuffer);

/* _WB functions: forward unchanged to the _Wirebench function. */
ZUVARNOK_API ViStatus zuVarnok_OpenInstalledDevicesSession_WB(ViConstString driver,
                                                              ViSession* handle,
                                                              ViInt32* deviceCount,
                                                              ViInt32 errorBufferSize,
                                                              ViChar* errorBuffer);
ZUVARNOK_API ViStatus zuVarnok_CloseInstalledDevicesSession_WB(ViSession handle,
                                                               ViInt32 errorBufferSize,
                                                               ViChar* errorBuffer);
ZUVARNOK_API ViStatus zuVarnok_GetInstalledDeviceAttributeViString_WB(
    ViSession handle, ViInt32 index, ViInt32 attributeId, ViInt32 bufferSize,
    ViChar* attributeValue, ViInt32 errorBufferSize, ViChar* errorBuffer);
ZUVARNOK_API ViStatus zuVarnok_GetInstalledDeviceAttributeViInt32_WB(
    ViSession handle, ViInt32 index, ViInt32 attributeId, ViInt32* attributeValue,
    ViInt32 errorBufferSize, ViChar* errorBuffer);

#ifdef __cplusplus
}
#endif

#endif /* ZUVARNOK_H */
