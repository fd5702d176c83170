// dump_file.cpp - a text file written into a new file beside its target and renamed over it.
#include "dump_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>

#ifdef _WIN32
#include <io.h>
#include <process.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "heap.h"

namespace {

#ifdef _WIN32
using FileStatus = struct _stat;
bool status(const char* path, FileStatus& st) { return _stat(path, &st) == 0; }
bool is_regular(const FileStatus& st) { return (st.st_mode & _S_IFMT) == _S_IFREG; }
bool writable(const char* path) { return _access(path, 2) == 0; }
unsigned long process_id() { return static_cast<unsigned long>(_getpid()); }
int open_new(const char* name, const FileStatus*) {
  return _open(name, _O_WRONLY | _O_CREAT | _O_EXCL | _O_TEXT, _S_IREAD | _S_IWRITE);
}
std::FILE* open_stream(int fd) { return _fdopen(fd, "w"); }
void close_fd(int fd) { _close(fd); }
bool replace(const char* from, const char* to) {
  return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING) != 0;
}
// Windows paths are replaced as they are given.
char* resolve(const char* path) { return zl::heap_strdup(path); }
#else
using FileStatus = struct stat;
bool status(const char* path, FileStatus& st) { return stat(path, &st) == 0; }
bool is_regular(const FileStatus& st) { return S_ISREG(st.st_mode); }
bool writable(const char* path) { return access(path, W_OK) == 0; }
unsigned long process_id() { return static_cast<unsigned long>(getpid()); }
// Created with the permissions fopen gives a new file; an existing target's are kept.
int open_new(const char* name, const FileStatus* existing) {
  int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  // Failing only means the new file keeps the default permissions.
  if (fd >= 0 && existing != nullptr) static_cast<void>(fchmod(fd, existing->st_mode & 07777));
  return fd;
}
std::FILE* open_stream(int fd) { return fdopen(fd, "w"); }
void close_fd(int fd) { close(fd); }
bool replace(const char* from, const char* to) { return rename(from, to) == 0; }
// The file a symbolic link names, so that the link survives the rename; the path itself
// otherwise. Null when the heap is exhausted or the link's file cannot be named.
char* resolve(const char* path) {
  struct stat link;
  if (lstat(path, &link) != 0 || !S_ISLNK(link.st_mode)) return zl::heap_strdup(path);
  char* named = realpath(path, nullptr);
  char* copy = zl::heap_strdup(named);
  std::free(named);
  return copy;
}
#endif

// The length of the folder part of `path`, up to and including its last separator (0 for a
// bare file name).
std::size_t folder_length(const char* path) {
  std::size_t length = 0;
  for (std::size_t k = 0; path[k] != '\0'; ++k) {
#ifdef _WIN32
    if (path[k] == '\\' || path[k] == ':') length = k + 1;
#endif
    if (path[k] == '/') length = k + 1;
  }
  return length;
}

// Makes and opens a new file of a unique name in the folder of `target`; answers its name
// (on the library heap) and the stream in *file, or null when no such file can be made. The
// name does not grow with the target's, so a target of the longest name still gets one.
char* open_beside(const char* target, const FileStatus* existing, std::FILE** file) {
  const std::size_t folder = folder_length(target);
  const char kName[] = ".zolista-0123456789abcdef.tmp";
  const std::size_t size = folder + sizeof kName;
  char* name = static_cast<char*>(zl::heap_alloc(size));
  if (name == nullptr) return nullptr;
  std::memcpy(name, target, folder);
  // Distinct for every process, every call (the address of a local) and every attempt;
  // the exclusive creation settles any collision that remains.
  std::uint64_t seed = (static_cast<std::uint64_t>(process_id()) << 32) ^
                       static_cast<std::uint64_t>(std::time(nullptr)) ^
                       static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&name));
  for (int attempt = 0; attempt < 32; ++attempt) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    std::snprintf(name + folder, sizeof kName, ".zolista-%016llx.tmp",
                  static_cast<unsigned long long>(seed));
    const int fd = open_new(name, existing);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      break;
    }
    *file = open_stream(fd);
    if (*file != nullptr) return name;
    close_fd(fd);
    std::remove(name);
    break;
  }
  zl::heap_free(name);
  return nullptr;
}

}  // namespace

namespace zl {

DumpFile::DumpFile(const char* path) noexcept {
  if (path == nullptr) return;
  FileStatus st;
  const bool exists = status(path, st);
  if (exists && !is_regular(st)) {
    file_ = std::fopen(path, "w");
    return;
  }
  // An existing file that fopen could not open for writing is not replaced either.
  if (exists && !writable(path)) return;
  target_ = resolve(path);
  if (target_ != nullptr) temporary_ = open_beside(target_, exists ? &st : nullptr, &file_);
}

DumpFile::~DumpFile() {
  discard();
  heap_free(target_);
}

void DumpFile::Print(const char* format, ...) noexcept {
  if (file_ == nullptr || failed_) return;
  std::va_list arguments;
  va_start(arguments, format);
  if (std::vfprintf(file_, format, arguments) < 0) failed_ = true;
  va_end(arguments);
}

bool DumpFile::Commit() noexcept {
  if (file_ == nullptr) return false;
  bool whole = !failed_ && std::fflush(file_) == 0 && std::ferror(file_) == 0;
  whole = std::fclose(file_) == 0 && whole;
  file_ = nullptr;
  if (whole && (temporary_ == nullptr || replace(temporary_, target_))) {
    heap_free(temporary_);
    temporary_ = nullptr;
    return true;
  }
  discard();
  return false;
}

void DumpFile::discard() noexcept {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  if (temporary_ != nullptr) std::remove(temporary_);
  heap_free(temporary_);
  temporary_ = nullptr;
}

}  // namespace zl
