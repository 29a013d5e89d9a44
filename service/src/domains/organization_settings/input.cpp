/*
 * Checks a JSON body that changes an organization's settings, applies it, and renders the settings
 * back. check_members screens the body first, refusing members that are no setting and settings
 * outside the caller's keys. read_changes then reads only the members named in fields, in that
 * order, into a settings_record, so an unknown member goes unrefused unless check_members has run.
 * Each reader runs under in_own_words, which turns the body reader's generic 422 into the field's
 * own sentence from refusal. read_hours reads business hours as a whole week, and time zones are
 * checked for shape, then against the system's zone files.
 */
#include "domains/organization_settings/input.hpp"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include "http/problem.hpp"
#include "util/text.hpp"

namespace corvel::organization_settings {

using nlohmann::json;

namespace {

// Permission keys tested with caller.can in check_members: the first ten entries of fields need
// this one, the other eleven need workflows.
constexpr std::string_view general = "settings.manage_general";
constexpr std::string_view workflows = "settings.manage_workflows";

// Shared by the refusal table and read_hours, so every structural fault in the week (a day
// missing, repeated or unreadable) gets the same sentence.
const std::string hours_list = "Business hours must list each day from Monday to Sunday once.";

// The sentence a wrong value (null included) of each field is refused with.
std::string refusal(std::string_view field) {
  // Built once, on the first call, then searched linearly over its 17 pairs. The four flag fields
  // (auto_assign, allow_ticket_creation_from_inbox, allow_broadcasts, require_notes_on_close) have
  // no entry and fall through to the generic sentence below, as does any other name.
  static const std::vector<std::pair<std::string_view, std::string>> sentences{
      {"organization_name", "Organization name is required."},
      {"support_email", "Enter a valid support email address."},
      {"support_phone", "Enter a valid support phone number, such as +254 700 000 000."},
      {"country", "Country must be at most 80 characters."},
      {"currency", "Currency must be a three-letter code such as KES."},
      {"timezone", "Choose a valid time zone such as Africa/Nairobi."},
      {"locale", "Locale must be a code such as en or en-KE."},
      {"date_format", "Choose a date format: DD/MM/YYYY, MM/DD/YYYY or YYYY-MM-DD."},
      {"time_format", "Choose a time format: 24h or 12h."},
      {"week_starts_on", "The week starts on monday or sunday."},
      {"business_hours", hours_list},
      {"customer_archive_behavior", "Archived customers are either hidden (hide) or shown (show)."},
      {"default_conversation_status", "New conversations start open or pending."},
      {"default_ticket_priority", "Choose a ticket priority: low, normal, high or urgent."},
      {"default_ticket_category", "Default ticket category is required."},
      {"sla_hours", "SLA warning window must be between 1 and 168 hours."},
      {"first_response_minutes", "First response target must be between 1 and 1440 minutes."},
  };
  for (const auto& [name, sentence] : sentences)
    if (name == field) return sentence;
  // For example, refusal("auto_assign") gives "auto_assign must be true or false."
  return std::string(field) + " must be true or false.";  // the flags
}

// Always throws, so a caller may end a branch with it that must not fall through, as in_own_words
// does inside its catch.
[[noreturn]] void refuse(std::string_view field, std::string sentence) {
  throw http::refused_field(std::string(field), std::move(sentence));
}

// Runs a reader of the body; any refusal of the value is told with the field's own sentence.
template <class Read>
auto in_own_words(std::string_view field, const std::string& sentence, Read&& read) {
  try {
    return read();
  } catch (const http::api_error& e) {
    // Only a 422 is reworded; an error with any other status passes up unchanged.
    if (e.get().status != 422) throw;
    // refuse throws, so control never leaves the catch normally and no return is needed after it;
    // the function's return type is deduced from the reader's.
    refuse(field, sentence);
  }
}

// Trimmed text of a field that may be blank ("" clears it).
std::string text_of(const http::body& body, std::string_view field) {
  // An absent value becomes "", which each caller then judges: organization_name and
  // default_ticket_category refuse it, while support_email and support_phone store it as a
  // clearing.
  return in_own_words(field, refusal(field),
                      [&] { return body.optional_text(field).value_or(""); });
}

std::string capitalised(std::string_view day) {
  std::string out(day);
  // Shifts the first letter from lower to upper case by its ASCII offset. It is only fed the
  // lower-case day names read_hours has accepted, so "monday" becomes "Monday".
  if (!out.empty()) out[0] = static_cast<char>(out[0] - 'a' + 'A');
  return out;
}

bool is_clock_time(std::string_view t) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (t.size() != 5 || t[2] != ':' || !digit(t[0]) || !digit(t[1]) || !digit(t[3]) || !digit(t[4]))
    return false;
  // Hours 00 to 23 and a first minute digit 0 to 5: "23:59" passes, while "24:00" and "09:60"
  // fail. The digit checks above ensure the arithmetic works on real digits.
  return (t[0] - '0') * 10 + (t[1] - '0') < 24 && t[3] < '6';
}

// An optional "+", then digits with spaces, dashes and brackets between: 7 to 15 digits.
bool is_phone(std::string_view p) {
  // Counts digits as it goes, and a "+" anywhere but the first character returns false at once.
  // "+254 700 000 000" has 12 digits and passes; "700 000" has 6 and fails.
  std::size_t digits = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const char c = p[i];
    if (c >= '0' && c <= '9')
      ++digits;
    else if (c == '+' && i == 0)
      continue;
    else if (c != ' ' && c != '-' && c != '(' && c != ')')
      return false;
  }
  return digits >= 7 && digits <= 15;
}

