#pragma once
#include "http/router.hpp"

namespace corvel::whatsapp {

// /api/v1/whatsapp: connections, provider templates, consents and the provider's webhook.
void register_routes(http::router& r);

// The webhook's two routes (webhook.cpp).
void register_webhook(http::router& r);

}  // namespace corvel::whatsapp
