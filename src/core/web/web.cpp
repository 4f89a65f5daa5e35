#include "web/web.h"

#include <optional>
#include <utility>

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
  ctx.controls.append(
      kLogBox, text_concat("网址", address, "的回答超过", number_to_text(static_cast<int>(limit >> 20)),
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

HttpRequest fetch_request(std::string_view address, std::string_view method, std::string_view body) {
  HttpRequest request;
  request.method = (method.empty() || method == "get" || method == "GET") ? "get" : std::string(method);
  request.url = wire_address(address);
  request.body = std::string(body);
  return request;
}

// The GET of download_bytes; nullopt for an address it does not request.
std::optional<HttpRequest> download_request(std::string_view address) {
  if (address.empty()) return std::nullopt;
  const std::size_t hash = address.find('#');
  if (hash != std::string_view::npos) address = address.substr(0, hash);
  if (!is_web_address(address)) return std::nullopt;
  // A scheme with nothing after it cannot be split into a host.
  const std::size_t host_start = address.find("://") + 3;
  if (host_start >= address.size() || address[host_start] == '/') return std::nullopt;

  HttpRequest request;
  request.method = "GET";
  request.url = wire_address(address);
  request.headers.emplace_back("Accept", "*/*");
  request.user_agent = std::string(kDownloadUserAgent);
  request.bypass_cache = true;
  request.no_proxy = true;
  return request;
}

// The log's words for a transfer that did not end as a whole answer.
Text broken_transfer_reason(const HttpResponse& r) {
  if (r.over_limit) return "响应过大";
  switch (r.broke) {
    case HttpBreak::NoConnection:
      return "无法连接";
    case HttpBreak::Reset:
      return "连接中断";
    case HttpBreak::Incomplete:
      return "响应不完整";
    case HttpBreak::Deadline:
      return "超时";
    case HttpBreak::TooManyRedirects:
      return "重定向过多";
    case HttpBreak::TooLarge:
      return "响应过大";
    case HttpBreak::None:
    case HttpBreak::Other:
      break;
  }
  return r.received ? "响应不完整" : "无法连接";
}

// The response of `request` as the commands judge it. Through the gate, a
// wait at a verification page that ended without an answer (a stop, its time
// limit) is no answer; sent directly, a verification page is none either.
WebAnswer judged(Context& ctx, const HttpRequest& request, HttpResponse&& r, Gate gate) {
  WebAnswer answer;
  answer.status = r.status;
  if (gate == Gate::PastVerification && !r.received && ctx.state.verification != VerificationEnd::None) {
    answer.failure = "安全验证未完成";
  } else if (gate == Gate::Direct && r.received &&
             is_verification_answer(r.final_url.empty() ? request.url : r.final_url,
                                    std::string_view(r.body.data(), r.body.size()))) {
    answer.failure = "淘宝要求安全验证";
  } else if (!r.complete) {
    answer.failure = broken_transfer_reason(r);
  } else if (r.status >= 400) {
    answer.failure = text_concat("HTTP ", number_to_text(r.status));
  } else if (r.body.empty()) {
    answer.failure = "响应为空";
  }
  answer.body = std::move(r.body);
  return answer;
}

WebAnswer fetch_answer_through(Context& ctx, std::string_view address, std::string_view method, Gate gate) {
  WebAnswer answer;
  if (address.empty()) {
    answer.failure = "没有地址";
  } else if (!is_web_address(address)) {
    std::optional<Bytes> content = ctx.files.read(Text(local_path(address)));
    if (content) {
      answer.body = std::move(*content);
    } else {
      answer.failure = "文件无法读取";
    }
  } else {
    HttpRequest request = fetch_request(address, method, {});
    answer = judged(ctx, request, send_limited(ctx, request, address, kMaxPageBytes, gate), gate);
  }
  return answer;
}

}  // namespace

WebAnswer fetch_answer(Context& ctx, std::string_view address, std::string_view method) {
  return fetch_answer_through(ctx, address, method, Gate::PastVerification);
}

WebAnswer download_answer(Context& ctx, std::string_view address) {
  const std::optional<HttpRequest> request = download_request(address);
  if (!request) {
    WebAnswer answer;
    answer.failure = "不是网址";
    return answer;
  }
  HttpRequest limited = *request;
  HttpResponse response = send_limited(ctx, limited, address, kMaxDownloadBytes);
  return judged(ctx, limited, std::move(response), Gate::PastVerification);
}

bool looks_like_login_page(std::string_view page) {
  return text_find_ci(page, "type=\"password\"") != -1 || text_find_ci(page, "type='password'") != -1;
}

Text fetch_text(Context& ctx, std::string_view address, std::string_view method, std::string_view body) {
  if (address.empty()) return {};
  if (!is_web_address(address)) {
    const std::optional<Bytes> content = ctx.files.read(Text(local_path(address)));
    return content ? bytes_to_text(*content) : Text();
  }
  HttpRequest request = fetch_request(address, method, body);
  const HttpResponse response = send_limited(ctx, request, address, kMaxPageBytes);
  // A transfer broken off (reset, short of its Content-Length, past the
  // deadline) is a network error: no partial page.
  if (!response.complete) return {};
  return bytes_to_text(response.body);
}

Bytes download_bytes(Context& ctx, std::string_view address) {
  std::optional<HttpRequest> request = download_request(address);
  if (!request) return {};
  // Complete or not: a download cut short gives what arrived before the cut.
  return send_limited(ctx, *request, address, kMaxDownloadBytes).body;
}

FollowedPage fetch_following_redirects(Context& ctx, std::string_view address, int max_redirects) {
  FollowedPage page;
  if (!is_web_address(address)) return page;
  HttpRequest request;
  request.method = "GET";
  request.url = wire_address(address);
  request.max_redirects = max_redirects;
  HttpResponse response = send_limited(ctx, request, address, kMaxPageBytes);
  page.received = response.received;
  page.final_address = response.final_url.empty() ? request.url : response.final_url;
  WebAnswer answer = judged(ctx, request, std::move(response), Gate::PastVerification);
  page.body = bytes_to_text(answer.body);
  page.failure = std::move(answer.failure);
  return page;
}

LoginProbe probe_login_state(Context& ctx, Viewer viewer) {
  const Text address = ctx.controls.current_address(viewer);
  LoginProbe probe;
  // The probe only asks whether the session is there: it does not wait at a
  // verification page, and such a page says nothing of the session.
  const WebAnswer answer = fetch_answer_through(ctx, address, "post", Gate::Direct);
  if (text_find(bytes_to_text(answer.body), "退出") != -1 && !answer.failed()) {
    probe.state = LoginState::LoggedIn;
  } else if (!answer.failed() || address.empty()) {
    // A viewer never navigated has no session to probe.
    probe.state = LoginState::LoggedOut;
  } else {
    probe.failure = answer.failure;
  }
  return probe;
}

bool probe_login(Context& ctx, Viewer viewer) {
  return probe_login_state(ctx, viewer).state == LoginState::LoggedIn;
}

}  // namespace pagloom
