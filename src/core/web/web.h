// The program's whole access to the web: synchronous page and file fetches
// that share the embedded browser's cookies, and the login probe. Every
// request but the probe's waits at a verification page until the user has
// solved it (web/verification.h); when that wait ends without an answer the
// request gives what a failed one gives, and ctx.state.verification says why.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "ports/context.h"
#include "text/address.h"
#include "text/text.h"

namespace pagloom {

// The longest answers read: a page (fetch_text, fetch_following_redirects)
// and a download (download_bytes, which fetches the export workbooks). A
// longer answer is cut off unread, with a log line, and gives no body.
inline constexpr std::size_t kMaxPageBytes = std::size_t{16} << 20;
inline constexpr std::size_t kMaxDownloadBytes = std::size_t{32} << 20;

// The user agent of download_bytes.
inline constexpr std::string_view kDownloadUserAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";

// The response body up to its first zero byte, whatever the HTTP status; the
// empty text when the request fails or its transfer is broken off (a reset,
// a body short of its Content-Length, the deadline). "", "get" and "GET" are
// sent as "get", any other method unchanged. An address that is not an HTTP(S) address is
// read as a local file path (the empty text when the file is missing).
[[nodiscard]] Text fetch_text(Context& ctx, std::string_view address, std::string_view method,
                              std::string_view body = {});

// A GET of the response body, zero bytes included, never from or into a
// cache, without a proxy. Empty for an empty address or a scheme other than
// HTTP/HTTPS; the fragment is not sent; a transfer cut short (a reset, the
// deadline) gives the bytes that arrived before the cut; an answer over
// kMaxDownloadBytes gives nothing.
[[nodiscard]] Bytes download_bytes(Context& ctx, std::string_view address);

// A response as the commands judge it: its body, and why it is no answer to
// go by, if it is not.
struct WebAnswer {
  Bytes body;  // what arrived, whatever the status
  int status = 0;
  // Empty when the whole body of a normal answer arrived; otherwise why not,
  // in the log's words: "HTTP 500", a broken-off transfer, an empty body.
  Text failure;
  [[nodiscard]] bool failed() const { return !failure.empty(); }
};

// The request of fetch_text, judged: failed when no answer came, the
// transfer broke off, the status is an error (400 and above) or the body is
// empty. A local file path gives the file; failed when it cannot be read.
// A verification page is waited at as by fetch_text, and is no failure; a
// wait that ended without an answer fails with "安全验证未完成", and
// ctx.state.verification says how it ended.
[[nodiscard]] WebAnswer fetch_answer(Context& ctx, std::string_view address, std::string_view method);

// The request of download_bytes, judged the same way.
[[nodiscard]] WebAnswer download_answer(Context& ctx, std::string_view address);

// True when `page` is a login form (it asks for a password): what a service
// answers in place of a page when it wants the user to log in.
[[nodiscard]] bool looks_like_login_page(std::string_view page);

// What the login probe found.
enum class LoginState {
  LoggedIn,   // the page holds the logout word
  LoggedOut,  // a whole page without it
  Unknown,    // the probe itself failed (no answer, an error status, a verification page)
};

struct LoginProbe {
  LoginState state = LoginState::Unknown;
  Text failure;  // why, when Unknown
};

// probe_login, telling a failed probe from a page without the logout word.
// The probe does not wait at a verification page: that answer is Unknown.
[[nodiscard]] LoginProbe probe_login_state(Context& ctx, Viewer viewer);

// What a GET that follows redirects reached.
struct FollowedPage {
  bool received = false;
  std::string final_address;  // the address that answered last
  Text body;                  // its body up to the first zero byte
  // Why it is no answer to go by, as fetch_answer judges it; empty when it
  // is one.
  Text failure;
};

// A GET of a web address through the shared session, following at most
// `max_redirects` redirects.
[[nodiscard]] FollowedPage fetch_following_redirects(Context& ctx, std::string_view address,
                                                     int max_redirects);

// True when the page at the current address of the HTML viewer `viewer` (the
// login viewer), requested again with the method "post", is a whole answer
// that contains "退出" (probe_login_state says LoggedIn).
[[nodiscard]] bool probe_login(Context& ctx, Viewer viewer);

}  // namespace pagloom
