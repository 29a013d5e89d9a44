#pragma once
// The words a ticket may hold and the moves its status may make. The service enforces the
// moves whatever a client sends: a ticket only goes where this table allows.
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace corvel::tickets {

inline const std::initializer_list<std::string_view> statuses{
    "open", "in_progress", "waiting_on_customer", "resolved", "closed", "reopened"};
inline const std::initializer_list<std::string_view> priorities{"low", "normal", "high", "urgent"};
inline const std::initializer_list<std::string_view> categories{
    "general",          "order_issue", "payment_issue", "delivery_issue",
    "product_question", "complaint",   "technical",     "other"};
inline const std::initializer_list<std::string_view> sources{"manual", "inbox", "order"};

// How people read a status or a priority: "In progress", "Waiting on customer", "High".
std::string label_of(std::string_view word);

// Whether a ticket in `from` may move to `to`. Staying where it is is no move.
bool may_move(std::string_view from, std::string_view to);

// The permission key a move to this status needs.
std::string key_for_target(std::string_view to);

// "A ticket that is Closed cannot be moved to In progress."
std::string refused_move(std::string_view from, std::string_view to);

}  // namespace corvel::tickets
