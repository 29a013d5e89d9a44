// The team's follow-ups: a few dozen tasks due yesterday, today, over the coming week, later,
// or whenever, in every status. Due times fall in the shop's working hours in Nairobi, counted
// from the day the seed ran, so "Due today" holds tasks whenever the demo is opened fresh.
#include <cmath>
#include <optional>
#include <vector>

#include "domains/tasks/repository.hpp"
#include "seed/demo.hpp"
#include "util/clock.hpp"

namespace corvel::seed {
namespace {

// One row of the task table. When due_day is set, the due time is Nairobi midnight of the seed day
// plus due_day whole days plus due_hour hours. When due_day is empty, due_hour is never read.
// created_days may be fractional and is rounded to the nearest second.
struct demo_task {
  const char* title;
  const char* description;  // nullptr: none
  const char* status;
  const char* priority;
  std::optional<int> due_day;  // days from today in Nairobi (-1 yesterday); none: no due time
  int due_hour;                // local hour of the day it is due
  double created_days;         // before the seed ran
  const char* creator;         // e-mail
};

// These creator keys are looked up in ctx.user_ids with at(), so each one has to match the e-mail
// of a user seeded earlier.
const char* const wanjiru = "wanjiru@savannahome.co.ke";
const char* const achieng = "achieng@savannahome.co.ke";
const char* const kiprono = "kiprono@savannahome.co.ke";
const char* const amina = "amina@savannahome.co.ke";
const char* const baraka = "baraka@savannahome.co.ke";
const char* const wairimu = "wairimu@savannahome.co.ke";

// Nairobi keeps UTC+3 all year.
constexpr std::int64_t nairobi_offset = 3 * 3600;

// clang-format off
std::vector<demo_task> demo_tasks() {
  // A fresh vector is built on each call. Rows are inserted in this order, each with a new id.
  return {
      {"Call Mary Wambui about the new Kikoi colours", "She asked to hear when Sunset and Ocean land.", "open", "normal", -1, 11, 6.0, kiprono},
      {"Chase the courier about the cracked mirror claim", "Ref G4S-55812; they promised an answer in 48 hours.", "in_progress", "high", -1, 15, 3.0, wairimu},
      {"Send Acacia Interiors the revised quotation", "5% off Q-2291, delivery to Karen included.", "completed", "high", -1, 10, 4.0, achieng},
      {"Reconcile yesterday's Paybill statement", nullptr, "open", "urgent", -1, 17, 1.5, amina},
      {"Post the weekend offer on the WhatsApp status", nullptr, "cancelled", "low", -1, 9, 5.0, wanjiru},
      {"Restock the Westlands showroom cushions", "Mustard and teal Maasai-print covers.", "blocked", "normal", -2, 12, 8.0, achieng},
      {"Follow up on the duplicate M-Pesa refund", nullptr, "completed", "high", -3, 14, 9.0, amina},
      {"Book the big van for Brian Otieno's sofa", "Saturday 9am, Kilimani; two people needed.", "open", "high", 0, 16, 1.2, amina},
      {"Confirm the replacement mirror leaves Thursday", nullptr, "in_progress", "urgent", 0, 10, 1.5, wairimu},
      {"Reply to Halima about Mombasa delivery days", "Tuesday and Friday trucks; KES 1,500 to Nyali.", "open", "normal", 0, 12, 0.15, kiprono},
      {"Send the pickup_ready template to James Mwangi", nullptr, "completed", "normal", 0, 9, 1.0, kiprono},
      {"Count the sisal rugs in the Industrial Area store", "The catalogue shows stock the shop does not have.", "open", "normal", 0, 15, 2.0, achieng},
      {"Prepare the hotel bedding quote for Serene Stays", "Four queen sets, hotel-grade cotton.", "open", "high", 0, 17, 0.05, amina},
      {"Call the Thika customer about the delivery fee", nullptr, "open", "urgent", 0, 11, 0.6, baraka},
      {"Print delivery notes for tomorrow's Nairobi run", nullptr, "blocked", "low", 0, 18, 0.4, baraka},
      {"Team stand-up: this week's overdue tickets", nullptr, "completed", "normal", 0, 8, 3.0, achieng},
      {"Take photos of the new linen swatches", "For the catalogue and the WhatsApp status.", "open", "low", 1, 11, 2.0, wairimu},
      {"Visit Acacia Interiors' Karen site", "Measure the dining area before the chairs go out.", "open", "normal", 1, 14, 3.0, achieng},
      {"Chase the eTIMS invoice for order SH-1079", nullptr, "in_progress", "normal", 2, 10, 2.0, kiprono},
      {"Call back about the instalment plan", "Deposit KES 20,000 paid; balance in two parts?", "open", "normal", 2, 16, 3.0, amina},
      {"Collect the broken mirror from Wanjiku", nullptr, "open", "normal", 3, 10, 1.6, baraka},
      {"Check the foam supplier's warranty terms", nullptr, "open", "low", 3, 15, 4.0, achieng},
      {"Send the monthly catalogue PDF to subscribers", nullptr, "open", "normal", 4, 9, 6.0, wanjiru},
      {"Gift-wrap the vase set for Saturday's wedding", "Card reads: Hongera! From the Otieno family.", "open", "low", 5, 12, 3.5, wairimu},
      {"Review this week's WhatsApp response times", nullptr, "open", "normal", 6, 16, 5.0, wanjiru},
      {"Confirm the Mombasa truck for Friday", nullptr, "open", "high", 7, 9, 2.0, baraka},
      {"Quarterly stock take at Industrial Area", "Whole team, Saturday morning.", "open", "normal", 12, 8, 10.0, achieng},
      {"Renew the showroom's county business permit", nullptr, "open", "high", 20, 10, 15.0, wanjiru},
      {"Plan the mid-year sale broadcast", "Segments: VIP, repeat buyers, Airbnb hosts.", "open", "normal", 30, 10, 7.0, wanjiru},
      {"Order teak samples from the Lamu workshop", nullptr, "blocked", "low", 18, 12, 12.0, achieng},
      {"Write care instructions for the teak range", nullptr, "open", "low", std::nullopt, 0, 20.0, wairimu},
      {"Find a second courier for Western Kenya", "Kisumu and Eldoret deliveries take too long.", "in_progress", "normal", std::nullopt, 0, 14.0, achieng},
      {"Tidy the customer tags", "Merge 'Nbi' into 'Nairobi'.", "open", "low", std::nullopt, 0, 9.0, kiprono},
      {"Set up a second Paybill account number for wholesale", nullptr, "cancelled", "normal", std::nullopt, 0, 30.0, wanjiru},
      {"Thank the chama members who referred friends", nullptr, "completed", "low", std::nullopt, 0, 12.0, amina},
      {"Train Wairimu on the returns process", nullptr, "completed", "normal", std::nullopt, 0, 25.0, achieng},
  };
}
// clang-format on

std::string ms_at(std::int64_t seconds) { return iso_time_ms(seconds * 1000); }

}  // namespace

// Each row becomes one task row for the demo organization. The result depends on ctx.now, so
// running the seed at another time shifts every due, created and completed time with it.
void seed_tasks(demo_context& ctx) {
  // Midnight that starts today in Nairobi, in UTC seconds.
  const auto local = ctx.now + nairobi_offset;
  // A floor modulo, which stays correct even if local were negative, because C++ % truncates
  // toward zero. Example: now = 1,000,000 gives local = 1,010,800 and local % 86400 = 60,400. Then
  // today = 1,010,800 − 60,400 − 10,800 = 939,600, which is 21:00 UTC the day before, that is,
  // 00:00 in Nairobi.
  const auto today = local - ((local % 86400) + 86400) % 86400 - nairobi_offset;
  for (const auto& d : demo_tasks()) {
    tasks::task t;
    t.id = ctx.new_id();
    t.organization_id = ctx.organization_id;
    t.title = d.title;
    if (d.description != nullptr) t.description = d.description;
    t.status = d.status;
    t.priority = d.priority;
    // Because today is the UTC instant of Nairobi midnight, adding whole hours gives the local
    // hour. Example: due_day −1 with due_hour 11 gives today − 86,400 + 39,600, which is 11:00
    // yesterday in Nairobi.
    if (d.due_day) t.due_at = ms_at(today + *d.due_day * 86400 + d.due_hour * 3600);
    t.created_by_user_id = ctx.user_ids.at(d.creator);
    // Fractional days are turned into whole seconds. Example: 0.15 days is 12,960 s before now,
    // and 1.5 days is 129,600 s.
    const auto created = ctx.now - static_cast<std::int64_t>(std::llround(d.created_days * 86400));
    t.created_at = ms_at(created);
    // A task that is not completed keeps updated_at equal to its creation time.
    t.updated_at = t.created_at;
    // A completed task is given a completion time one hour before it was due, but never later than
    // now. A completed task with no due time gets the midpoint between creation and now.
    if (t.status == "completed") {
      // Done a little before it was due, or half-way to now without a due time.
      const auto done =
          d.due_day ? std::min(ctx.now, today + *d.due_day * 86400 + d.due_hour * 3600 - 3600)
                    : (created + ctx.now) / 2;
      // The max keeps completion from landing before creation, for example when the due time minus
      // an hour falls earlier than created_days reaches back. Both timestamps are filled from the
      // same string, so they are equal.
      t.completed_at = t.updated_at = ms_at(std::max(done, created));
    }
    // Rows go in with assigned_membership_id unset, so seed_team_details can later fill it from
    // the creator.
    tasks::insert(ctx.db, t);
  }
}

}  // namespace corvel::seed
