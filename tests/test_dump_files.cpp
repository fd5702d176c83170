// The two dump files, written whole or not at all: when a write, the flush or the close
// fails, or the new file cannot be made, the dump answers 0, the path holds what it held
// before, byte for byte, and nothing is left beside it.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#ifdef __linux__
#include <sys/xattr.h>
#endif
#include <unistd.h>
#else
#include <windows.h>
#endif

#include "zolista/zolista.h"
#include "ztest.h"

namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

const char kOld[] = "the dump of an earlier run\n";

// Ten slot/value pairs, as two list handles and as a slot tree: each dump is a few hundred
// bytes.
class Dumps {
 public:
  Dumps() : slots_(list2_create()), values_(list2_create()), tree_(slottree_create()) {
    for (int k = 0; k < 10; ++k) {
      const std::string slot = "Slot" + std::to_string(k), value = "value " + std::to_string(k);
      list2_add_slot_value(slots_, values_, slot.c_str(), value.c_str(), 0);
      slottree_add_value(tree_, slot.c_str(), value.c_str(), 0);
    }
  }
  ~Dumps() {
    list2_delete(values_);
    list2_delete(slots_);
    slottree_delete(tree_);
  }
  Dumps(const Dumps&) = delete;
  Dumps& operator=(const Dumps&) = delete;

  struct Writer {
    const char* name;
    const char* starts;  // what the dump's first bytes are
    std::function<int(const char*)> write;
  };
  std::vector<Writer> Writers() const {
    return {{"list2_dump_slots", "LIST2 dump",
             [this](const char* path) { return list2_dump_slots(path, slots_, values_); }},
            {"slottree_dump_slots", "\tSlot Tree Dump",
             [this](const char* path) { return slottree_dump_slots(path, tree_); }}};
  }

 private:
  void* slots_;
  void* values_;
  void* tree_;
};

// A folder of its own for each test, removed at the end.
class Folder {
 public:
  Folder() : path_(ztest::TempPath("folder")) {
    fs::remove_all(path_);
    fs::create_directory(path_);
  }
  ~Folder() {
    std::error_code ignored;
    fs::permissions(path_, fs::perms::owner_all, ignored);
    fs::remove_all(path_, ignored);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  std::string File(const std::string& name) const { return (fs::path(path_) / name).string(); }
  const std::string& Path() const { return path_; }

  // The names in the folder.
  Names Entries() const {
    Names names;
    for (const fs::directory_entry& entry : fs::directory_iterator(path_))
      names.push_back(entry.path().filename().string());
    return names;
  }

 private:
  std::string path_;
};

void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

// The plain write the dumps stand for: fopen(path, "w"), the text, every step checked.
int PlainWrite(const char* path, const std::string& text) {
  std::FILE* file = std::fopen(path, "w");
  if (file == nullptr) return 0;
  bool whole = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  whole = std::fflush(file) == 0 && whole;
  return std::fclose(file) == 0 && whole ? 1 : 0;
}

TEST(DumpFiles, ADumpReplacesTheOldFileWholeAndLeavesNothingBesideIt) {
  ztest::HeapScope heap;
  Dumps dumps;
  for (const Dumps::Writer& writer : dumps.Writers()) {
    SCOPED_TRACE(writer.name);
    Folder folder;
    const std::string path = folder.File("dump.txt");
    WriteFile(path, kOld);
    ASSERT_EQ(writer.write(path.c_str()), 1);
    const std::string written = ztest::ReadFileBytes(path);
    EXPECT_EQ(written.rfind(writer.starts, 0), 0u) << written;
    EXPECT_GT(written.size(), 100u);
    EXPECT_EQ(folder.Entries(), Names{"dump.txt"});
    // Into a new file, the same bytes.
    ASSERT_EQ(writer.write(folder.File("new.txt").c_str()), 1);
    EXPECT_EQ(ztest::ReadFileBytes(folder.File("new.txt")), written);
  }
}

#ifndef _WIN32
TEST(DumpFiles, AReplacedDumpKeepsItsPermissionsAndALinkStaysALink) {
  ztest::HeapScope heap;
  Dumps dumps;
  for (const Dumps::Writer& writer : dumps.Writers()) {
    SCOPED_TRACE(writer.name);
    Folder folder;
    const std::string file = folder.File("dump.txt"), link = folder.File("link.txt");
    WriteFile(file, kOld);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink("dump.txt", link);
    ASSERT_EQ(writer.write(link.c_str()), 1);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ztest::ReadFileBytes(file).rfind(writer.starts, 0), 0u);
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    Names entries = folder.Entries();
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (Names{"dump.txt", "link.txt"}));
  }
}

