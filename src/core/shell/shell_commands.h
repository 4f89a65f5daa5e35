// Start-up and the window's own commands: page navigation, the login page,
// the member-centre refresh, the stop request and the hyperlinks.
#pragma once

#include <string_view>

#include "ports/context.h"
#include "ports/controls.h"
#include "web/web.h"

namespace pagloom {

// Runs when the window is first shown (after the skin): lists the templates,
// selects sort order 0, shows the instructions page, clears stop_requested.
void start_up(Context& ctx);

void show_instructions_page(Context& ctx);  // 单选框1
void show_log_page(Context& ctx);           // 单选框4
void open_login_page(Context& ctx);         // 按钮2
void refresh_member_centre(Context& ctx);   // 选择夹1, current page changed
void request_stop(Context& ctx);            // 按钮5

// The login step of the commands that need the service: true when the login
// viewer's session is logged in (probe_login). 按钮2 follows the answer: on
// true it reads "登陆成功" and is disabled (mark_logged_in), on false it is
// the way back to the login page again (mark_logged_out).
[[nodiscard]] bool confirm_login(Context& ctx);

// The login step with the probe's whole answer: 按钮2 follows a logged-in or
// logged-out answer as confirm_login has it, and stays as it is when the
// probe failed (a failed probe says nothing about the session).
[[nodiscard]] LoginProbe check_login(Context& ctx);

// 按钮2 after a login probe: "登陆成功" and disabled, or its start-up caption
// "登陆阿里妈妈" and enabled, so that a lost session can be logged into again.
void mark_logged_in(Context& ctx);
void mark_logged_out(Context& ctx);

// Shows nothing itself: hides the status bar (Controls::hide_progress) when it
// goes, so that a job's progress goes with the job however it ends.
class ProgressShown {
 public:
  explicit ProgressShown(Context& ctx) : ctx_(ctx) {}
  ~ProgressShown() { ctx_.controls.hide_progress(); }
  ProgressShown(const ProgressShown&) = delete;
  ProgressShown& operator=(const ProgressShown&) = delete;

 private:
  Context& ctx_;
};

// 超级链接框1..3: opens the link's target in the system's browser.
void open_hyperlink(Context& ctx, Hyperlink control);

// The member-centre page on `host` ("scheme://host[:port]").
[[nodiscard]] Text member_centre_address(std::string_view host);

}  // namespace pagloom
