// The opener's URL scope and its commands.
#include "commands/opener.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "temp_folder.hpp"

namespace corvel::opener {
namespace {

TEST(OpenerScope, AdmitsOnlyWebMailAndPhoneUrls) {
  // Only http, https, mailto and tel are in scope, in any letter case, and each needs content
  // after the scheme. https needs "//" and a host. A line break anywhere, a bare host with no
  // scheme, the app's own corvel scheme and every other scheme are refused.
  const std::vector<std::pair<std::string, bool>> table{
      {"https://savannahome.co.ke/orders/1", true},
      {"http://example.com", true},
      {"HTTPS://EXAMPLE.COM/", true},
      {"mailto:wanjiru@savannahome.co.ke", true},
      {"tel:+254700000000", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"data:text/html,<p>x</p>", false},
      {"corvel://localhost/index.html", false},
      {"ftp://example.com/file", false},
      {"smb://server/share", false},
      {"vbscript:msgbox", false},
      {"https:example.com", false},
      {"https://", false},
      {"mailto:", false},
      {"https://example.com/\nrm -rf", false},
      {"example.com", false},
      {"", false},
  };
  for (const auto& [url, allowed] : table) {
    EXPECT_EQ(in_scope(url), allowed) << url;
  }
}

// Records each request instead of launching anything, so the tests can see exactly what reached
// the system.
class recording_handler final : public system_handler {
 public:
  result<void> open_url(const std::string& url) override {
    opened.push_back(url);
    return success();
  }
  result<void> reveal(const std::filesystem::path& item) override {
    revealed.push_back(item);
    return success();
  }
  std::vector<std::string> opened;
  std::vector<std::filesystem::path> revealed;
};

class OpenerCommands : public ::testing::Test {
 protected:
  OpenerCommands() { EXPECT_TRUE(register_opener_commands(registry_, handler_).ok()); }
  // The command is looked up by name and run directly, bypassing any capability check; find is
  // assumed to succeed, since the commands were registered in the fixture's constructor.
  result<json> call(const char* name, const json& args) { return registry_.find(name)->run(args); }

  recording_handler handler_;
  command_registry registry_;
};

TEST_F(OpenerCommands, OpenUrlHandsScopedUrlsToTheSystemAndRefusesTheRest) {
  EXPECT_TRUE(call("plugin:opener|open_url", {{"url", "https://example.com/a?b=1"}}).ok());
  // An out-of-scope URL is refused before the handler runs, and the message names the URL.
  auto refused = call("plugin:opener|open_url", {{"url", "file:///etc/passwd"}});
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message,
            "plugin:opener|open_url not allowed: file:///etc/passwd is outside the opener's URL scope");
  // A missing "url" is a type error rather than a scope error.
  EXPECT_EQ(call("plugin:opener|open_url", json::object()).error().message,
            R"(plugin:opener|open_url: "url" must be a string)");
  // Only the one in-scope URL reached the handler.
  EXPECT_EQ(handler_.opened, std::vector<std::string>{"https://example.com/a?b=1"});
}

TEST_F(OpenerCommands, RevealTakesAnExistingAbsolutePath) {
  const corvel::testing::temp_folder folder;
  const auto file = folder.path() / "export.csv";
  std::ofstream(file) << "id\n";
  EXPECT_TRUE(call("plugin:opener|reveal_item_in_dir", {{"path", (folder.path() / "." / "export.csv").string()}}).ok());
  // A relative name and an absolute path to a missing file fail with the same message.
  for (const std::string& bad : std::vector<std::string>{"export.csv", (folder.path() / "missing.csv").string()}) {
    auto refused = call("plugin:opener|reveal_item_in_dir", {{"path", bad}});
    ASSERT_FALSE(refused.ok()) << bad;
    EXPECT_EQ(refused.error().message,
              "plugin:opener|reveal_item_in_dir: " + bad + " is not an existing absolute path");
  }
  EXPECT_EQ(handler_.revealed, std::vector<std::filesystem::path>{file});
}

TEST(OpenerLog, RecordsRequestsInsteadOfLaunchingWhenAsked) {
  const corvel::testing::temp_folder folder;
  const auto log = folder.path() / "opened.log";
  // The log path is read when platform_handler builds its handler. The variable is unset right
  // after, yet requests still go to the log.
  ASSERT_EQ(setenv("CORVEL_OPENER_LOG", log.c_str(), 1), 0);
  const auto handler = platform_handler();
  unsetenv("CORVEL_OPENER_LOG");
  ASSERT_TRUE(handler->open_url("https://example.com/").ok());
  ASSERT_TRUE(handler->reveal(folder.path()).ok());
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  // Each request is one line: the URL as given, or "reveal " followed by the path.
  EXPECT_EQ(text.str(), "https://example.com/\nreveal " + folder.path().string() + "\n");
}

}  // namespace
}  // namespace corvel::opener
