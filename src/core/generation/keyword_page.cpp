#include "generation/keyword_page.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "generation/affiliate_links.h"
#include "ports/window_data.h"
#include "site/page_names.h"
#include "site/site_index.h"
#include "templates/template_store.h"
#include "text/address.h"
#include "text/html.h"
#include "web/web.h"

namespace pagloom {
namespace {

constexpr std::string_view kWriteFailed = "添加失败，请按正确方法操作\r\n";
constexpr std::string_view kStampPlaceholder = "[#更新时间#]";

// An address of another site for the page: only a web address, escaped;
// anything else (a "javascript:" address, say) is dropped and the log names it.
Text page_address_of(Context& ctx, std::string_view title, std::string_view what, std::string_view address) {
  if (std::optional<Text> safe = html_web_address(address)) return std::move(*safe);
  if (!trim_space(address).empty())
    ctx.controls.append(kLogBox,
                        text_concat("商品\"", title, "\"的", what, "不是http或https网址，已去掉\r\n"));
  return {};
}

// The product's fields as a page may hold them: every text cut from the
// services' pages is HTML there, so tags go and the rest is escaped; an
// address stays only when it is a web address.
std::pair<ProductRow, ProductDetails> safe_fields(Context& ctx, const ProductRow& product,
                                                  const ProductDetails& d) {
  ProductRow row{product.item_id, html_field(product.title), html_field(product.merchant)};
  ProductDetails details;
  details.picture_address = page_address_of(ctx, product.title, "图片地址", d.picture_address);
  details.page_address = page_address_of(ctx, product.title, "商品网址", d.page_address);
  details.price = html_field(d.price);
  details.sales = html_field(d.sales);
  return {std::move(row), std::move(details)};
}

// The loop code filled for the product shown at `rank`. The order matters: a
// value may hold the text of a later placeholder, which is then replaced too.
// The stamp goes in first, so no value is ever taken for it.
Text product_block(const Text& loop_code, std::string_view keyword, const Text& stamp,
                   const ProductRow& product, const ProductDetails& d, int rank,
                   const AffiliateLinks& links) {
  Text block = text_replace(loop_code, kStampPlaceholder, stamp);
  block = text_replace(block, "[#关键词#]", keyword);
  block = text_replace(block, "[#商品图片地址#]", d.picture_address);
  block = text_replace(block, "[#商品网址#]", d.page_address);
  block = text_replace(block, "[#商品标题#]", product.title);
  block = text_replace(block, "[#商品销售量#]", d.sales);
  block = text_replace(block, "[#卖家昵称#]", product.merchant);
  block = text_replace(block, "[#商品价格#]", d.price);
  block = text_replace(block, "[#商品排名#]", number_to_text(rank));
  return fill_affiliate_link(block, links, product.item_id, d.page_address);
}

// Template name and keyword must not lead the page file out of its template
// folder. The empty keyword stays allowed: it names the file ".<suffix>".
bool page_file_stays_in_folder(const FileSystem& files, const Text& template_name, const Text& keyword) {
  return files.is_safe_name(template_name) && (keyword.empty() || files.is_safe_name(keyword));
}

Text page_path(const Context& ctx, const Text& template_name) {
  return text_concat(template_folder_path(ctx, template_name), "\\",
                     page_file_name(ctx.state.current_keyword, ctx.state.page_suffix));
}

bool write_page(Context& ctx, const Text& template_name, const Text& page) {
  const Text& keyword = ctx.state.current_keyword;
  // The run's keyword check has refused these already; a page must not
  // leave its folder or replace one of the folder's own files whoever calls.
  if (!page_file_stays_in_folder(ctx.files, template_name, keyword) || is_reserved_keyword(keyword))
    return false;
  return ctx.files.write(page_path(ctx, template_name), text_to_bytes(page));
}

}  // namespace

std::optional<ProductDetails> cut_product_details(std::string_view page, std::string_view item_id) {
  // The closing quote keeps a longer id that starts with the same digits
  // from passing for this one.
  const Text listing_marker = text_concat("nid=\"", item_id, "\"");
  const int at = text_find(page, listing_marker);
  if (at == -1) return std::nullopt;
  // The listing runs from the marker to its "如实描述", cut as
  // extract_between cuts it, without searching for the marker a second time.
  const std::string_view rest = page.substr(static_cast<std::size_t>(at - 1) + listing_marker.size());
  const int end = text_find(rest, "如实描述");
  const std::string_view listing =
      end <= 1 ? std::string_view() : rest.substr(0, static_cast<std::size_t>(end - 1));
  ProductDetails d;
  d.picture_address = Text(extract_between_view(listing, "data-ks-lazyload=\"", "_210x210", 0));
  d.page_address = Text(extract_between_view(listing, "traceNum=\"2\" href=\"", "\" class", 0));
  d.price = Text(extract_between_view(listing, "price\">￥", "<em>", 0));
  d.sales = Text(extract_between_view(listing, "最近30天 ", "人付款", 0));
  return d;
}

int product_count(const Context& ctx) { return text_to_count(product_count_text(ctx)); }

namespace {

// A product found on the marketplace; its block is made once the affiliate
// links of the whole page are known.
struct Card {
  ProductRow product;
  ProductDetails details;
};

// Looks up the first `products` rows of the working product list on the
// marketplace, in order, and gives those found. A stop or a verification
// page met cuts the look-ups short (result.stopped); a search that failed
// sets result.failure, and the cards then make no page.
std::vector<Card> look_up_products(Context& ctx, int products,
                                   const std::function<void(int done)>& on_product,
                                   KeywordPageResult& result) {
  std::vector<Card> cards;
  for (int row = 0; row < products; ++row) {
    if (ctx.state.stop_requested != 0) {
      result.stopped = true;
      break;
    }
    const ProductRow product = read_product(ctx, row);
    ctx.controls.append(kLogBox, text_concat("开始搜寻", product.title, "的信息\r\n"));
    const WebAnswer answer = fetch_answer(
        ctx,
        text_concat(ctx.endpoints.marketplace_host, "/search?q=", percent_encode_query_value(product.title)),
        "POST");
    if (ctx.state.verification != VerificationEnd::None) {
      // No answer came past a verification page: the product is not missing
      // from the marketplace, it was never looked up.
      result.stopped = true;
      break;
    }
    const Text page = bytes_to_text(answer.body);
    ctx.clock.delay(200);
    if (answer.failed() || looks_like_login_page(page)) {
      // Without this product's listing the page would be thinner than the
      // one it replaces: none is written.
      result.failure =
          text_concat("淘宝搜索失败（", answer.failed() ? answer.failure : Text("返回了登录页面"), "）");
      return {};
    }
    const std::optional<ProductDetails> details = cut_product_details(page, product.item_id);
    ctx.clock.delay(200);
    ctx.controls.append(kLogBox, text_concat("搜寻", product.title, "完毕\r\n"));
    if (on_product) on_product(row + 1);
    if (!details) {
      // Cut from some other stretch of the page, its details would belong
      // to another product.
      ctx.controls.append(kLogBox, text_concat("没有在淘宝搜索结果里找到", product.title, "，已跳过\r\n"));
      continue;
    }
    auto [row_fields, detail_fields] = safe_fields(ctx, product, *details);
    cards.push_back({std::move(row_fields), std::move(detail_fields)});
  }
  return cards;
}

// The page of `cards`: the template's head, a block per card with its
// affiliate links, the tail, and the record that tells the site's index
// what the page holds. `made` is the time the page is made, the same in
// every part of it.
Text assemble_page(const Context& ctx, const PageInputs& inputs, const std::vector<Card>& cards,
                   const AffiliateLinks& links, const LocalTime& made) {
  // The keyword is the user's plain text: in a page it is HTML.
  const Text keyword = html_escape(ctx.state.current_keyword);
  const Text stamp = minute_stamp(made);
  Text blocks;
  for (std::size_t i = 0; i < cards.size(); ++i) {
    blocks += product_block(inputs.loop_code, keyword, stamp, cards[i].product, cards[i].details,
                            static_cast<int>(i) + 1, links);
  }
  const auto frame = [&](const Text& part) {
    return text_replace(text_replace(part, kStampPlaceholder, stamp), "[#关键词#]", keyword);
  };
  return text_concat(frame(inputs.head), blocks, frame(inputs.tail),
                     page_record_line({static_cast<int>(cards.size()), made}));
}

}  // namespace

KeywordPageResult build_keyword_page(Context& ctx, const PageInputs& inputs,
                                     const std::function<void(int done)>& on_product) {
  KeywordPageResult result;
  const int products = std::min(inputs.product_count, product_rows(ctx));
  const std::vector<Card> cards = look_up_products(ctx, products, on_product, result);
  if (!result.failure.empty()) return result;
  result.cards = static_cast<int>(cards.size());
  if (ctx.state.verification == VerificationEnd::TimedOut) {
    result.timed_out = true;
    return result;
  }
  if (cards.empty() && products > 0 && !result.stopped) {
    // A page of no product would only replace a better one.
    result.failure = "淘宝搜索结果里一个商品也没有找到";
    return result;
  }

  std::vector<Text> item_ids;
  for (const Card& card : cards) item_ids.push_back(card.product.item_id);
  const AffiliateLinks links = affiliate_links_for_page(ctx, inputs.loop_code, item_ids);
  if (ctx.state.verification == VerificationEnd::TimedOut) {
    result.timed_out = true;
    return result;
  }
  if (links.session_lost) {
    result.session_lost = true;
    return result;
  }
  // A stop during the export leaves products without their links.
  if (links.stopped) result.stopped = true;
  if (result.stopped && ctx.files.exists(page_path(ctx, inputs.template_name))) {
    result.kept_existing = true;
    return result;
  }

  result.written =
      write_page(ctx, inputs.template_name, assemble_page(ctx, inputs, cards, links, ctx.clock.local_time()));
  if (!result.written) {
    ctx.clock.delay(200);
    ctx.controls.append(kLogBox, Text(kWriteFailed));
  }
  return result;
}

}  // namespace pagloom
