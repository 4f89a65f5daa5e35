// Start-up, page navigation and the stop request over the fake window.
#include <gtest/gtest.h>

#include "fakes/fake_context.h"
#include "shell/shell_commands.h"

namespace pagloom {
namespace {

using testing::FakeWorld;

// start_up clears a pending stop request and fills the template list from the folders under the
// template directory, selecting the first. It also puts the sort order back to its first entry and
// shows the instructions page at the help address.
TEST(Shell, StartUpListsTemplatesPicksSortOrderAndShowsHelp) {
  FakeWorld w;
  w.files.add_folder("/run/单页生成/模板/高贵大气");
  w.ctx.state.stop_requested = 1;
  w.ui.set_combo_index(kSortOrderBox, 2);
  start_up(w.ctx);
  EXPECT_EQ(w.ui.list_item(kTemplateList, 0), "高贵大气");
  EXPECT_EQ(w.ui.list_selected(kTemplateList), 0);
  EXPECT_EQ(w.ui.combo_index(kSortOrderBox), 0);
  EXPECT_EQ(w.ui.page(kInnerPages), kInstructionsPage);
  EXPECT_EQ(w.ui.current_address(kHelpViewer), "http://help.test/help.htm");
  EXPECT_EQ(w.ctx.state.stop_requested, 0);
}

TEST(Shell, PageCommands) {
  FakeWorld w;
  show_log_page(w.ctx);
  EXPECT_EQ(w.ui.page(kInnerPages), kLogPage);

  // Each call navigates again, so two clicks give two loads of the member page.
  open_login_page(w.ctx);
  open_login_page(w.ctx);
  EXPECT_EQ(w.ui.page(kInnerPages), kLoginPage);
  EXPECT_EQ(w.ui.navigations[kLoginViewer], (std::vector<Text>(2, "http://member.test/membersvc/index.htm")));

  show_instructions_page(w.ctx);
  show_instructions_page(w.ctx);  // every click loads the help page again
  EXPECT_EQ(w.ui.navigations[kHelpViewer].size(), 2u);
}

// The refresh navigates only while the top tabs show page 1. It loads the service address without
// switching the inner page, and does nothing while a conversion job is in scope.
TEST(Shell, MemberCentreRefreshOnlyForTheConversionTab) {
  FakeWorld w;
  w.ui.set_page(kInnerPages, kLogPage);
  w.ui.set_page(kTopTabs, 0);
  refresh_member_centre(w.ctx);
  EXPECT_TRUE(w.ui.navigations[kLoginViewer].empty());
  w.ui.set_page(kTopTabs, 1);
  refresh_member_centre(w.ctx);
  EXPECT_EQ(w.ui.current_address(kLoginViewer), "http://service.test/membersvc/index.htm");
  EXPECT_EQ(w.ui.page(kInnerPages), kLogPage);

  // During a job the viewer may show a page the user has to answer.
  w.ui.navigations.clear();
  // The scope lasts to the end of the test, so the refresh below runs while the job is active.
  const JobScope job(w.ctx.state, JobKind::kConversion);
  refresh_member_centre(w.ctx);
  EXPECT_TRUE(w.ui.navigations[kLoginViewer].empty());
}

// request_stop sets the shared flag to 1. Each hyperlink role opens its own help address outside
// the window, in the order clicked.
TEST(Shell, StopRequestAndHyperlinks) {
  FakeWorld w;
  request_stop(w.ctx);
  EXPECT_EQ(w.ctx.state.stop_requested, 1);
  open_hyperlink(w.ctx, kDownloadLink);
  open_hyperlink(w.ctx, kTutorialLink);
  open_hyperlink(w.ctx, kLinkRulesLink);
  EXPECT_EQ(w.ui.opened_externally,
            (std::vector<Text>{"http://help.test/download.htm", "http://help.test/tutorial.htm",
                               "http://help.test/rules.htm"}));
}

}  // namespace
}  // namespace pagloom
