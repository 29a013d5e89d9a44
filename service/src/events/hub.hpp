#pragma once
// Live events: what changed, for the people who may see it. Changes publish here after they
// commit; each open stream (GET /api/v1/events) reads the events of its caller's organization
// (and those addressed to the caller alone) from a ring of recent events, so a client that
// reconnects with the last id it saw gets what it missed.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "util/clock.hpp"

namespace corvel::events {

struct event {
  std::int64_t id = 0;
  std::string organization_id;
  std::string user_id;     // empty: everyone of the organization holding `permission`
  std::string permission;  // the key a reader needs
  std::string name;
  std::string data;  // one line of JSON
  std::int64_t at_ms = 0;
};

// Who reads a stream.
struct reader {
  std::string organization_id;
  std::string user_id;
  std::vector<std::string> permissions;
  [[nodiscard]] bool sees(const event& e) const;
};

class hub;

// A place among the open streams; the count is capped so that streams, which each hold a
// server thread while they are open, never take the threads that ordinary calls need.
class stream_slot {
 public:
  explicit stream_slot(hub& h) : hub_(h) {}
  stream_slot(const stream_slot&) = delete;
  stream_slot& operator=(const stream_slot&) = delete;
  ~stream_slot();

 private:
  hub& hub_;
};

class hub {
 public:
  // Events are kept for keep_ms at least, and never more than capacity of them.
  explicit hub(const corvel::clock& clock, std::size_t capacity = 20000,
               std::int64_t keep_ms = std::int64_t{3600} * 1000, std::size_t max_streams = 32);
  hub(const hub&) = delete;
  hub& operator=(const hub&) = delete;

  // To everyone of the organization who holds the permission key. Returns the event's id.
  std::int64_t publish(const std::string& organization_id, const std::string& name,
                       const nlohmann::json& data, const std::string& permission = "inbox.view");
  // To one person of the organization only (their own copilot drafts, say).
  std::int64_t publish_to_user(const std::string& organization_id, const std::string& user_id,
                               const std::string& name, const nlohmann::json& data);

  // Where a new stream starts. Without a last id: after the newest event. With one: after it,
  // when every later event is still kept; otherwise after the newest, and the stream begins
  // with a resync.
  struct start {
    std::int64_t after = 0;
    bool resync = false;
  };
  [[nodiscard]] start start_after(std::optional<std::int64_t> last_event_id) const;

  // What a stream gets from one wait.
  struct batch {
    std::vector<event> events;  // the reader's, in id order
    std::int64_t after = 0;     // where the next wait starts
    bool resync = false;        // events the reader should have had are no longer kept
    bool closing = false;       // the service stops: end the stream
    bool recheck = false;       // sessions changed: check the caller again
  };
  // Waits until the reader has events after `after`, the deadline passes, recheck() or close()
  // is called; returns at once when any of that is already so.
  batch wait(const reader& who, std::int64_t after, std::uint64_t seen_recheck,
             std::chrono::steady_clock::time_point deadline);

  // The current recheck generation; a stream remembers it and wait() returns when it moves.
  [[nodiscard]] std::uint64_t recheck_generation() const;
  // Every stream checks its caller's session again now (after a sign-out, say).
  void recheck();
  // Every stream ends, now and from now on (the service is stopping).
  void close();
  [[nodiscard]] bool closed() const;

  // A slot for one more stream, or nullptr when max_streams are open.
  std::unique_ptr<stream_slot> open_stream();
  [[nodiscard]] std::size_t open_streams() const;
  [[nodiscard]] std::size_t max_streams() const { return max_streams_; }
  [[nodiscard]] std::int64_t last_id() const;

 private:
  friend class stream_slot;
  std::int64_t add(event e);
  void prune(std::int64_t now_ms);

  const corvel::clock& clock_;
  const std::size_t capacity_;
  const std::int64_t keep_ms_;
  const std::size_t max_streams_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<event> ring_;  // consecutive ids, oldest first
  std::int64_t next_id_;
  std::uint64_t recheck_ = 0;
  bool closed_ = false;
  std::size_t streams_ = 0;
};

}  // namespace corvel::events