TEST(DumpFiles, ATargetOfTheLongestFileNameIsReplacedToo) {
  ztest::HeapScope heap;
  Dumps dumps;
  for (const Dumps::Writer& writer : dumps.Writers()) {
    SCOPED_TRACE(writer.name);
    Folder folder;
    const std::string name(255, 'd');
    WriteFile(folder.File(name), kOld);
    ASSERT_EQ(ztest::ReadFileBytes(folder.File(name)), kOld);
    EXPECT_EQ(writer.write(folder.File(name).c_str()), 1);
    EXPECT_EQ(ztest::ReadFileBytes(folder.File(name)).rfind(writer.starts, 0), 0u);
    EXPECT_EQ(folder.Entries(), Names{name});
  }
}

// A target that is not a regular file is written in place: every write, the flush and the
// close are checked there too, and the device stays a device.
TEST(DumpFiles, ADeviceIsWrittenInPlaceAndAFullOneAnswersFailure) {
  ztest::HeapScope heap;
  Dumps dumps;
  for (const Dumps::Writer& writer : dumps.Writers()) {
    SCOPED_TRACE(writer.name);
    EXPECT_EQ(writer.write("/dev/null"), 1);
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    if (!fs::exists("/dev/full")) continue;
    EXPECT_EQ(writer.write("/dev/full"), 0);
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
  }
}

// While in scope, files may grow to `bytes` only, and a write past that fails with EFBIG
// instead of raising SIGXFSZ.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, previous_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_;
  void (*previous_)(int);
};

// Writes each dump over an old one after `before` prepared the folder, while `limit` bytes
// bound the size of a file (0: no bound), and expects failure with the old file as it was.
void ExpectTheOldDumpKept(const std::function<void(Folder&)>& before, rlim_t limit = 0) {
  Dumps dumps;
  for (const Dumps::Writer& writer : dumps.Writers()) {
    SCOPED_TRACE(writer.name);
    Folder folder;
    const std::string path = folder.File("dump.txt");
    WriteFile(path, kOld);
    before(folder);
    int answer;
    if (limit > 0) {
      FileSizeLimit bound(limit);
      answer = writer.write(path.c_str());
    } else {
      answer = writer.write(path.c_str());
    }
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(ztest::ReadFileBytes(path), kOld);
    EXPECT_EQ(folder.Entries(), Names{"dump.txt"});
  }
}

TEST(DumpFiles, AWriteCutShortByAFileSizeLimitLeavesTheOldFileByteForByte) {
  ztest::HeapScope heap;
  ExpectTheOldDumpKept([](Folder&) {}, 64);
}

TEST(DumpFiles, AFileThatRefusesWritingLeavesTheOldFileByteForByte) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes whatever the permissions say";
  ztest::HeapScope heap;
  ExpectTheOldDumpKept(
      [](Folder& folder) { fs::permissions(folder.File("dump.txt"), fs::perms::owner_read); });
}
#endif

// The name a dump gives its new file while it is named: ".zolista-<FNV-1a of the target's
// name, 16 hex digits>-<k>.tmp".
std::string Leftover(const std::string& target, int k) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (unsigned char c : target) hash = (hash ^ c) * 1099511628211ULL;
  char name[64];
  std::snprintf(name, sizeof name, ".zolista-%016llx-%d.tmp", static_cast<unsigned long long>(hash),
                k);
  return name;
}

