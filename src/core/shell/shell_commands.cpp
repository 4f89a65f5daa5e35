/*
 * Carries out the window's own commands on the Context: start-up, switching inner pages, loading
 * the member-centre page into the login viewer, setting the stop flag, and the login button's two
 * states. confirm_login and check_login both probe the login viewer's session and set the button
 * from the answer. They differ in how they treat a failed probe: confirm_login counts it as logged
 * out, while check_login leaves the button as it is.
 */
#include "shell/shell_commands.h"

#include "ports/controls.h"
#include "templates/template_store.h"
#include "web/web.h"

namespace pagloom {

// The host is expected without a trailing slash, so the joined address has no doubled slash.
Text member_centre_address(std::string_view host) { return text_concat(host, "/membersvc/index.htm"); }

void start_up(Context& ctx) {
  scan_templates(ctx);
  ctx.controls.set_combo_index(kSortOrderBox, 0);
  show_instructions_page(ctx);
  ctx.state.stop_requested = 0;
}

void show_instructions_page(Context& ctx) {
  ctx.controls.set_page(kInnerPages, kInstructionsPage);
  ctx.controls.navigate(kHelpViewer, ctx.endpoints.help_page);
}

void show_log_page(Context& ctx) { ctx.controls.set_page(kInnerPages, kLogPage); }

void open_login_page(Context& ctx) {
  ctx.controls.set_page(kInnerPages, kLoginPage);
  // The login page is loaded from the member-centre host, while the tab refresh below loads from
  // the service host.
  ctx.controls.navigate(kLoginViewer, member_centre_address(ctx.endpoints.member_centre_host));
}

void refresh_member_centre(Context& ctx) {
  // A job may be showing a verification or login page there for the user
  // to answer, and the tabs stay usable during a job.
  if (ctx.state.job) return;
  // Only a switch to the second top tab reloads the page; other tab changes leave the viewer
  // alone.
  if (ctx.controls.page(kTopTabs) == 1) {
    ctx.controls.navigate(kLoginViewer, member_centre_address(ctx.endpoints.service_host));
  }
}

void request_stop(Context& ctx) { ctx.state.stop_requested = 1; }

void mark_logged_in(Context& ctx) {
  ctx.controls.set_text(kLoginButton, "登陆成功");
  ctx.controls.set_enabled(kLoginButton, false);
}

void mark_logged_out(Context& ctx) {
  ctx.controls.set_text(kLoginButton, "登陆阿里妈妈");
  ctx.controls.set_enabled(kLoginButton, true);
}

bool confirm_login(Context& ctx) {
  // Any false from probe_login, a failed probe included, puts the button back to its login
  // caption.
  if (!probe_login(ctx, kLoginViewer)) {
    mark_logged_out(ctx);
    return false;
  }
  mark_logged_in(ctx);
  return true;
}

LoginProbe check_login(Context& ctx) {
  LoginProbe probe = probe_login_state(ctx, kLoginViewer);
  if (probe.state == LoginState::LoggedIn) mark_logged_in(ctx);
  // A failed probe matches neither state, so the button keeps its current caption.
  if (probe.state == LoginState::LoggedOut) mark_logged_out(ctx);
  return probe;
}

void open_hyperlink(Context& ctx, Hyperlink control) {
  const Endpoints& e = ctx.endpoints;
  // Any other Hyperlink value opens nothing.
  if (control == kDownloadLink) {
    ctx.dialogs.open_external(e.download_page);
  } else if (control == kTutorialLink) {
    ctx.dialogs.open_external(e.tutorial_page);
  } else if (control == kLinkRulesLink) {
    ctx.dialogs.open_external(e.link_rules_page);
  }
}

}  // namespace pagloom
