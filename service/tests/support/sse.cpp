/*
 * A server-sent-events client for tests. The constructor connects over loopback, sends a
 * hand-written GET, reads up to the blank line ending the head, takes the status and chunked flag,
 * and rejects any compressed answer. fill polls the socket and appends bytes to raw_ until a
 * deadline. decode moves complete chunks of a 200 chunked answer from raw_ into body_. block cuts
 * body_ at blank lines; wait_open, next and ends all read through it, so they share one position
 * in the stream and each block is consumed once.
 */
#include "support/sse.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <stdexcept>

namespace corvel::testing {

using steady = std::chrono::steady_clock;

sse_client::sse_client(int port, const std::string& token,
                       const std::optional<std::string>& last_event_id) {
  fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd_ < 0) throw std::runtime_error("socket failed");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    throw std::runtime_error("connect failed");
  std::string request =
      "GET /api/v1/events HTTP/1.1\r\nHost: 127.0.0.1\r\n"
      "Accept: text/event-stream\r\nAccept-Encoding: gzip, deflate, br\r\n";
  if (!token.empty()) request += "Authorization: Bearer " + token + "\r\n";
  if (last_event_id) request += "Last-Event-ID: " + *last_event_id + "\r\n";
  request += "\r\n";
  if (::send(fd_, request.data(), request.size(), MSG_NOSIGNAL) !=
      static_cast<ssize_t>(request.size()))
    throw std::runtime_error("send failed");
  const auto deadline = steady::now() + std::chrono::seconds(10);
  while (raw_.find("\r\n\r\n") == std::string::npos)
    if (!fill(deadline)) throw std::runtime_error("no answer head");
  const auto end = raw_.find("\r\n\r\n");
  const auto head = raw_.substr(0, end);
  // Any body bytes that arrived with the head stay in raw_.
  raw_.erase(0, end + 4);
  // Takes the three characters after the first space: "HTTP/1.1 200 OK" gives 200.
  status_ = std::stoi(head.substr(head.find(' ') + 1, 3));
  std::string lower;
  // Lowercased so header names match whatever case the service uses.
  for (char c : head)
    lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  chunked_ = lower.find("transfer-encoding: chunked") != std::string::npos;
  if (lower.find("content-encoding:") != std::string::npos)
    throw std::runtime_error("the stream must not be compressed");
  decode();
}

sse_client::~sse_client() {
  if (fd_ >= 0) ::close(fd_);
}

// decode does nothing unless the status is 200, so raw_ holds the answer undecoded. Reading stops
// at the first '}', at close, or after 10 s.
std::string sse_client::refusal() {
  const auto deadline = steady::now() + std::chrono::seconds(10);
  while (!ended_ && raw_.find('}') == std::string::npos && fill(deadline)) {
  }
  return raw_;
}

// Returns false if the stream has already ended, the deadline has passed, poll times out or fails,
// or recv reports close or error (which also sets ended_). Only a true result has grown raw_.
bool sse_client::fill(steady::time_point deadline) {
  if (ended_) return false;
  // The time left is truncated to milliseconds, so under 1 ms counts as none.
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - steady::now());
  if (left.count() <= 0) return false;
  pollfd p{fd_, POLLIN, 0};
  if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
  char buffer[8192];
  const auto n = ::recv(fd_, buffer, sizeof buffer, 0);
  if (n <= 0) {
    ended_ = true;  // the service closed the connection
    return false;
  }
  raw_.append(buffer, static_cast<std::size_t>(n));
  return true;
}

// Each chunk is a hex size line, CRLF, the data and CRLF. For "5\r\nhello\r\n": line_end is 1,
// size is 5, 1+2+5+2 = 10 bytes are needed, "hello" is appended and 10 bytes are erased. A partial
// chunk waits in raw_ for the next fill.
void sse_client::decode() {
  if (!chunked_ || status_ != 200) return;
  while (true) {
    const auto line_end = raw_.find("\r\n");
    if (line_end == std::string::npos) return;
    const auto size = std::stoul(raw_.substr(0, line_end), nullptr, 16);
    if (size == 0) {
      ended_ = true;  // the last chunk: the service ended the stream
      raw_.clear();
      return;
    }
    if (raw_.size() < line_end + 2 + size + 2) return;
    body_.append(raw_, line_end + 2, size);
    raw_.erase(0, line_end + 2 + size + 2);
  }
}

std::optional<std::string> sse_client::block(steady::time_point deadline) {
  while (true) {
    // Blocks end at "\n\n", which is dropped; the block is returned without it.
    if (const auto end = body_.find("\n\n"); end != std::string::npos) {
      auto out = body_.substr(0, end);
      body_.erase(0, end + 2);
      return out;
    }
    if (ended_ || !fill(deadline)) return std::nullopt;
    decode();
  }
}

bool sse_client::wait_open(std::chrono::milliseconds limit) {
  const auto deadline = steady::now() + limit;
  // Blocks before the ": connected" comment, events included, are consumed and lost.
  while (auto b = block(deadline))
    if (b->rfind(": connected", 0) == 0) return true;
  return false;
}

std::optional<sse_event> sse_client::next(std::chrono::milliseconds limit) {
  const auto deadline = steady::now() + limit;
  while (auto b = block(deadline)) {
    sse_event e;
    bool any = false;
    std::size_t at = 0;
    // Using <= runs one more pass, so a last line with no trailing newline is still read; at then
    // passes the size and the loop stops.
    while (at <= b->size()) {
      auto end = b->find('\n', at);
      if (end == std::string::npos) end = b->size();
      const auto line = b->substr(at, end - at);
      at = end + 1;
      auto value = [&](const char* field) {
        const std::string prefix = std::string(field) + ": ";
        // Exactly one space must follow the colon; "data:x" is not matched. If a field repeats,
        // the last value wins.
        return line.rfind(prefix, 0) == 0 ? std::optional(line.substr(prefix.size()))
                                          : std::nullopt;
      };
      if (auto v = value("id")) e.id = *v, any = true;
      if (auto v = value("event")) e.name = *v, any = true;
      if (auto v = value("data")) e.data = *v, any = true;
    }
    // A block holding only comment lines sets no field and is skipped.
    if (any) return e;
  }
  return std::nullopt;
}

bool sse_client::ends(std::chrono::milliseconds limit) {
  const auto deadline = steady::now() + limit;
  // Drains blocks until none arrive. The result is true only if a close or a zero-size chunk set
  // ended_, and false if the limit passed with the stream still open.
  while (block(deadline)) {
  }
  return ended_;
}

}  // namespace corvel::testing
