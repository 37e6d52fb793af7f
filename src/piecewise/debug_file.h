#pragma once

#include <cstdio>
#include <memory>

#include "kova/base/gk_errmgr.h"

namespace kova {

struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};

using DebugFile = std::unique_ptr<FILE, FileCloser>;

/// Opens a file of the current directory. One that cannot be opened is reported, and null.
inline DebugFile openDebugFile(char const* name, char const* mode) {
  DebugFile file(std::fopen(name, mode));
  if (!file) KOVAWarningEvent::Fire("Cannot open the debug file %s", name);
  return file;
}

}  // namespace kova
