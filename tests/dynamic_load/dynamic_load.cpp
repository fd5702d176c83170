// Loads the library as a host that only knows function names would: by file name from the
// folder of this program, then every plain function by its unmangled name.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

namespace {

// Opens the library's module from the program's own folder and fetches its functions by name. The
// table of names comes from an included list and ends in a null, which is what stops the loop over
// it. Each test opens its own Module and asserts loaded() before any lookup; pointers obtained
// from Find hold only while that Module lives.
const char* const kPlainFunctions[] = {
#include "plain_function_names.inc"
    nullptr,
};

using Symbol = void (*)(void);

// The folder this program was started from, with a trailing separator.
std::string ProgramFolder() {
  char path[4096] = {0};
#ifdef _WIN32
  DWORD n = GetModuleFileNameA(nullptr, path, sizeof path - 1);
  std::string full(path, n);
  return full.substr(0, full.find_last_of("\\/") + 1);
#else
  // readlink writes no terminator and returns -1 on failure, so the text is built from the
  // returned count, with failure giving an empty folder.
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  std::string full(path, n > 0 ? static_cast<std::size_t>(n) : 0);
  return full.substr(0, full.find_last_of('/') + 1);
#endif
}

class Module {
 public:
  explicit Module(const std::string& path) {
#ifdef _WIN32
    handle_ = LoadLibraryA(path.c_str());
#else
    // RTLD_NOW resolves undefined functions during loading, so an unresolved one shows up as a
    // failed load and not in the middle of a test.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
#endif
  }
  ~Module() {
    if (handle_ == nullptr) return;
#ifdef _WIN32
    FreeLibrary(handle_);
#else
    dlclose(handle_);
#endif
  }
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  bool loaded() const { return handle_ != nullptr; }
  Symbol Find(const char* name) const {
#ifdef _WIN32
    return reinterpret_cast<Symbol>(GetProcAddress(handle_, name));
#else
    return reinterpret_cast<Symbol>(dlsym(handle_, name));
#endif
  }

 private:
#ifdef _WIN32
  HMODULE handle_;
#else
  void* handle_;
#endif
};

const std::string& ModulePath() {
  static const std::string path = ProgramFolder() + ZOLISTA_MODULE_FILE;
  return path;
}

TEST(DynamicLoad, EveryPlainFunctionIsFoundByItsUnmangledName) {
  Module module(ModulePath());
  ASSERT_TRUE(module.loaded()) << ModulePath();
  std::vector<std::string> missing;
  std::size_t named = 0;
  // Missing names are collected first so that one run reports them all.
  for (const char* const* name = kPlainFunctions; *name != nullptr; ++name, ++named)
    if (module.Find(*name) == nullptr) missing.push_back(*name);
  // An empty table would otherwise pass without checking anything.
  EXPECT_GT(named, 0u) << "the export lists name no plain function";
  for (const std::string& name : missing) ADD_FAILURE() << "not found: " << name;
}

TEST(DynamicLoad, FunctionsFoundByNameWork) {
  Module module(ModulePath());
  ASSERT_TRUE(module.loaded()) << ModulePath();
  using Copy = char* (*)(const char*);
  using Free = void (*)(char*);
  using Length = unsigned long (*)(const char*);
  auto copy = reinterpret_cast<Copy>(module.Find("list_copy"));
  auto release = reinterpret_cast<Free>(module.Find("list_free"));
  auto length = reinterpret_cast<Length>(module.Find("list_length"));
  ASSERT_TRUE(copy && release && length);
  char* text = copy("a\nb\nc");
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "a\nb\nc");
  EXPECT_EQ(length(text), 3u);
  // The text goes back to the module that allocated it, before the destructor unloads its code.
  release(text);
  EXPECT_EQ(module.Find("list_no_such_function"), nullptr);
}

}  // namespace
