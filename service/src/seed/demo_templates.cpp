// The demo shop's message library: what a Nairobi home-goods shop says again and again over
// WhatsApp, in English and in Swahili.
#include <array>
#include <string>
#include <vector>

#include "domains/templates/input.hpp"
#include "domains/templates/repository.hpp"
#include "seed/demo.hpp"
#include "util/clock.hpp"

namespace corvel::seed {
namespace {

// One library row. Rows with an empty variables list use numbered placeholders in the body, such
// as {{1}}. Rows with names list the named placeholders that their body uses.
struct entry {
  const char* name;
  const char* category;
  const char* language;
  const char* status;
  bool archived;
  int updated_days_ago;
  std::vector<std::string> variables;
  const char* body;
};

// clang-format off
const std::array<entry, 12> library{{
    {"Order confirmation", "utility", "en", "approved_mock", false, 3, {},
     "Hello {{1}}, thank you for your order {{2}} with Savanna Home & Living. We will confirm the delivery day within 24 hours."},
    {"Uthibitisho wa oda", "utility", "sw", "approved_mock", false, 3, {},
     "Habari {{1}}, asante kwa oda yako {{2}} kutoka Savanna Home & Living. Tutathibitisha siku ya kukuletea ndani ya saa 24."},
    {"Delivery update", "utility", "en", "approved_mock", false, 5, {"customer_name", "order_number", "delivery_day"},
     "Hi {{customer_name}}, your order {{order_number}} is on its way and should reach you on {{delivery_day}}. Our rider will call before arriving."},
    {"Taarifa ya usafirishaji", "utility", "sw", "approved_mock", false, 5, {"customer_name", "order_number", "delivery_day"},
     "Habari {{customer_name}}, oda yako {{order_number}} iko njiani na itakufikia {{delivery_day}}. Msafirishaji wetu atakupigia kabla ya kufika."},
    {"Payment reminder", "utility", "en", "approved_mock", false, 8, {},
     "Hello {{1}}, a friendly reminder that KES {{2}} for order {{3}} is still due. You can pay by M-Pesa to Till 512884."},
    {"Kikumbusho cha malipo", "utility", "sw", "approved_mock", false, 8, {},
     "Habari {{1}}, tunakukumbusha kwamba KES {{2}} za oda {{3}} bado hazijalipwa. Unaweza kulipa kwa M-Pesa, Till 512884."},
    {"Welcome", "service", "en", "approved_mock", false, 21, {"customer_name"},
     "Karibu to Savanna Home & Living, {{customer_name}}! Send us a photo of what you are looking for and we will help you find it."},
    {"Karibu", "service", "sw", "approved_mock", false, 21, {"customer_name"},
     "Karibu Savanna Home & Living, {{customer_name}}! Tutumie picha ya unachotafuta nasi tutakusaidia kukipata."},
    {"Back in stock", "marketing", "en", "approved_mock", false, 12, {},
     "Good news, {{1}}: the {{2}} you asked about is back in stock. Reply YES and we will set one aside for you."},
    {"Bidhaa imerudi", "marketing", "sw", "draft", false, 2, {},
     "Habari njema, {{1}}: {{2}} uliyoulizia imerudi dukani. Jibu NDIYO tukuwekee moja."},
    {"Feedback request", "service", "en", "draft", false, 1, {"customer_name", "product_name"},
     "Hi {{customer_name}}, how are you finding your {{product_name}}? Reply with a score from 1 to 5; every answer helps us improve."},
    {"Easter rug offer", "marketing", "en", "approved_mock", true, 40, {},
     "Easter offer: 15% off every rug until Monday. Show this message at our Westlands showroom or reply to order."},
}};
// clang-format on

}  // namespace

// Each of the twelve library rows becomes one template row, in array order.
void seed_templates(demo_context& ctx) {
  // The index i matters: it sets each template's creation day.
  for (std::size_t i = 0; i < library.size(); ++i) {
    const auto& e = library[i];
    templates::message_template t;
    t.id = ctx.new_id();
    t.organization_id = ctx.organization_id;
    t.name = e.name;
    t.body = e.body;
    t.variables = e.variables;
    t.category = e.category;
    t.language = e.language;
    t.status = e.status;
    // An archived template keeps its approval status; only the archive flag marks it.
    t.is_archived = e.archived;
    // The same rules as any save: a demo template is one a person could have written.
    templates::check(t);
    // The version is set after the check, so the check sees the template without it. Archived rows
    // count as edited once and get version 2; the rest get 1.
    t.version = e.archived ? 2 : 1;
    // Creation days step forward one per row. Row 0 is made 90 days before the seed and row 11 is
    // made 79 days before. Both are earlier than every updated_days_ago in the table (at most 40),
    // so created_at always comes before updated_at.
    t.created_at = iso_time_ms((ctx.now - (90 - static_cast<std::int64_t>(i)) * 86400) * 1000);
    // The edit time is in whole days before the seed, converted to milliseconds as creation is.
    t.updated_at = iso_time_ms((ctx.now - std::int64_t{e.updated_days_ago} * 86400) * 1000);
    // Each insert uses a new id from ctx.new_id, so re-running the function adds another set of
    // rows rather than updating these.
    templates::insert(ctx.db, t);
  }
}

}  // namespace corvel::seed
