// dump_file.h - a text file that is written whole or not at all.
//
// The dumps write through a DumpFile: it writes into a new file of a unique name in the
// target's folder (created exclusively, so it never meets another writer's file) and, once
// every write, the flush and the close have succeeded, renames it over the target, which the
// folder's file system does atomically. Until then the target keeps what it held; on any
// failure the new file is removed. A reader never sees a dump cut short.
//
// A target that exists and is not a regular file (a device such as /dev/null, a pipe) cannot
// be replaced: it is opened and written directly, as fopen(path, "w") would, and every write,
// the flush and the close are still checked. A symbolic link is followed, so the file it
// names is replaced and the link stays.
//
// The file is opened in text mode (CR LF line ends on Windows). Internal to the library.
#ifndef ZOLISTA_SRC_DUMP_FILE_H
#define ZOLISTA_SRC_DUMP_FILE_H

#include <cstdio>

namespace zl {

class DumpFile {
 public:
  // Opens the new file for `path`; IsOpen() tells whether that worked (a null path, a folder
  // that refuses new files, an exhausted heap: not open).
  explicit DumpFile(const char* path) noexcept;
  // Removes the new file unless Commit() put it in place.
  ~DumpFile();
  DumpFile(const DumpFile&) = delete;
  DumpFile& operator=(const DumpFile&) = delete;

  bool IsOpen() const noexcept { return file_ != nullptr; }

  // fprintf into the file. After a failed write nothing more is written, and Commit fails.
  [[gnu::format(printf, 2, 3)]] void Print(const char* format, ...) noexcept;

  // Flushes and closes the file and puts it in place of the target; true when the whole
  // file is there. False when anything failed: the target is then as it was (a target
  // written directly may hold part of the text).
  bool Commit() noexcept;

 private:
  void discard() noexcept;

  std::FILE* file_ = nullptr;
  char* target_ = nullptr;     // the path to replace (a link's file), or null: direct write
  char* temporary_ = nullptr;  // the new file's name while it exists
  bool failed_ = false;
};

}  // namespace zl

#endif  // ZOLISTA_SRC_DUMP_FILE_H
