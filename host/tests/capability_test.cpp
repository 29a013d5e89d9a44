// The capability check and the bridge that applies it before any handler runs.
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "shell/bridge.hpp"
#include "shell/commands.hpp"
#include "shell/origin.hpp"

namespace corvel {
namespace {

TEST(Origin, IsSchemeHostAndPort) {
  // Each row pairs an address with its expected origin. Scheme and host are lower-cased, user
  // information before '@' is dropped, only http:80 and https:443 lose their port, and IPv6
  // brackets are kept.
  const std::vector<std::pair<std::string, std::string>> table{
      {"corvel://localhost/index.html", "corvel://localhost"},
      {"corvel://localhost/app/inbox?x=1#/deep", "corvel://localhost"},
      {"CORVEL://LocalHost/", "corvel://localhost"},
      {"corvel://localhost.evil.example/", "corvel://localhost.evil.example"},
      {"corvel://localhost@evil.example/", "corvel://evil.example"},
      {"corvel://localhost:8080/", "corvel://localhost:8080"},
      {"http://127.0.0.1:1420/", "http://127.0.0.1:1420"},
      {"http://example.com:80/x", "http://example.com"},
      {"https://example.com:443", "https://example.com"},
      {"http://[::1]:1420/", "http://[::1]:1420"},
      {"about:blank", "null"},
      {"data:text/html,<p>x</p>", "null"},
      {"file:///index.html", "null"},
      {"", "null"},
      {"corvel:///index.html", "null"},
      {"http://host:port/", "null"},
  };
  for (const auto& [uri, origin] : table) {
    EXPECT_EQ(origin_of(uri), origin) << uri;
  }
}

class CapabilityTest : public ::testing::Test {
 protected:
  CapabilityTest() {
    EXPECT_TRUE(registry_
                    .add("plugin:sql|select", main_window,
                         [this](const json& args) -> result<json> {
                           ++runs_;
                           ran_on_ = std::this_thread::get_id();
                           if (args.value("explode", false)) {
                             throw std::runtime_error("boom");
                           }
                           return json::array({args});
                         })
                    .ok());
  }