// A file a dead writer left under one of those names goes with the next dump of the same
// target; one its writer still holds stays, and so does another target's.
TEST(DumpFiles, TheNextDumpRemovesWhatADeadWriterLeftAndNothingElse) {
  ztest::HeapScope heap;
  Dumps dumps;
  for (const Dumps::Writer& writer : dumps.Writers()) {
    SCOPED_TRACE(writer.name);
    Folder folder;
    const std::string dead = Leftover("dump.txt", 0), live = Leftover("dump.txt", 1),
                      other = Leftover("other.txt", 0);
    for (const std::string& name : {dead, live, other}) WriteFile(folder.File(name), kOld);
#ifdef _WIN32
    // A writer holds its file open, which keeps it from being removed.
    HANDLE held = CreateFileA(folder.File(live).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
#else
    // A writer holds a lock on its file.
    const int held = open(folder.File(live).c_str(), O_RDONLY);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
#endif
    EXPECT_EQ(writer.write(folder.File("dump.txt").c_str()), 1);
#ifdef _WIN32
    CloseHandle(held);
#else
    close(held);
#endif
    Names entries = folder.Entries();
    std::sort(entries.begin(), entries.end());
    Names expected{live, other, "dump.txt"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entries, expected);
    EXPECT_EQ(ztest::ReadFileBytes(folder.File(live)), kOld);
  }
}

TEST(DumpFiles, APathWhoseFolderIsMissingAnswersFailureAndMakesNothing) {
  ztest::HeapScope heap;
  Dumps dumps;
  for (const Dumps::Writer& writer : dumps.Writers()) {
    SCOPED_TRACE(writer.name);
    Folder folder;
    EXPECT_EQ(writer.write(folder.File("missing/dump.txt").c_str()), 0);
    EXPECT_EQ(folder.Entries(), Names{});
  }
}

TEST(DumpFiles, HeapExhaustionAnswersFailureAndKeepsTheOldFile) {
  Dumps dumps;
  for (const Dumps::Writer& writer : dumps.Writers()) {
    SCOPED_TRACE(writer.name);
    Folder folder;
    const std::string path = folder.File("dump.txt");
    int written = 0;
    const int runs = ztest::SweepAllocationFailures([&](unsigned long) {
      WriteFile(path, kOld);
      const int answer = writer.write(path.c_str());
      written += answer;
      const std::string content = ztest::ReadFileBytes(path);
      if (answer == 1)
        EXPECT_EQ(content.rfind(writer.starts, 0), 0u);
      else
        EXPECT_EQ(content, kOld);
      EXPECT_EQ(folder.Entries(), Names{"dump.txt"});
    });
    EXPECT_GT(runs, 1);     // the dump allocates, so some run was refused
    EXPECT_EQ(written, 1);  // only the run that refused nothing wrote
  }
}

}  // namespace

