/*
 * Holds the status graph as a fixed table of allowed moves, and turns status words into labels,
 * permission keys and refusal messages for the route handlers.
 */
#include "domains/tickets/workflow.hpp"

#include <array>
#include <utility>

namespace corvel::tickets {
namespace {

// One allowed transition. The views point at string literals, so the table owns no strings.
struct move {
  std::string_view from;
  std::string_view to;
};

// No entry leads to open or from a status to itself, so open is only a starting status and closed
// can only go to reopened.
constexpr std::array<move, 11> moves{{
    {"open", "in_progress"},
    {"open", "resolved"},
    {"reopened", "in_progress"},
    {"reopened", "resolved"},
    {"in_progress", "waiting_on_customer"},
    {"in_progress", "resolved"},
    {"waiting_on_customer", "in_progress"},
    {"waiting_on_customer", "resolved"},
    {"resolved", "closed"},
    {"resolved", "reopened"},
    {"closed", "reopened"},
}};

}  // namespace

std::string label_of(std::string_view word) {
  if (word == "waiting_on_customer") return "Waiting on customer";
  std::string out(word);
  for (auto& c : out)
    if (c == '_') c = ' ';
  // Subtracting 32 upper-cases an ASCII lowercase letter. For example, "in_progress" becomes "in
  // progress" and then "In progress".
  if (!out.empty() && out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 32);
  return out;
}

bool may_move(std::string_view from, std::string_view to) {
  for (const auto& m : moves)
    if (m.from == from && m.to == to) return true;
  return false;
}

// Every other target, such as in_progress or waiting_on_customer, needs only tickets.edit.
std::string key_for_target(std::string_view to) {
  if (to == "resolved") return "tickets.resolve";
  if (to == "closed") return "tickets.close";
  if (to == "reopened") return "tickets.reopen";
  return "tickets.edit";
}

std::string refused_move(std::string_view from, std::string_view to) {
  return "A ticket that is " + label_of(from) + " cannot be moved to " + label_of(to) + ".";
}

}  // namespace corvel::tickets
