#pragma once
// A client of GET /api/v1/events over a plain loopback socket, so a test reads the stream
// frame by frame as it arrives and waits on the bytes with a time limit, never a sleep.
#include <chrono>
#include <optional>
#include <string>

namespace corvel::testing {

struct sse_event {
  std::string id;
  std::string name;
  std::string data;
};

class sse_client {
 public:
  // Opens the stream and reads the answer's head; with a last id, as a reconnecting client.
  sse_client(int port, const std::string& token,
             const std::optional<std::string>& last_event_id = std::nullopt);
  ~sse_client();
  sse_client(const sse_client&) = delete;
  sse_client& operator=(const sse_client&) = delete;

  [[nodiscard]] int status() const { return status_; }
  // The answer's body when it is not a stream (a refusal).
  [[nodiscard]] std::string refusal();

  // Waits for the first comment, which the service sends once the stream is live.
  bool wait_open(std::chrono::milliseconds limit = std::chrono::seconds(10));
  // The next event (comments skipped); nullopt when the stream ended or the limit passed.
  std::optional<sse_event> next(std::chrono::milliseconds limit = std::chrono::seconds(10));
  // Whether the service ends the stream within the limit (events before the end are skipped).
  bool ends(std::chrono::milliseconds limit = std::chrono::seconds(10));

 private:
  // One block of lines up to a blank line; nullopt at the end or the deadline.
  std::optional<std::string> block(std::chrono::steady_clock::time_point deadline);
  bool fill(std::chrono::steady_clock::time_point deadline);
  void decode();

  int fd_ = -1;
  int status_ = 0;
  bool chunked_ = false;
  bool ended_ = false;
  std::string raw_;   // received, not yet decoded
  std::string body_;  // decoded stream text
};

}  // namespace corvel::testing