#ifdef __linux__
// The dump replaces its target only where the rename keeps what fopen(path, "w") keeps:
// every row of the table below is prepared twice, once written by fopen and checked writes
// (the behaviour the dumps stand for) and once by the dump, and the two folders must look
// alike afterwards: the answer, every name's kind, content, owner, group, mode, link count
// and extended attributes, and the names in the folder. Each row runs as the suite's user
// and, when that is root, as an unprivileged user too (the writer is a child that drops to
// nobody); rows whose files only root can prepare run only when the suite runs as root.
namespace {

struct Writer {
  uid_t uid;
  gid_t gid;
};

Writer Myself() { return {geteuid(), getegid()}; }
Writer Nobody() {
  const passwd* entry = getpwnam("nobody");
  return entry != nullptr ? Writer{entry->pw_uid, entry->pw_gid} : Writer{65534, 65534};
}
// Another user than the writer, whose files the writer may be asked to dump over.
Writer Other(const Writer& writer) { return writer.uid == 0 ? Nobody() : Writer{0, 0}; }

// A redirection of one of the writer's streams to a file of the folder, in force while the
// dump runs; the writer writes kLater to the stream afterwards, as a host's later output.
struct Redirect {
  int fd = -1;  // none
  std::string file;
  int flags = 0;
};
const char kLater[] = "the host's output after the dump\n";

// What a row prepares: the path the dump is given, the names whose state is compared, and a
// redirection.
struct Prepared {
  std::string path;
  Names names;
  Redirect redirect;
};

struct Row {
  const char* name;
  bool needs_root;  // only root can prepare its files
  std::function<Prepared(const std::string& folder, const Writer& writer)> prepare;
};

void Own(const std::string& path, const Writer& owner, mode_t mode) {
  ASSERT_EQ(lchown(path.c_str(), owner.uid, owner.gid), 0) << path;
  if (!fs::is_symlink(path)) {
    ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
  }
}

void Make(const std::string& path, const Writer& owner, mode_t mode) {
  WriteFile(path, kOld);
  Own(path, owner, mode);
}

// The folder the rows prepare their files in: the writer's own unless a row says otherwise.
std::string Sub(const std::string& folder) { return folder + "/work"; }

std::vector<Row> Rows() {
  return {
      {"the writer's own file", false,
       [](const std::string& folder, const Writer& w) {
         Make(Sub(folder) + "/dump.txt", w, 0640);
         return Prepared{Sub(folder) + "/dump.txt", {"dump.txt"}, {}};
       }},
      {"a new file", false,
       [](const std::string& folder, const Writer&) {
         return Prepared{Sub(folder) + "/dump.txt", {"dump.txt"}, {}};
       }},
      {"another user's writable file", true,
       [](const std::string& folder, const Writer& w) {
         Make(Sub(folder) + "/dump.txt", Other(w), 0666);
         return Prepared{Sub(folder) + "/dump.txt", {"dump.txt"}, {}};
       }},
      {"a file the writer may not write", false,
       [](const std::string& folder, const Writer& w) {
         Make(Sub(folder) + "/dump.txt", w, 0444);
         return Prepared{Sub(folder) + "/dump.txt", {"dump.txt"}, {}};
       }},
      {"the writer's file in a folder it may not add to", false,
       [](const std::string& folder, const Writer& w) {
         Make(Sub(folder) + "/dump.txt", w, 0644);
         Own(Sub(folder), w, 0555);
         return Prepared{Sub(folder) + "/dump.txt", {"dump.txt"}, {}};
       }},
      {"the writer's file in another user's folder", true,
       [](const std::string& folder, const Writer& w) {
         Make(Sub(folder) + "/dump.txt", w, 0644);
         Own(Sub(folder), Other(w), 0755);
         return Prepared{Sub(folder) + "/dump.txt", {"dump.txt"}, {}};
       }},
      {"another user's 0666 file in a sticky folder", true,
       [](const std::string& folder, const Writer& w) {
         Make(Sub(folder) + "/dump.txt", Other(w), 0666);
         Own(Sub(folder), Writer{0, 0}, 01777);
         return Prepared{Sub(folder) + "/dump.txt", {"dump.txt"}, {}};
       }},
      {"/dev/stdout appended to a file", false,
       [](const std::string& folder, const Writer& w) {
         Make(Sub(folder) + "/out.txt", w, 0644);
         return Prepared{"/dev/stdout", {"out.txt"}, {1, Sub(folder) + "/out.txt", O_APPEND}};
       }},
      {"/dev/stderr redirected to a file", false,
       [](const std::string& folder, const Writer& w) {
         Make(Sub(folder) + "/err.txt", w, 0644);
         return Prepared{"/dev/stderr", {"err.txt"}, {2, Sub(folder) + "/err.txt", O_TRUNC}};
       }},
      {"/proc/self/fd/N of a file", false,
       [](const std::string& folder, const Writer& w) {
         Make(Sub(folder) + "/fd.txt", w, 0644);
         return Prepared{"/proc/self/fd/9", {"fd.txt"}, {9, Sub(folder) + "/fd.txt", O_APPEND}};
       }},
      {"a dangling symbolic link", false,
       [](const std::string& folder, const Writer& w) {
         const std::string link = Sub(folder) + "/link.txt";
         fs::create_symlink("missing.txt", link);
         Own(link, w, 0);
         return Prepared{link, {"link.txt", "missing.txt"}, {}};
       }},
      {"a link to a file", false,
       [](const std::string& folder, const Writer& w) {
         Make(Sub(folder) + "/dump.txt", w, 0600);
         fs::create_symlink("dump.txt", Sub(folder) + "/link.txt");
         Own(Sub(folder) + "/link.txt", w, 0);
         return Prepared{Sub(folder) + "/link.txt", {"link.txt", "dump.txt"}, {}};
       }},
      {"a target with a second hard link", false,
       [](const std::string& folder, const Writer& w) {
         Make(Sub(folder) + "/dump.txt", w, 0644);
         fs::create_hard_link(Sub(folder) + "/dump.txt", Sub(folder) + "/other.txt");
         return Prepared{Sub(folder) + "/dump.txt", {"dump.txt", "other.txt"}, {}};
       }},
      {"a file with an extended attribute", false,
       [](const std::string& folder, const Writer& w) {
         const std::string path = Sub(folder) + "/dump.txt";
         Make(path, w, 0644);
         setxattr(path.c_str(), "user.origin", "host", 4, 0);  // where the file system has them
         return Prepared{path, {"dump.txt"}, {}};
       }},
      {"a path within 29 bytes of PATH_MAX", false,
       [](const std::string& folder, const Writer& w) {
         // A short name whose path ends 10 bytes below the limit: a new file's longer name
         // would not fit beside it.
         const std::size_t folder_length = PATH_MAX - 1 - 10 - sizeof "/dump.txt" + 1;
         std::string deep = Sub(folder);
         while (deep.size() + 241 < folder_length) deep += "/" + std::string(240, 'f');
         deep += "/" + std::string(folder_length - deep.size() - 1, 'g');
         fs::create_directories(deep);
         for (std::string up = deep; up != Sub(folder); up = fs::path(up).parent_path().string())
           Own(up, w, 0755);
         const std::string path = deep + "/dump.txt";
         EXPECT_EQ(path.size(), static_cast<std::size_t>(PATH_MAX - 1 - 10));
         Make(path, w, 0644);
         return Prepared{path, {fs::path(path).lexically_relative(Sub(folder)).string()}, {}};
       }},
  };
}

// The state of one name: its kind, and for a file its content, owner, group, mode, link count
// and extended attributes, for a link its text.
std::string Describe(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return "missing";
  if (S_ISLNK(st.st_mode)) return "link to " + fs::read_symlink(path).string();
  char attributes[256] = {};
  const ssize_t length = listxattr(path.c_str(), attributes, sizeof attributes);
  std::string names(attributes, length > 0 ? static_cast<std::size_t>(length) : 0);
  std::replace(names.begin(), names.end(), '\0', ' ');
  char mode[16];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
  return "file of " + std::to_string(st.st_uid) + ":" + std::to_string(st.st_gid) + " mode " +
         mode + " links " + std::to_string(st.st_nlink) + " attributes [" + names + "] '" +
         ztest::ReadFileBytes(path) + "'";
}

// The writer's names in the folder, each described.
std::string Survey(const std::string& folder, const Names& names) {
  std::string survey;
  std::vector<std::string> present;
  for (const fs::directory_entry& entry : fs::directory_iterator(Sub(folder)))
    present.push_back(entry.path().filename().string());
  std::sort(present.begin(), present.end());
  for (const std::string& name : present) survey += name.substr(0, 40) + " ";
  for (const std::string& name : names)
    survey += "\n  " + name.substr(name.size() > 40 ? name.size() - 40 : 0) + ": " +
              Describe(Sub(folder) + "/" + name);
  return survey;
}

// Runs write(path) in a child that takes the writer's identity and the redirection; answers
// what write answered, or -1 when the child could not run it.
int RunAs(const Writer& writer, const Prepared& prepared,
          const std::function<int(const char*)>& write) {
  const pid_t child = fork();
  if (child == 0) {
    if (writer.uid != geteuid() &&
        (setgroups(0, nullptr) != 0 || setgid(writer.gid) != 0 || setuid(writer.uid) != 0))
      _exit(100);
    const Redirect& r = prepared.redirect;
    if (r.fd >= 0) {
      const int file = open(r.file.c_str(), O_WRONLY | r.flags);
      if (file < 0 || dup2(file, r.fd) != r.fd) _exit(101);
      if (file != r.fd) close(file);
    }
    const int answer = write(prepared.path.c_str());
    if (r.fd >= 0 && ::write(r.fd, kLater, sizeof kLater - 1) != sizeof kLater - 1) _exit(102);
    _exit(answer);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status) <= 1 ? WEXITSTATUS(status) : -WEXITSTATUS(status);
}

// A folder any writer can reach, with the rows' working folder inside it.
class WorkFolder {
 public:
  explicit WorkFolder(const Writer& writer) {
    char pattern[] = "/tmp/zolista-replacement-XXXXXX";
    path_ = mkdtemp(pattern);
    chmod(path_.c_str(), 0755);
    fs::create_directory(Sub(path_));
    Own(Sub(path_), writer, 0755);
  }
  ~WorkFolder() {
    std::error_code ignored;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path_, ignored))
      if (entry.is_directory(ignored)) chmod(entry.path().c_str(), 0755);
    chmod(Sub(path_).c_str(), 0755);
    fs::remove_all(path_, ignored);
  }
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// The writers a row runs as: the suite's user, and nobody as well when that is root.
std::vector<Writer> Writers() {
  std::vector<Writer> writers{Myself()};
  if (geteuid() == 0) writers.push_back(Nobody());
  return writers;
}

