// The two dump files, written whole or not at all: when a write, the flush or the close
// fails, or the new file cannot be made, the dump answers 0, the path holds what it held
// before, byte for byte, and nothing is left beside it.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>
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

TEST(DumpFiles, AFolderOrFileThatRefusesWritingLeavesTheOldFileByteForByte) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes whatever the permissions say";
  ztest::HeapScope heap;
  SCOPED_TRACE("a folder that refuses new files");
  ExpectTheOldDumpKept([](Folder& folder) {
    fs::permissions(folder.Path(), fs::perms::owner_read | fs::perms::owner_exec);
  });
  SCOPED_TRACE("an old dump that may not be written");
  ExpectTheOldDumpKept(
      [](Folder& folder) { fs::permissions(folder.File("dump.txt"), fs::perms::owner_read); });
}
#endif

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
