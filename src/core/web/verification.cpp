#include "web/verification.h"

#include <algorithm>

#include "ports/controls.h"

namespace pagloom {
namespace {

constexpr std::string_view kAskToVerify = "淘宝要求安全验证，请在浏览器页面里完成验证，完成后自动继续。\r\n";
constexpr std::string_view kVerified = "安全验证已通过，继续。\r\n";
constexpr std::string_view kTimedOut = "等待安全验证超时，生成已停止。\r\n";

// A stop during the pause between two tries acts within this time.
constexpr int kStopCheckMs = 200;

// The path of an address: from the "/" after the host up to any "?" or "#".
std::string_view path_of(std::string_view address) {
  const std::size_t scheme = address.find("://");
  const std::size_t start = address.find('/', scheme == std::string_view::npos ? 0 : scheme + 3);
  if (start == std::string_view::npos) return {};
  const std::size_t end = address.find_first_of("?#", start);
  return address.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

// One try of the request, its time counted for the job's estimate.
HttpResponse send_timed(Context& ctx, const HttpRequest& request) {
  const long long start = ctx.clock.tick_ms();
  HttpResponse response = ctx.http.send(request);
  ++ctx.state.request_times.count;
  ctx.state.request_times.total_ms += ctx.clock.tick_ms() - start;
  return response;
}

bool blocked(const HttpRequest& request, const HttpResponse& response) {
  if (!response.received) return false;
  return is_verification_answer(response.final_url.empty() ? request.url : response.final_url,
                                std::string_view(response.body.data(), response.body.size()));
}

// Waits `ms` inside delays; false as soon as a stop has been requested.
bool pause_unless_stopped(Context& ctx, int ms) {
  const long long until = ctx.clock.tick_ms() + ms;
  for (;;) {
    if (ctx.state.stop_requested != 0) return false;
    const long long left = until - ctx.clock.tick_ms();
    if (left <= 0) return true;
    ctx.clock.delay(static_cast<int>(std::min<long long>(left, kStopCheckMs)));
  }
}

// The login viewer and the pages that show it, as they were before the
// verification page took their place.
struct ShownBefore {
  int top_page;
  int inner_page;
  Text viewer_address;
};

ShownBefore show_verification_page(Context& ctx, std::string_view address) {
  const ShownBefore before{ctx.controls.page(kTopTabs), ctx.controls.page(kInnerPages),
                           ctx.controls.current_address(kLoginViewer)};
  ctx.controls.set_page(kTopTabs, kGenerationTab);
  ctx.controls.set_page(kInnerPages, kLoginPage);
  ctx.controls.navigate(kLoginViewer, Text(address));
  return before;
}

// However the wait ended: the login probe requests the viewer's address
// again, which must be the member-centre page once more, not the
// verification page.
void restore(Context& ctx, const ShownBefore& before) {
  if (!before.viewer_address.empty()) ctx.controls.navigate(kLoginViewer, before.viewer_address);
  ctx.controls.set_page(kInnerPages, before.inner_page);
  ctx.controls.set_page(kTopTabs, before.top_page);
}

}  // namespace

bool is_verification_answer(std::string_view final_address, std::string_view body) noexcept {
  const std::string_view path = path_of(final_address);
  return std::any_of(
      kVerificationMarkers.begin(), kVerificationMarkers.end(), [&](const VerificationMarker& marker) {
        const std::string_view where = marker.place == VerificationPlace::AddressPath ? path : body;
        return where.find(marker.text) != std::string_view::npos;
      });
}

HttpResponse send_past_verification(Context& ctx, const HttpRequest& request) {
  HttpResponse response = send_timed(ctx, request);
  if (!blocked(request, response)) return response;

  ctx.controls.append(kLogBox, Text(kAskToVerify));
  const ShownBefore before =
      show_verification_page(ctx, response.final_url.empty() ? request.url : response.final_url);
  const long long since = ctx.clock.tick_ms();
  for (;;) {
    if (!pause_unless_stopped(ctx, kVerificationRetryMs)) {
      restore(ctx, before);
      ctx.state.verification = VerificationEnd::Stopped;
      return {};
    }
    response = send_timed(ctx, request);
    if (!blocked(request, response)) {
      restore(ctx, before);
      ctx.controls.append(kLogBox, Text(kVerified));
      return response;
    }
    if (ctx.clock.tick_ms() - since >= kVerificationWaitMs) {
      restore(ctx, before);
      ctx.controls.append(kLogBox, Text(kTimedOut));
      ctx.state.verification = VerificationEnd::TimedOut;
      ctx.state.stop_requested = 1;
      return {};
    }
  }
}

}  // namespace pagloom
