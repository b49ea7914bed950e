// SPDX-License-Identifier: MIT
#include "HardwareListening.h"

#include <linux/netlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace zusys {

namespace {

// "0 0 4294967295": every id maps to itself, the first user namespace.
bool inFirstUserNamespace() {
  std::ifstream map("/proc/self/uid_map");
  if (!map) return true;  // no user namespaces in this kernel
  unsigned long inside = 1, outside = 1, count = 0;
  map >> inside >> outside >> count;
  return inside == 0 && outside == 0 && count == 4294967295UL;
}

// The errno of opening a device event socket, 0 when it opens.
int netlinkRefusal() {
  const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_KOBJECT_UEVENT);
  if (fd < 0) return errno;
  ::close(fd);
  return 0;
}

}  // namespace

HardwareListening hardwareListening() {
  if (::access("/run/udev/control", F_OK) != 0)
    return {false, "/run/udev/control", "no udev daemon runs"};
  if (!inFirstUserNamespace())
    return {false, "/proc/self/uid_map", "this process is in a user namespace, where udev's events do not arrive"};
  if (const int refusal = netlinkRefusal())
    return {false, "netlink", std::string("the device event socket is refused (") + std::strerror(refusal) + ")"};
  return {true, "/run/udev/control", ""};
}

}  // namespace zusys
