// The control roles: each Controls operation accepts only the kinds of
// control it works on (checked at compile time), and the role table gives
// every role once, under its own name and kind.
#include <gtest/gtest.h>

#include <set>
#include <string_view>

#include "ports/controls.h"

namespace pagloom::testing {
namespace {

// Whether the operation compiles for that role.
template <typename Role>
constexpr bool takes_rows = requires(Controls& c, Role r) {
  c.row_count(r);
};
template <typename Role>
constexpr bool takes_text = requires(Controls& c, Role r) {
  c.set_text(r, Text());
};
template <typename Role>
constexpr bool takes_append = requires(Controls& c, Role r) {
  c.append(r, Text());
};
template <typename Role>
constexpr bool takes_page = requires(Controls& c, Role r) {
  c.set_page(r, 0);
};
template <typename Role>
constexpr bool takes_list_item = requires(Controls& c, Role r) {
  c.list_item(r, 0);
};
template <typename Role>
constexpr bool takes_address = requires(Controls& c, Role r) {
  c.navigate(r, Text());
};

static_assert(takes_rows<ReportList> && !takes_rows<EditBox> && !takes_rows<ListBox> && !takes_rows<Pages>);
static_assert(takes_text<EditBox> && takes_text<MultiLineBox> && takes_text<Label> && takes_text<Button>);
static_assert(!takes_text<ReportList> && !takes_text<ListBox> && !takes_text<Viewer> && !takes_text<Pages>);
static_assert(takes_append<MultiLineBox> && !takes_append<EditBox> && !takes_append<Label>);
static_assert(takes_page<Pages> && !takes_page<ReportList> && !takes_page<ListBox>);
static_assert(takes_list_item<ListBox> && !takes_list_item<ReportList> && !takes_list_item<ComboBox>);
static_assert(takes_address<Viewer> && !takes_address<Hyperlink> && !takes_address<EditBox>);
// An object name is no role.
static_assert(!takes_text<std::string_view> && !takes_rows<const char*>);

TEST(ControlRoles, EveryRoleOnceWithItsOwnNameAndKind) {
  std::set<std::string_view> roles, object_names;
  for (const RoleRow& row : control_roles()) {
    EXPECT_TRUE(roles.insert(row.role).second) << row.role;
    EXPECT_TRUE(object_names.insert(row.object_name).second) << row.role;
    EXPECT_FALSE(row.object_name.empty()) << row.role;
  }
  EXPECT_EQ(roles.size(), static_cast<std::size_t>(RoleId::Count));
  // The constants name their own rows.
  const std::pair<RoleKind, const RoleRow*> samples[] = {
      {RoleKind::MultiLineBox, &role_row(kLogBox.id)},    {RoleKind::ReportList, &role_row(kLinkList.id)},
      {RoleKind::Pages, &role_row(kInnerPages.id)},       {RoleKind::Button, &role_row(kStartButton.id)},
      {RoleKind::Hyperlink, &role_row(kDownloadLink.id)}, {RoleKind::TickBox, &role_row(kSkipTodayBox.id)},
  };
  for (const auto& [kind, row] : samples) EXPECT_EQ(row->kind, kind) << row->role;
  EXPECT_EQ(role_row(kLogBox.id).role, "kLogBox");
  EXPECT_EQ(role_row(kLinkList.id).object_name, "超级列表框2");
}

}  // namespace
}  // namespace pagloom::testing
