// The asset table generated from dist/: every file round-trips, MIME types, the fallback.
#include "assets/assets.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace corvel::assets {
namespace {

namespace fs = std::filesystem;

// The file is read in binary mode so that the comparison with the embedded bytes is exact on every
// platform.
std::string read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(AssetTable, HoldsEveryFileOfDistByteForByte) {
  const fs::path dist = CORVEL_DIST_DIR;
  const asset_store store(embedded_assets());
  std::set<std::string> on_disk;
  for (const auto& entry : fs::recursive_directory_iterator(dist)) {
    if (!entry.is_regular_file()) {
      continue;
    }
    // Each asset is keyed by "/" plus its path relative to dist with forward slashes, e.g.
    // dist/assets/a.js becomes "/assets/a.js".
    const std::string path = "/" + fs::relative(entry.path(), dist).generic_string();
    on_disk.insert(path);
    const auto* asset = store.find(path);
    ASSERT_NE(asset, nullptr) << path << " is not embedded; rebuild after `make build`";
    auto body = decompress(*asset);
    ASSERT_TRUE(body.ok()) << body.error().message;
    // The decompressed body must equal the file's current bytes, so a stale embed fails here.
    EXPECT_TRUE(*body == read(entry.path())) << path << " differs from dist/";
    // Compression may add at most 63 bytes of overhead to a file that does not shrink.
    EXPECT_LT(asset->compressed.size(), asset->size + 64) << path;
  }
  std::set<std::string> embedded;
  for (const auto& asset : embedded_assets()) {
    embedded.insert(std::string(asset.path));
  }
  // Comparing the two sets also catches embedded entries whose files no longer exist in dist, not
  // only files that were never embedded.
  EXPECT_EQ(embedded, on_disk);
  EXPECT_TRUE(on_disk.contains("/index.html"));
  EXPECT_TRUE(on_disk.contains("/corvel-crm-mark.svg"));
}

TEST(AssetTable, MimeTypesFollowTheExtension) {
  // The extension match ignores case ("/icon.PNG"), and a dot in a folder name does not count as
  // an extension ("/assets.v2/blob").
  const std::vector<std::pair<std::string, std::string>> table{
      {"/index.html", "text/html; charset=utf-8"},
      {"/assets/index-3f2a.js", "text/javascript; charset=utf-8"},
      {"/assets/index-3f2a.css", "text/css; charset=utf-8"},
      {"/corvel-crm-mark.svg", "image/svg+xml"},
      {"/icon.PNG", "image/png"},
      {"/assets/inter.woff2", "font/woff2"},
      {"/manifest.webmanifest", "application/manifest+json"},
      {"/data.json", "application/json"},
      {"/favicon.ico", "image/x-icon"},
      {"/LICENSE", "application/octet-stream"},
      {"/assets.v2/blob", "application/octet-stream"},
  };
  for (const auto& [path, mime] : table) {
    EXPECT_EQ(mime_type_for(path), mime) << path;
  }
}

TEST(AssetTable, UnknownPathsAnswerIndexHtml) {
  const asset_store store(embedded_assets());
  const std::string index = *decompress(*store.find("/index.html"));
  // Every path here, including the empty one, a directory, a query string and a parent-folder
  // climb, is answered with index.html and its HTML type.
  for (const char* path : {"/", "", "/index.html", "/app/inbox", "/app/orders/42/edit", "/missing.js", "/assets/",
                           "/index.html?session=1", "/../../etc/passwd"}) {
    auto served = store.serve(path);
    ASSERT_TRUE(served.ok()) << path;
    EXPECT_EQ(served->path, "/index.html") << path;
    EXPECT_EQ(served->mime_type, "text/html; charset=utf-8") << path;
    EXPECT_EQ(served->body, index) << path;
  }
  // A real file is still served as itself with its own type.
  auto mark = store.serve("/corvel-crm-mark.svg");
  ASSERT_TRUE(mark.ok());
  EXPECT_EQ(mark->mime_type, "image/svg+xml");
  EXPECT_NE(mark->body.find("<svg"), std::string::npos);
}

TEST(AssetTable, DamagedStreamIsAnErrorNotGarbage) {
  const std::array<unsigned char, 4> junk{0x1b, 0xff, 0x00, 0x42};
  // A four-byte stream declared as a 100-byte file must fail decompression with a message naming
  // its path, rather than return partial bytes.
  const embedded_asset broken{"/broken.js", junk, 100};
  auto body = decompress(broken);
  ASSERT_FALSE(body.ok());
  EXPECT_EQ(body.error().message, "embedded file /broken.js is damaged");
}

}  // namespace
}  // namespace corvel::assets