bool is_locale(std::string_view l) {
  auto lower = [](char c) { return c >= 'a' && c <= 'z'; };
  auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
  const auto dash = l.find('-');
  // substr(0, npos) takes the whole string when there is no dash. "en-KE" splits into "en" and
  // "KE" and passes, and "en" alone passes at the npos check. "en-" leaves an empty region and
  // fails, and "EN" fails as a lower-case language.
  const auto language = l.substr(0, dash);
  if (language.size() < 2 || language.size() > 3 ||
      !std::all_of(language.begin(), language.end(), lower))
    return false;
  if (dash == std::string_view::npos) return true;
  const auto region = l.substr(dash + 1);
  return region.size() == 2 && upper(region[0]) && upper(region[1]);
}

// Reads the whole week or nothing: each listed object must name a day once and give enabled. Every
// object, even a closed day's, needs two valid times, because a missing time becomes "" and fails
// is_clock_time. The result is in week's order whatever order the body lists the days in.
std::array<business_day, 7> read_hours(const http::body& body) {
  const auto items =
      in_own_words("business_hours", hours_list, [&] { return body.objects("business_hours"); });
  std::array<std::optional<business_day>, 7> given;
  for (const auto& item : items) {
    const auto day = in_own_words("business_hours", hours_list, [&] {
      return item.choice(
          "day", {"monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday"});
    });
    // The day's slot: its position in week, used to index both given and the result.
    const auto at =
        static_cast<std::size_t>(std::find(week.begin(), week.end(), day) - week.begin());
    // A slot already filled means the day came twice. enabled must be present, not merely
    // defaulted by the flag read below.
    if (given[at] || !item.given("enabled")) refuse("business_hours", hours_list);
    business_day d{
        day,
        in_own_words("business_hours", hours_list, [&] { return item.flag("enabled", false); }), "",
        ""};
    // Built before the times are read, so an unreadable time and a malformed one get the same
    // sentence, naming the day.
    const auto bad_time =
        capitalised(day) + " has an opening or closing time that is not a time such as 09:00.";
    d.open_time = in_own_words("business_hours", bad_time,
                               [&] { return item.optional_text("open_time").value_or(""); });
    d.close_time = in_own_words("business_hours", bad_time,
                                [&] { return item.optional_text("close_time").value_or(""); });
    if (!is_clock_time(d.open_time) || !is_clock_time(d.close_time))
      refuse("business_hours", bad_time);
    given[at] = d;
  }
  // Any of the seven days left unlisted refuses the whole week with hours_list.
  std::array<business_day, 7> days;
  for (std::size_t i = 0; i < week.size(); ++i) {
    if (!given[i]) refuse("business_hours", hours_list);
    days[i] = *given[i];
  }
  // "HH:MM" text compares as the time does.
  for (const auto& d : days)
    if (d.enabled && d.open_time >= d.close_time)
      refuse("business_hours", capitalised(d.day) + " closes before it opens.");
  // Reached only after every day has passed the checks above, so a week of valid but all-closed
  // days gets this sentence and not an earlier one.
  if (std::none_of(days.begin(), days.end(), [](const business_day& d) { return d.enabled; }))
    refuse("business_hours", "Enable at least one open day before saving business hours.");
  return days;
}

// Emits, per day and in week's order, the same four keys that stored_hours in the repository
// writes.
json hours_json(const std::array<business_day, 7>& days) {
  auto list = json::array();
  for (const auto& d : days)
    list.push_back({{"day", d.day},
                    {"enabled", d.enabled},
                    {"open_time", d.open_time},
                    {"close_time", d.close_time}});
  return list;
}

}  // namespace