void CompareWithThePlainWrite(bool root_rows) {
  Dumps dumps;
  for (const Dumps::Writer& dump : dumps.Writers()) {
    // The text the dump writes, taken from a dump into a new file.
    const std::string scratch = ztest::TempPath("scratch");
    ASSERT_EQ(dump.write(scratch.c_str()), 1);
    const std::string text = ztest::ReadFileBytes(scratch);
    fs::remove(scratch);
    for (const Writer& writer : Writers()) {
      for (const Row& row : Rows()) {
        if (row.needs_root != root_rows) continue;
        SCOPED_TRACE(std::string(dump.name) + ", writer " + std::to_string(writer.uid) + ": " +
                     row.name);
        std::string seen[2];
        int answers[2];
        for (int way = 0; way < 2; ++way) {
          WorkFolder folder(writer);
          const Prepared prepared = row.prepare(folder.Path(), writer);
          answers[way] = way == 0 ? RunAs(writer, prepared,
                                          [&](const char* path) { return PlainWrite(path, text); })
                                  : RunAs(writer, prepared, dump.write);
          chmod(Sub(folder.Path()).c_str(), 0755);  // to read it
          seen[way] = Survey(folder.Path(), prepared.names);
        }
        EXPECT_GE(answers[0], 0);
        EXPECT_EQ(answers[1], answers[0]);
        EXPECT_EQ(seen[1], seen[0]);
      }
    }
  }
}

