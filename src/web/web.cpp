#include "web/web.h"

#include <optional>

#include "web/verification.h"

namespace pagloom {
namespace {

// A "file://" address names a local path; anything else that is not a web
// address is a path already.
std::string_view local_path(std::string_view address) {
  if (text_starts_with_ci(address, "file://")) return address.substr(7);
  return address;
}

// The log line of an answer cut off at `limit` bytes.
void log_over_limit(Context& ctx, std::string_view address, std::size_t limit) {
  ctx.ui.append_log(text_concat("网址", address, "的回答超过", number_to_text(static_cast<int>(limit >> 20)),
                                "MB，已停止读取\r\n"));
}

// A job's requests get past verification pages (send_past_verification); the
// login probe's does not wait: it only asks whether the session is there.
enum class Gate { PastVerification, Direct };

HttpResponse send_limited(Context& ctx, HttpRequest& request, std::string_view address, std::size_t limit,
                          Gate gate = Gate::PastVerification) {
  request.max_body_bytes = limit;
  HttpResponse response =
      gate == Gate::PastVerification ? send_past_verification(ctx, request) : ctx.http.send(request);
  if (response.over_limit) {
    // The first part of an oversized answer is no page and no workbook.
    response.body.clear();
    response.body.shrink_to_fit();
    log_over_limit(ctx, address, limit);
  }
  return response;
}

Text fetch_text_through(Context& ctx, std::string_view address, std::string_view method,
                        std::string_view body, Gate gate) {
  if (address.empty()) return {};
  if (!is_web_address(address)) {
    const std::optional<Bytes> content = ctx.files.read(Text(local_path(address)));
    return content ? bytes_to_text(*content) : Text();
  }
  HttpRequest request;
  request.method = (method.empty() || method == "get" || method == "GET") ? "get" : std::string(method);
  request.url = wire_address(address);
  request.body = std::string(body);
  const HttpResponse response = send_limited(ctx, request, address, kMaxPageBytes, gate);
  // A transfer broken off (reset, short of its Content-Length, past the
  // deadline) is a network error: no partial page.
  if (!response.complete) return {};
  return bytes_to_text(response.body);
}

}  // namespace

Text fetch_text(Context& ctx, std::string_view address, std::string_view method, std::string_view body) {
  return fetch_text_through(ctx, address, method, body, Gate::PastVerification);
}

Bytes download_bytes(Context& ctx, std::string_view address) {
  if (address.empty()) return {};
  const std::size_t hash = address.find('#');
  if (hash != std::string_view::npos) address = address.substr(0, hash);
  if (!is_web_address(address)) return {};
  // A scheme with nothing after it cannot be split into a host.
  const std::size_t host_start = address.find("://") + 3;
  if (host_start >= address.size() || address[host_start] == '/') return {};

  HttpRequest request;
  request.method = "GET";
  request.url = wire_address(address);
  request.headers.emplace_back("Accept", "*/*");
  request.user_agent = std::string(kDownloadUserAgent);
  request.bypass_cache = true;
  request.no_proxy = true;
  // Complete or not: a download cut short gives what arrived before the cut.
  return send_limited(ctx, request, address, kMaxDownloadBytes).body;
}

FollowedPage fetch_following_redirects(Context& ctx, std::string_view address, int max_redirects) {
  FollowedPage page;
  if (!is_web_address(address)) return page;
  HttpRequest request;
  request.method = "GET";
  request.url = wire_address(address);
  request.max_redirects = max_redirects;
  const HttpResponse response = send_limited(ctx, request, address, kMaxPageBytes);
  page.received = response.received;
  page.final_address = response.final_url.empty() ? request.url : response.final_url;
  page.body = bytes_to_text(response.body);
  return page;
}

bool probe_login(Context& ctx, std::string_view viewer) {
  const Text address = ctx.ui.current_address(viewer);
  const Text page = fetch_text_through(ctx, address, "post", {}, Gate::Direct);
  return text_find(page, "退出") != -1;
}

}  // namespace pagloom