// The order matters twice. check_members reports the first forbidden field in this order, and
// read_changes reads fields in the same order, so the earliest bad field here is the one refused.
// There are ten general fields, then eleven workflows ones.
const std::array<field_rule, 21> fields{{
    {"organization_name", general},
    {"support_email", general},
    {"support_phone", general},
    {"country", general},
    {"currency", general},
    {"timezone", general},
    {"locale", general},
    {"date_format", general},
    {"time_format", general},
    {"week_starts_on", general},
    {"business_hours", workflows},
    {"customer_archive_behavior", workflows},
    {"auto_assign", workflows},
    {"default_conversation_status", workflows},
    {"allow_ticket_creation_from_inbox", workflows},
    {"allow_broadcasts", workflows},
    {"default_ticket_priority", workflows},
    {"default_ticket_category", workflows},
    {"sla_hours", workflows},
    {"first_response_minutes", workflows},
    {"require_notes_on_close", workflows},
}};

// Two passes: every unknown member is refused (422) before any permission is checked, so a body
// with both faults gets the 422. expected_version is let through here without being a setting, and
// rule_of is a linear search over fields.
void check_members(const http::body& body, const auth::caller& caller) {
  auto rule_of = [](std::string_view name) {
    return std::find_if(fields.begin(), fields.end(),
                        [&](const field_rule& f) { return f.name == name; });
  };
  for (const auto& member : body.fields())
    if (member != "expected_version" && rule_of(member) == fields.end())
      refuse(member, member + " is not a setting that can be changed.");
  // The first field, in fields' order, that the body holds and the caller's keys do not cover ends
  // the check with a 403 naming it.
  for (const auto& f : fields)
    if (body.has(f.name) && !caller.can(f.key))
      throw http::api_error(
          http::problem{403,
                        "You do not have permission to change " + std::string(f.name) + ".",
                        {},
                        std::string(f.name)});
}

