// dump_file.cpp - a dump written as fopen(path, "w") writes it, replaced by a whole new file
// where the rename keeps what the plain write keeps.
#include "dump_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <sys/file.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/vfs.h>
#include <sys/xattr.h>
#endif
#endif

#include "heap.h"

namespace {

// The new file's names in the target's folder: ".zolista-<hash of the target's name>-<k>.tmp"
// for k from 0 to kCandidates - 1, so a dump finds the leftovers of earlier writers of the
// same target among a few names, without reading the folder. A live writer holds its file (a
// lock, or on Windows the open file itself), so only a dead writer's file is removed.
constexpr int kCandidates = 8;
constexpr std::size_t kNameSize = sizeof ".zolista-0123456789abcdef-0.tmp";

// FNV-1a of the name.
std::uint64_t name_hash(const char* name) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (; *name != '\0'; ++name)
    hash = (hash ^ static_cast<unsigned char>(*name)) * 1099511628211ULL;
  return hash;
}

// Writes candidate k of the target named `name` into out (kNameSize bytes).
void candidate_name(char* out, const char* name, int k) {
  std::snprintf(out, kNameSize, ".zolista-%016llx-%d.tmp",
                static_cast<unsigned long long>(name_hash(name)), k);
}

// The last component of a path (after its last separator).
const char* last_name(const char* path) {
  const char* name = path;
  for (const char* p = path; *p != '\0'; ++p) {
#ifdef _WIN32
    if (*p == '\\' || *p == ':') name = p + 1;
#endif
    if (*p == '/') name = p + 1;
  }
  return name;
}

// How a dump writes its target.
enum class Way { kReplace, kInPlace, kRefused /* the heap is exhausted */ };

}  // namespace