// A writer killed at a random point of a large dump, again and again: the target holds the
// old dump or the whole new one, and no other file stays in the folder once the next dump of
// the same target has run (a writer killed between naming its file and the rename leaves
// that name until then).
void KillWritersMidway(const Writer& writer) {
  void* slots = list2_create();
  void* values = list2_create();
  for (int k = 0; k < 200000; ++k) {
    const std::string slot = "Slot" + std::to_string(k);
    list2_append_to_end(slots, slot.c_str(), 0);
    list2_append_to_end(values, "a value of some length", 0);
  }
  WorkFolder folder(writer);
  const std::string path = Sub(folder.Path()) + "/dump.txt";
  Make(path, writer, 0644);
  const Prepared prepared{path, {"dump.txt"}, {}};
  const auto dump = [&](const char* p) { return list2_dump_slots(p, slots, values); };
  ASSERT_EQ(RunAs(writer, prepared, dump), 1);
  const std::string whole = ztest::ReadFileBytes(path);
  ASSERT_GT(whole.size(), 4000000u);
  std::srand(static_cast<unsigned>(getpid()));
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Make(path, writer, 0644);
    const pid_t child = fork();
    if (child == 0) {
      if (writer.uid != geteuid() && (setgid(writer.gid) != 0 || setuid(writer.uid) != 0))
        _exit(100);
      for (;;) list2_dump_slots(path.c_str(), slots, values);
    }
    ASSERT_GT(child, 0);
    usleep(static_cast<useconds_t>(1000 + std::rand() % 150000));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    const std::string content = ztest::ReadFileBytes(path);
    EXPECT_TRUE(content == kOld || content == whole) << content.size() << " bytes";
    Names names;
    for (const fs::directory_entry& entry : fs::directory_iterator(Sub(folder.Path())))
      names.push_back(entry.path().filename().string());
    EXPECT_LE(names.size(), 2u);
    ASSERT_EQ(RunAs(writer, prepared, dump), 1);
    names.clear();
    for (const fs::directory_entry& entry : fs::directory_iterator(Sub(folder.Path())))
      names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, Names{"dump.txt"});
  }
  list2_delete(values);
  list2_delete(slots);
}

}  // namespace

TEST(DumpReplacement, EveryCaseLooksAsAfterThePlainWrite) { CompareWithThePlainWrite(false); }

TEST(DumpReplacement, EveryCaseWithAnotherUsersFilesLooksAsAfterThePlainWrite) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can prepare another user's files and folders";
  CompareWithThePlainWrite(true);
}
TEST(DumpReplacement, AWriterKilledMidwayLeavesTheOldOrTheWholeDumpAndNoOtherFile) {
  for (const Writer& writer : Writers()) {
    SCOPED_TRACE("writer " + std::to_string(writer.uid));
    KillWritersMidway(writer);
  }
}
#endif  // __linux__

