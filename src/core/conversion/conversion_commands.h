// The link-conversion tab: single and batch conversion, link-file import and
// saving the converted links.
#pragma once

#include "conversion/item_links.h"
#include "ports/context.h"

namespace pagloom {

void convert_single(Context& ctx);        // 按钮7, Enter in 编辑框6
void convert_batch(Context& ctx);         // 按钮8
void retry_failed_links(Context& ctx);    // 按钮重试
void import_link_file(Context& ctx);      // 按钮9
void save_converted_links(Context& ctx);  // 按钮10

// A short link is followed through at most this many redirects.
inline constexpr int kShortLinkRedirects = 5;

// What a short link led to.
struct ShortLinkId {
  Text id;  // empty when the link gave none
  // Why the link gave no id when its request failed ("HTTP 500", "连接中断",
  // "返回了登录页面", ...); empty when it gave one or its page holds none.
  Text failure;
};

// The item id behind a web address from which item_id_of reads none (a short
// link): one GET through the shared session, the id of the final address or
// else of the first item address in a page that is a whole answer.
[[nodiscard]] ShortLinkId resolve_short_link(Context& ctx, std::string_view address);

}  // namespace pagloom
