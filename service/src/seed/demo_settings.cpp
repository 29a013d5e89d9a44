// The demo shop's settings: a Nairobi business open on weekdays and Saturday mornings, with a
// support address customers can write to.
#include "domains/organization_settings/repository.hpp"
#include "seed/demo.hpp"

namespace corvel::seed {

void seed_settings(demo_context& ctx) {
  auto s = organization_settings::find(ctx.db, ctx.organization_id);
  if (!s) return;
  s->support_email = "support@savannahome.co.ke";
  s->support_phone = "+254 711 204 880";
  s->country = "Kenya";
  s->currency = "KES";
  s->timezone = "Africa/Nairobi";
  s->locale = "en-KE";
  for (auto& day : s->business_hours) {
    const std::string_view name = day.day;
    day.enabled = name != "sunday";
    day.open_time = name == "saturday" || name == "sunday" ? "09:00" : "08:00";
    day.close_time = name == "saturday" || name == "sunday" ? "14:00" : "18:00";
  }
  s->default_ticket_category = "general";
  s->sla_hours = 24;
  s->first_response_minutes = 30;
  s->updated_at = ctx.days_ago(40);
  organization_settings::save(ctx.db, *s);
}

}  // namespace corvel::seed