#ifdef _WIN32
// The same comparison with the plain write on Windows: a target another handle holds open,
// the attributes fopen refuses, a second hard link, each written by fopen(path, "w") and by
// the dump, in text mode both, and the folders compared afterwards.
namespace {

struct WindowsRow {
  const char* name;
  // Prepares the folder; answers a handle to keep open during the write, or null.
  std::function<HANDLE(const Folder&)> prepare;
};

HANDLE HoldOpen(const std::string& path, DWORD share) {
  return CreateFileA(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::vector<WindowsRow> WindowsRows() {
  return {
      {"the writer's own file",
       [](const Folder& f) -> HANDLE {
         WriteFile(f.File("dump.txt"), kOld);
         return nullptr;
       }},
      {"a new file", [](const Folder&) -> HANDLE { return nullptr; }},
      {"a read-only file",
       [](const Folder& f) -> HANDLE {
         WriteFile(f.File("dump.txt"), kOld);
         SetFileAttributesA(f.File("dump.txt").c_str(), FILE_ATTRIBUTE_READONLY);
         return nullptr;
       }},
      {"a hidden file",
       [](const Folder& f) -> HANDLE {
         WriteFile(f.File("dump.txt"), kOld);
         SetFileAttributesA(f.File("dump.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
         return nullptr;
       }},
      {"a target with a second hard link",
       [](const Folder& f) -> HANDLE {
         WriteFile(f.File("dump.txt"), kOld);
         CreateHardLinkA(f.File("other.txt").c_str(), f.File("dump.txt").c_str(), nullptr);
         return nullptr;
       }},
      {"a target another handle holds open, sharing writes",
       [](const Folder& f) -> HANDLE {
         WriteFile(f.File("dump.txt"), kOld);
         return HoldOpen(f.File("dump.txt"), FILE_SHARE_READ | FILE_SHARE_WRITE);
       }},
      {"a target another handle holds open, sharing reads only",
       [](const Folder& f) -> HANDLE {
         WriteFile(f.File("dump.txt"), kOld);
         return HoldOpen(f.File("dump.txt"), FILE_SHARE_READ);
       }},
  };
}

// The folder's names, each with its attributes of interest, link count and bytes.
std::string WindowsSurvey(const Folder& folder) {
  std::string survey;
  Names names = folder.Entries();
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::string path = folder.File(name);
    const DWORD kinds = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    survey += name + ": attributes " + std::to_string(GetFileAttributesA(path.c_str()) & kinds);
    HANDLE file = HoldOpen(path, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    BY_HANDLE_FILE_INFORMATION info;
    if (file != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file, &info))
      survey += " links " + std::to_string(info.nNumberOfLinks);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    survey += " '" + ztest::ReadFileBytes(path) + "'\n";
  }
  return survey;
}

}  // namespace

TEST(DumpReplacement, EveryWindowsCaseLooksAsAfterThePlainWrite) {
  Dumps dumps;
  for (const Dumps::Writer& dump : dumps.Writers()) {
    // The dump's text as a program reads it in text mode: the plain write makes CR LF again.
    const std::string scratch = ztest::TempPath("scratch");
    ASSERT_EQ(dump.write(scratch.c_str()), 1);
    std::string text;
    {
      std::ifstream in(scratch);
      text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    fs::remove(scratch);
    for (const WindowsRow& row : WindowsRows()) {
      SCOPED_TRACE(std::string(dump.name) + ": " + row.name);
      std::string seen[2];
      int answers[2];
      for (int way = 0; way < 2; ++way) {
        Folder folder;
        HANDLE held = row.prepare(folder);
        const std::string path = folder.File("dump.txt");
        answers[way] = way == 0 ? PlainWrite(path.c_str(), text) : dump.write(path.c_str());
        if (held != nullptr && held != INVALID_HANDLE_VALUE) CloseHandle(held);
        seen[way] = WindowsSurvey(folder);
        for (const std::string& name : folder.Entries())
          SetFileAttributesA(folder.File(name).c_str(), FILE_ATTRIBUTE_NORMAL);
      }
      EXPECT_EQ(answers[1], answers[0]);
      EXPECT_EQ(seen[1], seen[0]);
    }
    // A device is written in place, as fopen writes it.
    EXPECT_EQ(dump.write("NUL"), PlainWrite("NUL", text));
  }
}
#endif  // _WIN32
