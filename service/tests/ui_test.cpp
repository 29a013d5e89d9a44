// The built UI served with --ui: files with their types, and index.html for app routes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/test_service.hpp"

namespace corvel::testing {
namespace {

// Creates any missing parent folders first, so nested paths such as assets/ can be written into
// the fresh temporary folder.
void write(const std::filesystem::path& path, const std::string& content) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << content;
}

TEST(Ui, ServesTheAppWithIndexFallbackOutsideTheApi) {
  // mkdtemp replaces the six X's in place with a unique suffix, so the pattern must be a writable
  // char array rather than a string literal.
  char pattern[] = "/tmp/corvel-ui-XXXXXX";
  const std::filesystem::path ui = mkdtemp(pattern);
  write(ui / "index.html", "<!doctype html><title>Corvel CRM</title>");
  write(ui / "assets/index-abc123.js", "console.log('app')");
  write(ui / "assets/index-abc123.css", "body{}");
  write(ui / "favicon.svg", "<svg/>");
  test_service t([&](settings& s) { s.ui_dir = ui.string(); });

  struct row {
    std::string path;
    std::string type_start;
    std::string body_start;
  };
  // Each row checks a 200 status, a Content-Type that begins with the expected type so parameters
  // such as a charset may follow, and a body that begins with the file's content; /app/inbox/42
  // and /login have no file, so they must get index.html.
  for (const auto& r : {row{"/", "text/html", "<!doctype html>"},
                        row{"/index.html", "text/html", "<!doctype html>"},
                        row{"/assets/index-abc123.js", "text/javascript", "console.log"},
                        row{"/assets/index-abc123.css", "text/css", "body{}"},
                        row{"/favicon.svg", "image/svg+xml", "<svg/>"},
                        row{"/app/inbox/42", "text/html", "<!doctype html>"},
                        row{"/login", "text/html", "<!doctype html>"}}) {
    auto res = t.get(r.path);
    ASSERT_TRUE(res) << r.path;
    EXPECT_EQ(res->status, 200) << r.path;
    // rfind with position 0 returns 0 only when the string starts with the given text, so this is
    // a prefix check.
    EXPECT_EQ(res->get_header_value("Content-Type").rfind(r.type_start, 0), 0u)
        << r.path << ": " << res->get_header_value("Content-Type");
    EXPECT_EQ(res->body.rfind(r.body_start, 0), 0u) << r.path;
  }
  // The hashed asset file is expected to be marked immutable in its caching header.
  EXPECT_NE(t.get("/assets/index-abc123.js")->get_header_value("Cache-Control").find("immutable"),
            std::string::npos);

  // Unknown API paths stay JSON errors; paths cannot climb out of the folder.
  auto api = t.get("/api/v1/nothing-here");
  EXPECT_EQ(api->status, 404);
  EXPECT_EQ(detail_of(api), "Not found");
  // The bare /api prefix is also expected to give 404 rather than the index.html fallback.
  EXPECT_EQ(t.get("/api")->status, 404);
  auto climb = t.get("/../../etc/passwd");
  // Only the absence of passwd content is checked, with no status asserted, so either a refusal or
  // the index fallback passes.
  EXPECT_EQ(climb->body.find("root:"), std::string::npos);

  std::filesystem::remove_all(ui);
}

TEST(Ui, AFolderWithoutIndexIsRefusedAtStart) {
  char pattern[] = "/tmp/corvel-ui-XXXXXX";
  const std::string empty = mkdtemp(pattern);
  // Constructing a service whose UI folder has no index.html must throw std::runtime_error.
  EXPECT_THROW(test_service([&](settings& s) { s.ui_dir = empty; }), std::runtime_error);
  // remove deletes only an empty folder, and this one stays empty.
  std::filesystem::remove(empty);
}

}  // namespace
}  // namespace corvel::testing
