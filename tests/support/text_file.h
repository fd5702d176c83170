// text_file.h - what a file written in text mode holds on this platform.
#ifndef ZOLISTA_TESTS_TEXT_FILE_H
#define ZOLISTA_TESTS_TEXT_FILE_H

#include <string>

namespace ztest {

// The bytes a file opened in text mode holds after `text` was written to it: every line feed
// becomes CR LF on Windows, and stays as it is elsewhere.
inline std::string TextFile(std::string text) {
#ifdef _WIN32
  for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2)
    text.replace(at, 1, "\r\n");
#endif
  return text;
}

}  // namespace ztest

#endif  // ZOLISTA_TESTS_TEXT_FILE_H
