// The executable itself: its command line, what it prints, and a clean stop on SIGTERM.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <thread>

#include "support/test_service.hpp"

// environ is handed to posix_spawn, so the service inherits this test's environment.
extern char** environ;

namespace corvel::testing {
namespace {

// The service binary, run with a pipe on its stdout.
class child {
 public:
  // Creates a pipe and has the child duplicate its write end onto stdout and close the read end.
  // The binary path is put in front of the given arguments as argv[0].
  explicit child(std::vector<std::string> args) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The dup2 is listed before the close, so the child's stdout is wired before it drops its copy
    // of the read end.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    args.insert(args.begin(), CORVEL_SERVICE_BINARY);
    std::vector<char*> argv;
    // data() gives mutable pointers into the strings held by args, and those strings outlive the
    // posix_spawn call.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, CORVEL_SERVICE_BINARY, &actions, nullptr, argv.data(), environ) != 0)
      throw std::runtime_error("spawn");
    posix_spawn_file_actions_destroy(&actions);
    // The parent must close its own write end. Otherwise the pipe never reports end of file, and
    // line() would block after the child exits.
    close(fds[1]);
    out_ = fds[0];
  }
  // If neither stop nor wait has reaped the child, pid_ is still positive, so the server is killed
  // and reaped here and does not outlive the test.
  ~child() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(out_);
  }
  // Reads one byte at a time up to a newline, so nothing after the line is taken from the pipe. At
  // end of file it returns whatever it has read, possibly an empty string.
  std::string line() {
    std::string text;
    char c = 0;
    while (read(out_, &c, 1) == 1 && c != '\n') text.push_back(c);
    return text;
  }
  // Sends the signal and waits for the exit status.
  int stop(int signal) {
    kill(pid_, signal);
    return wait();
  }
  // Decodes the status the way a shell does: a normal exit gives its code, and death by a signal
  // gives 128 plus the signal number, for example 137 for SIGKILL (9). Resetting pid_ keeps the
  // destructor from signalling a reaped process.
  int wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
};

// Returns 0 when the line is not the whole expected banner, which the callers' ASSERT_GT turns
// into a failure.
int port_of(const std::string& line) {
  static const std::regex pattern(R"(^Corvel CRM service listening on http://127\.0\.0\.1:(\d+)$)");
  std::smatch m;
  if (!std::regex_match(line, m, pattern)) return 0;
  return std::stoi(m[1]);
}

TEST(Process, PrintsWhereItListensStopsCleanlyAndKeepsWhatWasWritten) {
  // mkdtemp rewrites the six X characters in place, so the template must be a writable array.
  char pattern[] = "/tmp/corvel-process-XXXXXX";
  const std::string folder = mkdtemp(pattern);
  const std::string db = folder + "/nested/crm.db";  // folders are created
  const json registration = {{"organization_name", "Nyeri Coffee House"},
                             {"organization_slug", "nyeri-coffee"},
                             {"first_name", "Muthoni"},
                             {"last_name", "Wambui"},
                             {"email", "muthoni@nyericoffee.co.ke"},
                             {"password", "kahawa-tamu-1"}};
  {
    // Port 0 lets the service pick a free port, and the chosen port is read back from the first
    // printed line.
    child service({"--port", "0", "--db", db, "--seed", "demo"});
    const auto first = service.line();
    const int port = port_of(first);
    ASSERT_GT(port, 0) << first;
    // The second printed line must mention the seeded demo sign-in address.
    EXPECT_NE(service.line().find("wanjiru@savannahome.co.ke"), std::string::npos);

    httplib::Client c("127.0.0.1", port);
    auto res = c.Post("/api/v1/auth/register", registration.dump(), "application/json");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 201) << res->body;
    // A clean stop on SIGTERM must exit with code 0. A death by the signal would decode as 143.
    EXPECT_EQ(service.stop(SIGTERM), 0);
  }
  {
    // The same file again, seeded again: the registration is there, the demo not doubled.
    child service({"--port", "0", "--db", db, "--seed", "demo"});
    // The same database file is opened again and the seed is asked for again.
    const int port = port_of(service.line());
    ASSERT_GT(port, 0);
    httplib::Client c("127.0.0.1", port);
    auto login = c.Post("/api/v1/auth/login",
                        json{{"email", "muthoni@nyericoffee.co.ke"},
                             {"password", "kahawa-tamu-1"},
                             {"organization_slug", ""},
                             {"remember_me", false}}
                            .dump(),
                        "application/json");
    ASSERT_TRUE(login);
    EXPECT_EQ(login->status, 200) << login->body;
    auto owner_login = c.Post("/api/v1/auth/login",
                              json{{"email", owner},
                                   {"password", demo_password},
                                   {"organization_slug", ""},
                                   {"remember_me", false}}
                                  .dump(),
                              "application/json");
    ASSERT_EQ(owner_login->status, 200);
    const auto token = body_of(owner_login)["access_token"].get<std::string>();
    auto team = c.Get("/api/v1/team", {{"Authorization", "Bearer " + token}});
    // Exactly 11 team members shows that seeding a second time did not add the demo members again.
    EXPECT_EQ(body_of(team).size(), 11u);
    // SIGINT must also end in a clean exit with code 0.
    EXPECT_EQ(service.stop(SIGINT), 0);
  }
  std::filesystem::remove_all(folder);
}

// The cases are an out-of-range port, an unknown seed, an unknown flag and a flag with no value.
// Each must end the process by itself with exit code 2, so wait() is called without sending a
// signal.
TEST(Process, RefusesABadCommandLine) {
  for (const auto& args :
       {std::vector<std::string>{"--port", "70000"},
        std::vector<std::string>{"--seed", "everything"}, std::vector<std::string>{"--frobnicate"},
        std::vector<std::string>{"--db"}}) {
    child service(args);
    EXPECT_EQ(service.wait(), 2) << args.front();
  }
}

}  // namespace
}  // namespace corvel::testing
