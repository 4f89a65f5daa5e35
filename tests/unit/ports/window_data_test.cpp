// The window's lists as records over the fake window: each record lands in
// the columns that the window and the other lists' readers expect, and a
// row or a column the list does not have reads as empty.
#include "ports/window_data.h"

#include <gtest/gtest.h>

#include "fakes/fake_context.h"

namespace pagloom {
namespace {

using testing::FakeWorld;
using Rows = std::vector<std::vector<Text>>;

// Products fill the first three columns of the working list in the order given, and the fourth
// stays empty. read_product takes a zero-based row, so 1 reads the second product.
TEST(WindowData, ProductsAreItemIdTitleMerchant) {
  FakeWorld w;
  append_product(w.ctx, {"1", "标题", "掌柜"});
  append_product(w.ctx, {"2", "", "m"});
  EXPECT_EQ(w.ui.rows(kWorkingList, 4), (Rows{{"1", "标题", "掌柜", ""}, {"2", "", "m", ""}}));
  EXPECT_EQ(product_rows(w.ctx), 2);
  EXPECT_EQ(read_product(w.ctx, 1), (ProductRow{"2", "", "m"}));
  clear_products(w.ctx);
  EXPECT_EQ(product_rows(w.ctx), 0);
}

// Each new result is numbered one past the rows already in the list, so with one row present the
// new row gets 2. After clear_results the numbering starts again at 1.
TEST(WindowData, ResultsAreNumberedAfterTheRowsAlreadyThere) {
  FakeWorld w;
  w.ui.list_views[kResultList].rows = {{"1", "earlier"}};
  append_result(w.ctx, {"标题", "http://s.test/1", "六"});
  EXPECT_EQ(w.ui.rows(kResultList, 4),
            (Rows{{"1", "earlier", "", ""}, {"2", "标题", "http://s.test/1", "六"}}));
  clear_results(w.ctx);
  append_result(w.ctx, {"t", "", ""});
  EXPECT_EQ(w.ui.rows(kResultList, 1), (Rows{{"1"}}));
}

// set_link_status takes a zero-based row, so 1 marks the second link. Row 2 does not exist, and
// writing to it changes nothing.
TEST(WindowData, LinksAreLinkTitleStatus) {
  FakeWorld w;
  append_link(w.ctx, "http://a.test/?id=1", "一");
  append_link(w.ctx, "http://a.test/?id=2", "");
  set_link_status(w.ctx, 1, "已转换");
  set_link_status(w.ctx, 2, "no such row");
  EXPECT_EQ(w.ui.rows(kLinkList, 4),
            (Rows{{"http://a.test/?id=1", "一", "", ""}, {"http://a.test/?id=2", "", "已转换", ""}}));
  EXPECT_EQ(link_rows(w.ctx), 2);
  EXPECT_EQ(read_link(w.ctx, 1), (LinkListRow{"http://a.test/?id=2", "", "已转换"}));
  clear_links(w.ctx);
  EXPECT_EQ(link_rows(w.ctx), 0);
}

// reset_converted with 2 leaves two empty rows in place of the four present. A write to row 2,
// past the last row, is dropped and adds no row.
TEST(WindowData, ConvertedRowsAreWrittenInPlace) {
  FakeWorld w;
  w.ui.list_views[kConvertedList].rows = {{"old"}, {"old"}, {"old"}, {"old"}};
  reset_converted(w.ctx, 2);
  write_converted(w.ctx, 1, {"http://s.test/1", "标题", "已转换"});
  write_converted(w.ctx, 2, {"http://s.test/2", "beyond the last row", "已转换"});
  EXPECT_EQ(w.ui.rows(kConvertedList, 4),
            (Rows{{"", "", "", ""}, {"http://s.test/1", "标题", "已转换", ""}}));
  EXPECT_EQ(converted_rows(w.ctx), 2);
  EXPECT_EQ(read_converted(w.ctx, 1), (ConvertedRow{"http://s.test/1", "标题", "已转换"}));
  clear_converted(w.ctx);
  EXPECT_EQ(converted_rows(w.ctx), 0);
}

// Rows out of range, including -1, and absent columns read as default records. The product count
// box gives back its text unchanged, even a non-integer such as 3.9.
TEST(WindowData, MissingRowsAndColumnsReadAsEmpty) {
  FakeWorld w;
  EXPECT_EQ(read_product(w.ctx, 0), ProductRow{});
  w.ui.list_views[kWorkingList].rows = {{"123"}};
  w.ui.list_views[kLinkList].rows = {{"http://a.test/"}};
  w.ui.list_views[kConvertedList].rows = {{}};
  EXPECT_EQ(read_product(w.ctx, 0), (ProductRow{"123", "", ""}));
  EXPECT_EQ(read_product(w.ctx, 1), ProductRow{});
  EXPECT_EQ(read_product(w.ctx, -1), ProductRow{});
  EXPECT_EQ(read_link(w.ctx, 0), (LinkListRow{"http://a.test/", "", ""}));
  EXPECT_EQ(read_link(w.ctx, 1), LinkListRow{});
  EXPECT_EQ(read_converted(w.ctx, 0), ConvertedRow{});
  EXPECT_EQ(product_count_text(w.ctx), "");
  w.ui.texts[kProductCountBox] = "3.9";
  EXPECT_EQ(product_count_text(w.ctx), "3.9");
}

}  // namespace
}  // namespace pagloom
