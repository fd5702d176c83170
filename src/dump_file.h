// dump_file.h - a text file written as fopen(path, "w") writes it, replaced whole where that
// keeps everything a plain write keeps.
//
// A plain write truncates the file that path names and writes into it: owner, group, mode,
// other hard links, extended attributes, a redirected stream behind /dev/stdout all stay, and
// a write cut short leaves part of the text. A DumpFile gives the same result and, where it
// can, more: it writes a new file in the target's folder and renames it over the target once
// every write, the flush and the close have succeeded, so a reader sees the old file or the
// whole new one, never a part. It takes that way only when the rename keeps what a plain
// write keeps:
//   - the target is missing (a new file, made where fopen would make it: through a dangling
//     symbolic link, the file it names), or it is a regular file with one link, no set-id
//     bits and no extended attributes beyond the security labels the folder gives, which
//     the writer may open for writing as fopen would;
//   - the writer can add a file to the target's folder and give the new file the target's
//     owner, group and mode;
//   - no symbolic link on the way lives in the process table (/proc/<pid>/fd/N, /dev/fd/N,
//     /dev/stdout: names of open streams, which must be written through).
// Otherwise it writes the target in place with fopen(path, "w"), every write, the flush and
// the close still checked; a failure there answers 0 with the target holding part of the
// text, as a plain write would.
//
// The new file has no name while it is written where the system allows it (Linux's unnamed
// files); it is flushed to the device before it is named, and the folder is flushed after
// the rename. Where it needs a name early it takes one the next dump of the same target
// recognises: a leftover of a writer that died is removed then. The file is opened in text
// mode (CR LF line ends on Windows). Internal to the library.
#ifndef ZOLISTA_SRC_DUMP_FILE_H
#define ZOLISTA_SRC_DUMP_FILE_H

#include <cstdio>

namespace zl {

class DumpFile {
 public:
  // Opens the file for `path`; IsOpen() tells whether that worked (a null path, a path fopen
  // could not open, an exhausted heap: not open).
  explicit DumpFile(const char* path) noexcept;
  // Removes the new file unless Commit() put it in place.
  ~DumpFile();
  DumpFile(const DumpFile&) = delete;
  DumpFile& operator=(const DumpFile&) = delete;

  bool IsOpen() const noexcept { return file_ != nullptr; }

  // fprintf into the file. After a failed write nothing more is written, and Commit fails.
  [[gnu::format(printf, 2, 3)]] void Print(const char* format, ...) noexcept;

  // Flushes and closes the file and, when it is a new one, puts it in place of the target;
  // true when the whole file is there. False when anything failed: a replaced target is then
  // as it was, a target written in place may hold part of the text.
  bool Commit() noexcept;

 private:
  // What openNew did: opened a new file, left the target to be written in place, or found
  // the heap exhausted (nothing is opened then).
  enum class Opening { kNew, kInPlace, kRefused };
  Opening openNew(const char* path) noexcept;
  bool putInPlace() noexcept;
  void discard() noexcept;

  std::FILE* file_ = nullptr;
  bool failed_ = false;
  // While a new file replaces the target (all unset when writing in place):
  int folder_ = -1;            // the target's folder, open (POSIX)
  char* target_ = nullptr;     // the target's name in that folder (POSIX), its path (Windows)
  char* temporary_ = nullptr;  // the new file's name while it has one
  bool named_ = false;         // temporary_ names the new file in the folder
};

}  // namespace zl

#endif  // ZOLISTA_SRC_DUMP_FILE_H