  command_registry registry_;
  capability granted_{{"corvel://localhost"}};
  std::atomic<int> runs_{0};
  std::thread::id ran_on_;
};

TEST_F(CapabilityTest, RefusesEachCallOutsideTheGrant) {
  struct refused {
    const char* window;
    const char* page;
    const char* command;
    const char* error;
  };
  // Each row is a refused call and its exact error. An ungranted command or window is reported as
  // "not granted to window", and an ungranted page as "pages from <origin>", with origin_of's
  // serialisation, including "null".
  const std::vector<refused> table{
      {"main", "corvel://localhost/index.html", "plugin:fs|read_file",
       "plugin:fs|read_file not allowed: the command is not granted to window \"main\""},
      {"main", "corvel://localhost/index.html", "plugin:shell|execute",
       "plugin:shell|execute not allowed: the command is not granted to window \"main\""},
      {"other", "corvel://localhost/index.html", "plugin:sql|select",
       "plugin:sql|select not allowed: the command is not granted to window \"other\""},
      {"main", "https://evil.example/", "plugin:sql|select",
       "plugin:sql|select not allowed: pages from https://evil.example may not call native commands"},
      {"main", "corvel://evil/index.html", "plugin:sql|select",
       "plugin:sql|select not allowed: pages from corvel://evil may not call native commands"},
      {"main", "corvel://localhost@evil/", "plugin:sql|select",
       "plugin:sql|select not allowed: pages from corvel://evil may not call native commands"},
      // The development server is trusted only by a development build.
      {"main", "http://127.0.0.1:1420/", "plugin:sql|select",
       "plugin:sql|select not allowed: pages from http://127.0.0.1:1420 may not call native commands"},
      {"main", "about:blank", "plugin:sql|select",
       "plugin:sql|select not allowed: pages from null may not call native commands"},
      {"main", "file:///home/user/index.html", "plugin:sql|select",
       "plugin:sql|select not allowed: pages from null may not call native commands"},
      {"main", "", "plugin:sql|select", "plugin:sql|select not allowed: pages from null may not call native commands"},
  };
  for (const auto& c : table) {
    SCOPED_TRACE(std::string(c.window) + " " + c.page + " " + c.command);
    // check takes the caller as a window label and page address, plus the command name.
    auto checked = granted_.check(registry_, {c.window, c.page}, c.command);
    ASSERT_FALSE(checked.ok());
    EXPECT_EQ(checked.error().message, c.error);
  }
}

TEST_F(CapabilityTest, AllowsGrantedCommandsFromTheEmbeddedOrigin) {
  // Paths, fragments and letter case do not change the origin, so all three pages pass.
  for (const char* page : {"corvel://localhost/index.html", "corvel://localhost/app/inbox#/x", "CORVEL://LOCALHOST/"}) {
    auto checked = granted_.check(registry_, {"main", page}, "plugin:sql|select");
    ASSERT_TRUE(checked.ok()) << page;
    // On success the result points to the registered command, whose name is checked.
    EXPECT_EQ((*checked)->name, "plugin:sql|select");
  }
  // A capability holding only the development origin accepts that server and refuses the embedded
  // one, because the grant is an exact origin match.
  const capability dev({"http://127.0.0.1:1420"});
  EXPECT_TRUE(dev.check(registry_, {"main", "http://127.0.0.1:1420/#/app"}, "plugin:sql|select").ok());
  EXPECT_FALSE(dev.check(registry_, {"main", "corvel://localhost/"}, "plugin:sql|select").ok());
}

// The bridge with a stand-in main loop: posted work waits until the test runs it.
class BridgeTest : public CapabilityTest {
 protected:
  // call dispatches one message and then keeps running posted work on this thread for up to 2000
  // spins of 1 ms, about two seconds, until exactly one reply has arrived.
  std::string call(const caller& from, const std::string& message) {
    std::string reply;
    int replies = 0;
    bridge_.dispatch(from, message, [&](std::string envelope) {
      reply = std::move(envelope);
      ++replies;
      // Replies are delivered only through run_posted, which runs on the test thread, so this
      // checks that the bridge posts its answer instead of replying from a worker.
      EXPECT_EQ(std::this_thread::get_id(), main_thread_) << "replies arrive on the main loop";
    });
    for (int spins = 0; replies == 0 && spins < 2000; ++spins) {
      run_posted();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(replies, 1);
    return reply;
  }

  // The queue is swapped out under the lock and run outside it, so posted work can post again
  // without deadlocking on mutex_.
  void run_posted() {
    std::deque<std::function<void()>> ready;
    {
      const std::lock_guard lock(mutex_);
      ready.swap(posted_);
    }
    for (auto& work : ready) {
      work();
    }
  }

  std::mutex mutex_;
  std::deque<std::function<void()>> posted_;
  std::thread::id main_thread_ = std::this_thread::get_id();
  // Two worker threads run granted handlers off the test thread.
  worker_pool workers_{2};
  // The bridge's poster queues work for run_posted rather than running it, so any work posted back
  // to the main loop runs on the thread that calls run_posted.
  bridge bridge_{registry_, granted_, workers_, [this](std::function<void()> work) {
                   const std::lock_guard lock(mutex_);
                   posted_.push_back(std::move(work));
                 }};
  const caller page_{"main", "corvel://localhost/index.html"};
};

TEST_F(BridgeTest, RefusedCallsNeverReachAHandler) {
  // A refusal still produces a reply envelope with the call's id, ok false and the capability's
  // error text.
  EXPECT_EQ(call({"main", "https://evil.example/"}, R"({"id":1,"cmd":"plugin:sql|select","args":{}})"),
            R"({"id":1,"ok":false,"error":"plugin:sql|select not allowed: pages from https://evil.example may not )"
            R"(call native commands"})");
  EXPECT_EQ(call(page_, R"({"id":2,"cmd":"plugin:fs|read_file","args":{"path":"/etc/passwd"}})"),
            R"({"id":2,"ok":false,"error":"plugin:fs|read_file not allowed: the command is not granted to window )"
            R"(\"main\""})");
  // Neither refused call reached the handler, whether refused for its page or for its command.
  EXPECT_EQ(runs_.load(), 0);
}

TEST_F(BridgeTest, GrantedCallsRunOnAWorkerAndAnswerOnTheMainLoop) {
  // The reply carries the handler's value, here the arguments wrapped in an array, under the same
  // id.
  EXPECT_EQ(call(page_, R"({"id":7,"cmd":"plugin:sql|select","args":{"db":"sqlite:cache.db"}})"),
            R"({"id":7,"ok":true,"value":[{"db":"sqlite:cache.db"}]})");
  EXPECT_EQ(runs_.load(), 1);
  // The handler ran on a worker, not on the thread that dispatched the call.
  EXPECT_NE(ran_on_, main_thread_);
}

TEST_F(BridgeTest, BadMessagesAndFailingHandlersAnswerWithAnError) {
  // A message that is not JSON has no id to echo, so the reply's id is null. A message missing
  // "cmd" keeps its id.
  EXPECT_EQ(call(page_, "not json"), R"({"id":null,"ok":false,"error":"invalid command message"})");
  EXPECT_EQ(call(page_, R"({"id":3,"args":{}})"), R"({"id":3,"ok":false,"error":"invalid command message"})");
  // Arguments must be a JSON object, and the error is prefixed with the command name.
  EXPECT_EQ(call(page_, R"({"id":4,"cmd":"plugin:sql|select","args":[1]})"),
            R"({"id":4,"ok":false,"error":"plugin:sql|select: arguments must be an object"})");
  // An exception thrown by a handler becomes an error reply carrying its what() text, prefixed
  // with the command name.
  EXPECT_EQ(call(page_, R"({"id":5,"cmd":"plugin:sql|select","args":{"explode":true}})"),
            R"({"id":5,"ok":false,"error":"plugin:sql|select: boom"})");
}

}  // namespace
}  // namespace corvel
