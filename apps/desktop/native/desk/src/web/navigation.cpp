/*
 * Installs a decide-policy handler that lets through only navigations to the application's own
 * pages, and refuses, with a warning, every other navigation and every new-window request.
 */
#include "web/navigation.h"

#include "desk/log.h"
#include "web/web_host.h"

namespace desk::detail {

namespace {

gboolean decide(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  // Returning FALSE leaves response decisions to the other handlers or WebKit's default.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // Only the navigation type can pass, so a new-window request is refused even when it targets an
  // own page.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && WebHost::is_own_page(uri)) return FALSE;
  logger("desk")->warn("refused to open {} in the application's window", uri ? uri : "(no address)");
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

}  // namespace

void keep_on_own_pages(WebKitWebView* view) { g_signal_connect(view, "decide-policy", G_CALLBACK(decide), nullptr); }

}  // namespace desk::detail
