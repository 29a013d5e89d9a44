/*
 * Serves the UI that is linked into the executable. asset_store finds a request path by binary
 * search over the path-sorted table and falls back to index.html for any path that is not there.
 * It then decompresses the chosen entry's Brotli stream into a buffer of exactly its recorded
 * size. The MIME type comes from the served entry's extension, lowercased and looked up in a fixed
 * table. Nothing is cached, so every serve decompresses again.
 */
#include "assets/assets.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "shell/handle.hpp"

namespace corvel::assets {
namespace {

constexpr std::string_view index_path = "/index.html";

struct mime_entry {
  std::string_view extension;
  std::string_view type;
};

constexpr std::array mime_types{
    mime_entry{".html", "text/html; charset=utf-8"},
    mime_entry{".htm", "text/html; charset=utf-8"},
    mime_entry{".js", "text/javascript; charset=utf-8"},
    mime_entry{".mjs", "text/javascript; charset=utf-8"},
    mime_entry{".css", "text/css; charset=utf-8"},
    mime_entry{".json", "application/json"},
    mime_entry{".map", "application/json"},
    mime_entry{".webmanifest", "application/manifest+json"},
    mime_entry{".svg", "image/svg+xml"},
    mime_entry{".png", "image/png"},
    mime_entry{".jpg", "image/jpeg"},
    mime_entry{".jpeg", "image/jpeg"},
    mime_entry{".gif", "image/gif"},
    mime_entry{".webp", "image/webp"},
    mime_entry{".avif", "image/avif"},
    mime_entry{".ico", "image/x-icon"},
    mime_entry{".woff", "font/woff"},
    mime_entry{".woff2", "font/woff2"},
    mime_entry{".ttf", "font/ttf"},
    mime_entry{".otf", "font/otf"},
    mime_entry{".wasm", "application/wasm"},
    mime_entry{".txt", "text/plain; charset=utf-8"},
};

using decoder = handle<BrotliDecoderState, BrotliDecoderDestroyInstance>;

}  // namespace

// "/js/App.JS" gives ".js", so text/javascript. In "/v1.2/readme" the last dot comes before the
// last slash, so the result is application/octet-stream, as it is for any unknown extension.
std::string_view mime_type_for(std::string_view path) {
  const auto slash = path.rfind('/');
  const auto dot = path.rfind('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
    return "application/octet-stream";
  }
  std::string extension(path.substr(dot));
  std::ranges::transform(extension, extension.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const auto* found = std::ranges::find(mime_types, extension, &mime_entry::extension);
  return found == mime_types.end() ? "application/octet-stream" : found->type;
}

// Decodes in a single call into an output buffer of exactly asset.size bytes. Success needs the
// whole stream consumed and every byte filled. A stream that wants more room fails through the
// status check, and one that ends short fails because available_out is still above zero.
result<std::string> decompress(const embedded_asset& asset) {
  const decoder state(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!state) {
    return fail("cannot create a Brotli decoder");
  }
  std::string out(asset.size, '\0');
  std::size_t available_in = asset.compressed.size();
  const std::uint8_t* next_in = asset.compressed.data();
  std::size_t available_out = out.size();
  auto* next_out = reinterpret_cast<std::uint8_t*>(out.data());  // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast)
  const auto status =
      BrotliDecoderDecompressStream(state.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
  if (status != BROTLI_DECODER_RESULT_SUCCESS || available_out != 0) {
    return fail("embedded file " + std::string(asset.path) + " is damaged");
  }
  return out;
}

asset_store::asset_store(std::span<const embedded_asset> table) : table_(table) {}

const embedded_asset* asset_store::find(std::string_view path) const {
  // Relies on the table being sorted by path. lower_bound finds the first entry not below the
  // path, and the equality check turns that into an exact match.
  const auto it = std::ranges::lower_bound(table_, path, {}, &embedded_asset::path);
  return it != table_.end() && it->path == path ? &*it : nullptr;
}

result<served_asset> asset_store::serve(std::string_view request_path) const {
  // Drops any query or fragment: "/index.html?x=1#/orders" becomes "/index.html".
  std::string_view path = request_path.substr(0, request_path.find_first_of("?#"));
  if (path.empty() || path == "/") {
    path = index_path;
  }
  const embedded_asset* asset = find(path);
  if (asset == nullptr) {
    asset = find(index_path);
  }
  if (asset == nullptr) {
    return fail("the embedded UI has no index.html");
  }
  auto body = decompress(*asset);
  if (!body) {
    return std::move(body).error();
  }
  // The path and MIME type come from the entry actually served, so the index fallback is sent as
  // HTML. Both views point into the static table.
  return served_asset{asset->path, mime_type_for(asset->path), std::move(*body)};
}

}  // namespace corvel::assets
