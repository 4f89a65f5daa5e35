// The page assembly over arbitrary marketplace pages, ids and templates: the
// details are cut from the page, and the written page is the head, the filled
// loop code and the tail.
#include <optional>

#include "fakes/fake_context.h"
#include "fuzz_target.h"
#include "generation/keyword_page.h"
#include "site/site_index.h"

using namespace pagloom;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto f = fuzz::texts(fuzz::input(data, size), 6);
  const std::string_view page = f[0], item_id = f[1], title = f[2], loop = f[3], head = f[4], tail = f[5];

  const std::optional<ProductDetails> d = cut_product_details(page, item_id);
  if (d) {
    for (const Text* detail : {&d->picture_address, &d->page_address, &d->price, &d->sales}) {
      FUZZ_CHECK(detail->size() <= page.size());
      FUZZ_CHECK(page.find(*detail) != std::string_view::npos);
    }
  }

  testing::FakeWorld w;
  w.files.add_folder("/run/单页生成");
  w.files.add_folder("/run/单页生成/模板");
  w.files.add_folder("/run/单页生成/模板/T");
  w.ui.texts[pagloom::kTemplateNameBox] = "T";
  w.ui.texts[pagloom::kHeadBox] = Text(head);
  w.ui.texts[pagloom::kLoopBox] = Text(loop);
  w.ui.texts[pagloom::kTailBox] = Text(tail);
  w.ui.texts[pagloom::kProductCountBox] = "1";
  w.ctx.state.current_keyword = "kw";
  const int row = w.ui.insert_row(pagloom::kWorkingList);
  w.ui.set_cell(pagloom::kWorkingList, row, 0, Text(item_id));
  w.ui.set_cell(pagloom::kWorkingList, row, 1, Text(title));
  w.ui.set_cell(pagloom::kWorkingList, row, 2, "m");
  w.http.handler = [page](const HttpRequest&) { return testing::FakeHttp::ok(page); };

  const KeywordPageResult made = build_keyword_page(w.ctx, {"T", Text(head), Text(loop), Text(tail), 1});
  // The marketplace search, and the affiliate export (tried three times at
  // most) when the loop code asks for links.
  FUZZ_CHECK(!w.http.requests.empty() && w.http.requests.size() <= 4);

  // A page not written says why (a failed search, no product found, or the
  // export taken for a lost login), and leaves no file.
  if (!made.written) {
    FUZZ_CHECK(!made.failure.empty() || made.session_lost);
    FUZZ_CHECK(!w.files.has_file("/run/单页生成/模板/T/kw.htm"));
    return 0;
  }

  // The page ends with its record for the site's index; the template's parts
  // come before it.
  Text written = w.files.content("/run/单页生成/模板/T/kw.htm");
  FUZZ_CHECK(read_page_record(written).has_value());
  written.resize(written.rfind("\r\n<!-- pagloom-page products="));
  const Text head_filled = text_replace(head, "[#关键词#]", "kw");
  const Text tail_filled = text_replace(tail, "[#关键词#]", "kw");
  FUZZ_CHECK(written.size() >= head_filled.size() + tail_filled.size());
  FUZZ_CHECK(written.compare(0, head_filled.size(), head_filled) == 0);
  FUZZ_CHECK(written.compare(written.size() - tail_filled.size(), tail_filled.size(), tail_filled) == 0);
  return 0;
}
