// SPDX-License-Identifier: MIT
#pragma once
// What a translation was made from besides the status it describes: the
// files and directories it read (explanation files, the directories listed
// for them, and the directories above them up to the root, whose entries
// decide what a path names), the root itself, and whether it asked a
// translator of another component, whose inputs nobody can see. An answer
// may be given again only while all of it is as it was.
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/YoungDirectory.h"

namespace zuxlator {

class TranslationInputs {
 public:
  // Records what translations on this thread read until the object goes
  // (recordings do not nest: an inner one records nothing).
  TranslationInputs();
  ~TranslationInputs();
  TranslationInputs(const TranslationInputs&) = delete;
  TranslationInputs& operator=(const TranslationInputs&) = delete;

  // Where a translation reads a native path; nothing when not recording.
  static void noteRead(const std::string& nativePath);
  // Where it depends on something no file state shows.
  static void noteOpaque();

  // Ends the recording; true when an answer made meanwhile may be reused:
  // nothing opaque, and no file read had changed in the two seconds before
  // (a change within one tick of the file system's clock keeps its times).
  // A directory changed then counts by its entries' names instead, which
  // no tick hides (the root, say, just after the device cache was made in it).
  bool finish();
  // True while every path read has the status it had when read, every such
  // directory the names it had, and the root is the same.
  bool unchanged() const;

 private:
  struct Input {
    std::string path;
    int error;  // of stat; 0 when it exists
    struct stat info;
    // A directory's names while its status is too young to stand for them.
    std::unique_ptr<zusysq::YoungDirectory> young;
  };
  void note(const std::string& path);

  bool recording_ = false;
  bool opaque_ = false;
  std::string root_;
  std::string temp_;  // where c:\temp is
  std::vector<Input> inputs_;
};

}  // namespace zuxlator