#ifndef _WIN32
namespace {

constexpr int kMaxLinks = 40;  // the links the system follows in one path

bool plain_name(const char* name) {
  return *name != '\0' && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

// Where the path leads: the folder that holds the file (open) and the file's name in it.
struct Place {
  Place() = default;
  Place(const Place&) = delete;
  Place& operator=(const Place&) = delete;
  ~Place() {
    if (folder >= 0) close(folder);
    zl::heap_free(name);
  }
  int folder = -1;
  char* name = nullptr;
  struct stat status = {};
  bool exists = false;
};

// Moves `place` to the file `path` names, relative to its folder (the working folder at
// first).
Way step(Place& place, const char* path) {
  const char* name = last_name(path);
  if (!plain_name(name)) return Way::kInPlace;
  char* copy = zl::heap_strdup(name);
  if (copy == nullptr) return Way::kRefused;
  zl::heap_free(place.name);
  place.name = copy;
  if (name == path && place.folder >= 0) return Way::kReplace;  // the same folder
  const int base = place.folder >= 0 ? place.folder : AT_FDCWD;
  int folder;
  if (name == path) {
    folder = openat(base, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } else {
    const std::size_t length = static_cast<std::size_t>(name - path);  // with the separator
    char* prefix = static_cast<char*>(zl::heap_alloc(length + 1));
    if (prefix == nullptr) return Way::kRefused;
    std::memcpy(prefix, path, length);
    prefix[length] = '\0';
    folder = openat(base, prefix, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    zl::heap_free(prefix);
  }
  if (folder < 0) return Way::kInPlace;
  if (place.folder >= 0) close(place.folder);
  place.folder = folder;
  return Way::kReplace;
}

// Whether a dump may follow the symbolic link `link` in `folder` by itself. Not a link of the
// process table (an open stream's name: it is written through), nor one the system would
// refuse to follow for fopen (another owner's link in a shared sticky folder).
bool may_follow(int folder, const struct stat& link) {
#ifdef __linux__
  constexpr long kProcessTable = 0x9fa0;  // the file system type of /proc
  struct statfs system;
  if (fstatfs(folder, &system) != 0 || system.f_type == kProcessTable) return false;
#endif
  struct stat owner;
  if (fstat(folder, &owner) != 0) return false;
  const bool shared = (owner.st_mode & S_ISVTX) != 0 && (owner.st_mode & S_IWOTH) != 0;
  return !shared || link.st_uid == geteuid() || link.st_uid == owner.st_uid;
}

// Follows `path` to the file it names, link by link, as far as a dump may follow it.
Way locate(const char* path, Place& place) {
  Way way = step(place, path);
  for (int links = 0; way == Way::kReplace; ++links) {
    if (fstatat(place.folder, place.name, &place.status, AT_SYMLINK_NOFOLLOW) != 0)
      return errno == ENOENT ? Way::kReplace : Way::kInPlace;  // missing: a new file
    if (!S_ISLNK(place.status.st_mode)) {
      place.exists = true;
      return S_ISREG(place.status.st_mode) ? Way::kReplace : Way::kInPlace;
    }
    if (links == kMaxLinks || !may_follow(place.folder, place.status)) return Way::kInPlace;
    // A link's size is its text's length, where the file system tells it.
    const std::size_t size =
        place.status.st_size > 0 ? static_cast<std::size_t>(place.status.st_size) + 1 : PATH_MAX;
    char* text = static_cast<char*>(zl::heap_alloc(size));
    if (text == nullptr) return Way::kRefused;
    const ssize_t length = readlinkat(place.folder, place.name, text, size);
    if (length >= 0 && static_cast<std::size_t>(length) < size) {
      text[length] = '\0';
      way = step(place, text);
    } else {
      way = Way::kInPlace;
    }
    zl::heap_free(text);
  }
  return way;
}

// Whether the file has extended attributes a new file would not get: any but the security
// labels, which the folder's policy gives a new file (and a write clears capabilities).
bool has_attributes(int fd) {
#ifdef __linux__
  char names[1024];
  const ssize_t length = flistxattr(fd, names, sizeof names);
  if (length < 0) return errno == ERANGE;  // too many to list
  for (ssize_t k = 0; k < length; k += static_cast<ssize_t>(std::strlen(names + k)) + 1)
    if (std::strncmp(names + k, "security.", 9) != 0) return true;
#else
  static_cast<void>(fd);
#endif
  return false;
}

// Whether replacing the existing regular file at `place` keeps what writing it keeps: one
// link, no set-id bits (a write by another user clears them), no extended attributes, and a
// file fopen would open for writing (permissions, the system's protections of shared folders,
// a program running from it).
bool replaceable(const char* path, const Place& place) {
  if (place.status.st_nlink != 1 || (place.status.st_mode & (S_ISUID | S_ISGID)) != 0) return false;
  const int probe = open(path, O_WRONLY | O_CREAT | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0666);
  if (probe < 0) return false;
  struct stat status;
  const bool same = fstat(probe, &status) == 0 && status.st_dev == place.status.st_dev &&
                    status.st_ino == place.status.st_ino && !has_attributes(probe);
  close(probe);
  return same;
}

// Gives the new file the owner, group and mode of the file it replaces.
bool take_over(int fd, const struct stat& target) {
  struct stat status;
  if (fstat(fd, &status) != 0) return false;
  if ((status.st_uid != target.st_uid || status.st_gid != target.st_gid) &&
      fchown(fd, target.st_uid, target.st_gid) != 0)
    return false;
  return fchmod(fd, target.st_mode & 07777) == 0;
}

// Removes `name` in `folder` when it is a leftover: a regular file nobody holds locked.
void remove_leftover(int folder, const char* name) {
  const int fd = openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat held, named;
  if (fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
      fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_ino == held.st_ino &&
      named.st_dev == held.st_dev)
    unlinkat(folder, name, 0);
  close(fd);
}

// A new file without a name in the folder, or -1 with errno set.
int open_unnamed(int folder) {
#ifdef O_TMPFILE
  return openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
#else
  static_cast<void>(folder);
  errno = EOPNOTSUPP;
  return -1;
#endif
}

// Gives the unnamed file `fd` the name `name` in `folder`; 0 or the error.
int link_unnamed(int fd, int folder, const char* name) {
#ifdef AT_EMPTY_PATH
  if (linkat(fd, "", folder, name, AT_EMPTY_PATH) == 0) return 0;
  if (errno == EEXIST) return errno;
  // Without the privilege linking a file by its descriptor asks for, by its name in /proc.
  char self[32];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
  return linkat(AT_FDCWD, self, folder, name, AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
#else
  static_cast<void>(fd);
  static_cast<void>(folder);
  static_cast<void>(name);
  return EOPNOTSUPP;
#endif
}

}  // namespace

namespace zl {

// Opens a new file in the target's folder, unnamed where the file system allows it.
DumpFile::Opening DumpFile::openNew(const char* path) noexcept {
  Place place;
  Way way = locate(path, place);
  if (way == Way::kReplace && place.exists && !replaceable(path, place)) way = Way::kInPlace;
  char* temporary = way == Way::kReplace ? static_cast<char*>(heap_alloc(kNameSize)) : nullptr;
  if (way == Way::kRefused || (way == Way::kReplace && temporary == nullptr))
    return Opening::kRefused;
  if (way != Way::kReplace) return Opening::kInPlace;
  for (int k = 0; k < kCandidates; ++k) {
    candidate_name(temporary, place.name, k);
    remove_leftover(place.folder, temporary);
  }
  int fd = open_unnamed(place.folder);
  bool named = false;
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    // No unnamed files here: the first free name, held locked while it is written.
    for (int k = 0; k < kCandidates && fd < 0; ++k) {
      candidate_name(temporary, place.name, k);
      fd = openat(place.folder, temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  0666);
      if (fd < 0 && errno != EEXIST) break;
    }
    named = fd >= 0;
  }
  std::FILE* file = nullptr;
  if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
      (!place.exists || take_over(fd, place.status)))
    file = fdopen(fd, "w");
  if (file == nullptr) {
    if (fd >= 0) close(fd);
    if (named) unlinkat(place.folder, temporary, 0);
    heap_free(temporary);
    return Opening::kInPlace;
  }
  file_ = file;
  folder_ = place.folder;
  place.folder = -1;
  target_ = place.name;
  place.name = nullptr;
  temporary_ = temporary;
  named_ = named;
  return Opening::kNew;
}

// Names the new file (flushed to the device first) and renames it over the target; the
// folder is flushed after the rename.
bool DumpFile::putInPlace() noexcept {
  const int fd = fileno(file_);
  // A file system that has no flush to offer (EINVAL) has nothing left to flush.
  if (fsync(fd) != 0 && errno != EINVAL) return false;
  for (int k = 0; !named_ && k < kCandidates; ++k) {
    candidate_name(temporary_, target_, k);
    int error = link_unnamed(fd, folder_, temporary_);
    if (error == EEXIST) {
      remove_leftover(folder_, temporary_);
      error = link_unnamed(fd, folder_, temporary_);
    }
    if (error == 0)
      named_ = true;
    else if (error != EEXIST)
      return false;
  }
  if (!named_ || renameat(folder_, temporary_, folder_, target_) != 0) return false;
  named_ = false;  // the name is the target's now
  fsync(folder_);
  return true;
}

void DumpFile::discard() noexcept {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  if (named_) unlinkat(folder_, temporary_, 0);
  named_ = false;
  if (folder_ >= 0) close(folder_);
  folder_ = -1;
  heap_free(target_);
  target_ = nullptr;
  heap_free(temporary_);
  temporary_ = nullptr;
}

}  // namespace zl

#else  // _WIN32

namespace {

// Whether the path names a device (NUL, CON, a pipe), which _stat may not see.
bool is_device(const char* path) {
  HANDLE file = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool device = GetFileType(file) != FILE_TYPE_DISK;
  CloseHandle(file);
  return device;
}

// Whether replacing the existing regular file at `path` keeps what writing it keeps: one
// link, none of the attributes that make fopen refuse it (read-only, hidden, system), and no
// other process holding it open in a way that forbids the rename (it may still write it).
bool replaceable(const char* path) {
  HANDLE file = CreateFileA(path, GENERIC_WRITE | DELETE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  const DWORD refused = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  const bool ok = GetFileInformationByHandle(file, &info) != 0 && info.nNumberOfLinks == 1 &&
                  (info.dwFileAttributes & refused) == 0;
  CloseHandle(file);
  return ok;
}

}  // namespace

namespace zl {

DumpFile::Opening DumpFile::openNew(const char* path) noexcept {
  struct _stat status;
  if (is_device(path) ||
      (_stat(path, &status) == 0 && ((status.st_mode & _S_IFMT) != _S_IFREG || !replaceable(path))))
    return Opening::kInPlace;
  const char* name = last_name(path);
  if (*name == '\0') return Opening::kInPlace;
  const std::size_t folder = static_cast<std::size_t>(name - path);
  target_ = heap_strdup(path);
  temporary_ = static_cast<char*>(heap_alloc(folder + kNameSize));
  if (target_ == nullptr || temporary_ == nullptr) {
    discard();
    return Opening::kRefused;
  }
  std::memcpy(temporary_, path, folder);
  // A leftover cannot be removed while its writer holds it open.
  for (int k = 0; k < kCandidates; ++k) {
    candidate_name(temporary_ + folder, name, k);
    DeleteFileA(temporary_);
  }
  int fd = -1;
  for (int k = 0; k < kCandidates && fd < 0; ++k) {
    candidate_name(temporary_ + folder, name, k);
    fd = _open(temporary_, _O_WRONLY | _O_CREAT | _O_EXCL | _O_TEXT, _S_IREAD | _S_IWRITE);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd >= 0) {
    named_ = true;
    file_ = _fdopen(fd, "w");
    if (file_ == nullptr) _close(fd);
  }
  if (file_ != nullptr) return Opening::kNew;
  discard();
  return Opening::kInPlace;
}

bool DumpFile::putInPlace() noexcept {
  if (_commit(_fileno(file_)) != 0) return false;
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (!closed ||
      MoveFileExA(temporary_, target_, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0)
    return false;
  named_ = false;
  return true;
}

void DumpFile::discard() noexcept {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  if (named_) std::remove(temporary_);
  named_ = false;
  heap_free(target_);
  target_ = nullptr;
  heap_free(temporary_);
  temporary_ = nullptr;
}

}  // namespace zl

#endif  // _WIN32

namespace zl {

DumpFile::DumpFile(const char* path) noexcept {
  // In place: exactly the plain write.
  if (path != nullptr && openNew(path) == Opening::kInPlace) file_ = std::fopen(path, "w");
}

DumpFile::~DumpFile() { discard(); }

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
  if (target_ != nullptr) whole = whole && putInPlace();
  if (file_ != nullptr) {
    whole = std::fclose(file_) == 0 && whole;
    file_ = nullptr;
  }
  if (!whole) {
    discard();
    return false;
  }
  discard();  // releases the names; the new file is the target now
  return true;
}

}  // namespace zl
