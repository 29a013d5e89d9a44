#include "events/hub.hpp"

#include <algorithm>

namespace corvel::events {

bool reader::sees(const event& e) const {
  if (e.organization_id != organization_id) return false;
  if (!e.user_id.empty()) return e.user_id == user_id;
  return e.permission.empty() ||
         std::find(permissions.begin(), permissions.end(), e.permission) != permissions.end();
}

stream_slot::~stream_slot() {
  std::lock_guard lock(hub_.mutex_);
  --hub_.streams_;
}

hub::hub(const corvel::clock& clock, std::size_t capacity, std::int64_t keep_ms,
         std::size_t max_streams)
    : clock_(clock),
      capacity_(std::max<std::size_t>(capacity, 1)),
      keep_ms_(keep_ms),
      max_streams_(max_streams),
      // Ids go on from the start time, so an id from before a restart is older than every id
      // of this run and its reader gets a resync instead of silently missing what changed.
      next_id_(clock.now_ms() * 1000) {}

std::int64_t hub::publish(const std::string& organization_id, const std::string& name,
                          const nlohmann::json& data, const std::string& permission) {
  event e;
  e.organization_id = organization_id;
  e.permission = permission;
  e.name = name;
  e.data = data.dump();
  return add(std::move(e));
}

std::int64_t hub::publish_to_user(const std::string& organization_id, const std::string& user_id,
                                  const std::string& name, const nlohmann::json& data) {
  event e;
  e.organization_id = organization_id;
  e.user_id = user_id;
  e.name = name;
  e.data = data.dump();
  return add(std::move(e));
}

std::int64_t hub::add(event e) {
  std::int64_t id = 0;
  {
    std::lock_guard lock(mutex_);
    e.id = id = next_id_++;
    e.at_ms = clock_.now_ms();
    ring_.push_back(std::move(e));
    prune(ring_.back().at_ms);
  }
  changed_.notify_all();
  return id;
}

void hub::prune(std::int64_t now_ms) {
  while (ring_.size() > capacity_ || (!ring_.empty() && ring_.front().at_ms < now_ms - keep_ms_))
    ring_.pop_front();
}

hub::start hub::start_after(std::optional<std::int64_t> last_event_id) const {
  std::lock_guard lock(mutex_);
  const auto newest = next_id_ - 1;
  if (!last_event_id) return {newest, false};
  // Everything after the id is still here when the id is not older than the oldest kept
  // event's predecessor, and not from the future (another run of the service).
  const auto oldest = ring_.empty() ? next_id_ : ring_.front().id;
  if (*last_event_id >= oldest - 1 && *last_event_id <= newest) return {*last_event_id, false};
  return {newest, true};
}

hub::batch hub::wait(const reader& who, std::int64_t after, std::uint64_t seen_recheck,
                     std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  batch out;
  out.after = after;
  auto ready = [&] {
    if (closed_ || recheck_ != seen_recheck) return true;
    return next_id_ - 1 > out.after;
  };
  while (true) {
    if (!changed_.wait_until(lock, deadline, ready)) return out;  // nothing before the deadline
    out.closing = closed_;
    out.recheck = recheck_ != seen_recheck;
    if (out.closing) return out;
    const auto oldest = ring_.empty() ? next_id_ : ring_.front().id;
    if (out.after < oldest - 1) {
      // The reader fell behind further than the ring reaches.
      out.resync = true;
      out.after = next_id_ - 1;
      return out;
    }
    const auto first = static_cast<std::size_t>(out.after + 1 - oldest);
    for (auto i = first; i < ring_.size(); ++i)
      if (who.sees(ring_[i])) out.events.push_back(ring_[i]);
    out.after = next_id_ - 1;
    // Events of others only: keep waiting, unless there is something else to say.
    if (!out.events.empty() || out.recheck) return out;
  }
}

std::uint64_t hub::recheck_generation() const {
  std::lock_guard lock(mutex_);
  return recheck_;
}

void hub::recheck() {
  {
    std::lock_guard lock(mutex_);
    ++recheck_;
  }
  changed_.notify_all();
}

void hub::close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  changed_.notify_all();
}

bool hub::closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

std::unique_ptr<stream_slot> hub::open_stream() {
  std::lock_guard lock(mutex_);
  if (streams_ >= max_streams_) return nullptr;
  ++streams_;
  return std::make_unique<stream_slot>(*this);
}

std::size_t hub::open_streams() const {
  std::lock_guard lock(mutex_);
  return streams_;
}

std::int64_t hub::last_id() const {
  std::lock_guard lock(mutex_);
  return next_id_ - 1;
}

}  // namespace corvel::events
