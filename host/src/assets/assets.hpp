// Serving the embedded UI: lookup, the single-page fallback, MIME types, decompression.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "assets/asset_table.hpp"
#include "shell/result.hpp"

namespace corvel::assets {

/// The MIME type the web view is told for a path, by its extension; text types carry their
/// charset.
std::string_view mime_type_for(std::string_view path);

/// Decompresses one asset; fails when the stream is damaged or not of the recorded size.
result<std::string> decompress(const embedded_asset& asset);

struct served_asset {
  std::string_view path;  // the path actually served (index.html for the fallback)
  std::string_view mime_type;
  std::string body;
};

class asset_store {
 public:
  explicit asset_store(std::span<const embedded_asset> table);

  [[nodiscard]] const embedded_asset* find(std::string_view path) const;

  /// Answers a request path: the file itself, or index.html for a path that is not in the
  /// table (the UI routes itself from the URL fragment, so any page path is the app).
  [[nodiscard]] result<served_asset> serve(std::string_view request_path) const;

 private:
  std::span<const embedded_asset> table_;
};

}  // namespace corvel::assets
