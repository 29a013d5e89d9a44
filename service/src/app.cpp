#include "app.hpp"

namespace corvel {

namespace {
// Request threads outnumber cores; four connections keep readers from queueing behind one
// another without holding many file handles.
constexpr std::size_t connections = 4;
}  // namespace

app::app(settings s)
    : config(std::move(s)),
      db(config.db_path, connections),
      throttle(config.login_max_failures, config.login_failure_window) {}

}  // namespace corvel
