// SPDX-License-Identifier: MIT
#pragma once
// Directory listing with the target's habits: the pattern ignores case,
// directories are listed like files, and the order is the same on every
// machine (compareNoCase, byte order breaking ties). Below discovery and
// translation, which both list directories.
#include <dirent.h>

#include <functional>
#include <string>
#include <vector>

namespace zusysq {

struct DirectoryEntry {
  std::string name;
  bool isDirectory = false;
  bool isRegular = false;
};

// Entries of a native directory matching an fnmatch pattern ("*.mir"),
// "." and ".." left out; empty when the directory is missing. error, when
// given, receives the errno of a directory that is there but cannot be
// listed (ENOTDIR for a file in its place), or of a listing that broke off
// (0 otherwise). Throws
// std::bad_alloc when the system has no memory to open it.
std::vector<DirectoryEntry> listDirectory(const std::string& nativeDir, const char* pattern, int* error = nullptr);
// The same for a directory its caller has just opened (and keeps open): one
// open of a folder serves its listing and the reads of its files.
std::vector<DirectoryEntry> listOpenDirectory(int folder, const char* pattern, int* error = nullptr);
// Calls each(entry) for every entry of the open directory `folder` ("."
// and ".." too); 0, or the errno of a listing that broke off. The entries
// are read into a buffer on the stack, and only a directory that fills it
// into a larger one of the heap: a heap block taken and given back at
// each listing made the heap grow and shrink again each time.
int forEachEntryOf(int folder, const std::function<void(const struct dirent64&)>& each);
// The native path of an entry listed in nativeDir, joined as it is: a
// name holding '\' names that one entry, never a path elsewhere.
std::string entryPath(const std::string& nativeDir, const std::string& name);
bool isDirectory(const std::string& nativePath);

}  // namespace zusysq