void read_changes(const http::body& body, settings_record& s) {
  // Runs before any field is read, so a member that is present but that body.given does not count
  // as given is refused while s is still untouched.
  for (const auto& f : fields)
    if (body.has(f.name) && !body.given(f.name)) refuse(f.name, refusal(f.name));

  // The three lambdas leave the target alone when the field is not given, so an absent member
  // keeps the stored value.
  auto choice = [&](std::string_view field, std::initializer_list<std::string_view> allowed,
                    std::string& into) {
    if (body.given(field))
      into = in_own_words(field, refusal(field), [&] { return body.choice(field, allowed); });
  };
  auto flag = [&](std::string_view field, bool& into) {
    if (body.given(field))
      into = in_own_words(field, refusal(field), [&] { return body.flag(field, false); });
  };
  auto number = [&](std::string_view field, std::int64_t low, std::int64_t high,
                    std::int64_t& into) {
    if (body.given(field))
      into = in_own_words(field, refusal(field), [&] { return body.number(field, low, high); });
  };

  if (body.given("organization_name")) {
    const auto name = text_of(body, "organization_name");
    if (name.empty()) refuse("organization_name", refusal("organization_name"));
    if (text::length(name) > 120)
      refuse("organization_name", "Organization name must be at most 120 characters.");
    s.organization_name = name;
  }
  if (body.given("support_email")) {
    const auto email = text_of(body, "support_email");
    // An empty email is stored as a clearing. A non-empty one longer than 254 bytes, or one
    // failing text::is_email, is refused.
    if (!email.empty() && (email.size() > 254 || !text::is_email(email)))
      refuse("support_email", refusal("support_email"));
    s.support_email = email;
  }
  if (body.given("support_phone")) {
    const auto phone = text_of(body, "support_phone");
    if (!phone.empty() && !is_phone(phone)) refuse("support_phone", refusal("support_phone"));
    s.support_phone = phone;
  }
  if (body.given("country")) {
    const auto country = text_of(body, "country");
    if (text::length(country) > 80) refuse("country", refusal("country"));
    s.country = country;
  }
  if (body.given("currency")) {
    auto currency = text_of(body, "currency");
    // Upper-cases ASCII by subtracting 32, so "kes" is stored as "KES". Any byte that is not a
    // letter stays as it is and fails the check below.
    std::transform(currency.begin(), currency.end(), currency.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
    if (currency.size() != 3 ||
        !std::all_of(currency.begin(), currency.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
      refuse("currency", refusal("currency"));
    s.currency = currency;
  }
  if (body.given("timezone")) {
    const auto zone = text_of(body, "timezone");
    if (!is_time_zone(zone)) refuse("timezone", refusal("timezone"));
    s.timezone = zone;
  }
  if (body.given("locale")) {
    const auto locale = text_of(body, "locale");
    if (!is_locale(locale)) refuse("locale", refusal("locale"));
    s.locale = locale;
  }
  choice("date_format", {"DD/MM/YYYY", "MM/DD/YYYY", "YYYY-MM-DD"}, s.date_format);
  choice("time_format", {"24h", "12h"}, s.time_format);
  choice("week_starts_on", {"monday", "sunday"}, s.week_starts_on);
  // The whole week is replaced; a body cannot change one day alone.
  if (body.given("business_hours")) s.business_hours = read_hours(body);
  choice("customer_archive_behavior", {"hide", "show"}, s.customer_archive_behavior);
  flag("auto_assign", s.auto_assign);
  choice("default_conversation_status", {"open", "pending"}, s.default_conversation_status);
  flag("allow_ticket_creation_from_inbox", s.allow_ticket_creation_from_inbox);
  flag("allow_broadcasts", s.allow_broadcasts);
  choice("default_ticket_priority", {"low", "normal", "high", "urgent"}, s.default_ticket_priority);
  if (body.given("default_ticket_category")) {
    const auto category = text_of(body, "default_ticket_category");
    if (category.empty()) refuse("default_ticket_category", refusal("default_ticket_category"));
    if (text::length(category) > 60)
      refuse("default_ticket_category", "Default ticket category must be at most 60 characters.");
    s.default_ticket_category = category;
  }
  // The bounds go to body.number, and a value it refuses with 422 gets the range sentence from
  // refusal.
  number("sla_hours", 1, 168, s.sla_hours);
  number("first_response_minutes", 1, 1440, s.first_response_minutes);
  flag("require_notes_on_close", s.require_notes_on_close);
}

// Checked in two stages: the shape first, then, where the zone directory exists, a file of that
// name. "Africa/Nairobi" passes the shape. "Africa//Nairobi" and "Africa/" fail on an empty
// segment, while "/UTC" and "africa/Nairobi" fail on the first character.
bool is_time_zone(std::string_view name) {
  // Area/Location names (Africa/Nairobi, America/Argentina/Buenos_Aires, Etc/GMT+3) or a bare
  // name such as UTC: letters, digits, "_", "+", "-" between slashes, starting with a capital.
  // Nothing else gets near the file system below: no dots, no leading slash.
  if (name.empty() || name.size() > 64 || name.front() < 'A' || name.front() > 'Z') return false;
  // True while the current segment is still empty; a slash seen then, or the name ending then, is
  // refused.
  bool segment_start = true;
  for (const char c : name) {
    // "+" and "-" are allowed so names such as Etc/GMT+3 pass.
    const bool word = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '_' || c == '+' || c == '-';
    if (c == '/') {
      if (segment_start) return false;
      segment_start = true;
    } else if (!word) {
      return false;
    } else {
      segment_start = false;
    }
  }
  if (segment_start) return false;
  // The system's zone database knows which names exist; without one the shape has to do.
  static const std::filesystem::path zoneinfo = "/usr/share/zoneinfo";
  // The error_code overloads do not throw; on an error is_directory returns false, so an
  // unreadable directory counts as no zone database.
  std::error_code ec;
  if (!std::filesystem::is_directory(zoneinfo, ec)) return true;
  // An area directory such as Africa is not a regular file, so a bare area name fails here.
  return std::filesystem::is_regular_file(zoneinfo / std::string(name), ec);
}

// Adds workspace_name, version and updated_at, which are not in fields, so no change body can set
// them. organization_id is not sent.
json to_json(const settings_record& s) {
  return {{"organization_name", s.organization_name},
          {"workspace_name", s.workspace_name},
          {"support_email", s.support_email},
          {"support_phone", s.support_phone},
          {"country", s.country},
          {"currency", s.currency},
          {"timezone", s.timezone},
          {"locale", s.locale},
          {"date_format", s.date_format},
          {"time_format", s.time_format},
          {"week_starts_on", s.week_starts_on},
          {"business_hours", hours_json(s.business_hours)},
          {"customer_archive_behavior", s.customer_archive_behavior},
          {"auto_assign", s.auto_assign},
          {"default_conversation_status", s.default_conversation_status},
          {"allow_ticket_creation_from_inbox", s.allow_ticket_creation_from_inbox},
          {"allow_broadcasts", s.allow_broadcasts},
          {"default_ticket_priority", s.default_ticket_priority},
          {"default_ticket_category", s.default_ticket_category},
          {"sla_hours", s.sla_hours},
          {"first_response_minutes", s.first_response_minutes},
          {"require_notes_on_close", s.require_notes_on_close},
          {"version", s.version},
          {"updated_at", s.updated_at}};
}

}  // namespace corvel::organization_settings
