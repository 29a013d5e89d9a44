// The embedded UI: every file of dist/, Brotli-compressed at build time, keyed by its URL
// path. The table itself is generated (see pack.cpp) and linked into the executable.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace corvel::assets {

struct embedded_asset {
  std::string_view path;                      // URL path, e.g. "/index.html"
  std::span<const unsigned char> compressed;  // Brotli stream
  std::size_t size;                           // size once decompressed
};

/// The generated table, sorted by path.
std::span<const embedded_asset> embedded_assets();

}  // namespace corvel::assets
