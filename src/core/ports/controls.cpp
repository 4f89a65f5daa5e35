/*
 * Holds the table that binds every RoleId to its control kind, the name of its constant and the
 * object name of its control in the window. control_roles exposes the table as a span. role_row in
 * the header picks a row by using the RoleId as an index, which works only while row i describes
 * role i. A compile-time check enforces that order, so a misplaced row stops the build.
 */
#include "ports/controls.h"

#include <array>

namespace pagloom {

namespace {

// The array is sized by RoleId::Count. Extra rows do not compile. A missing row leaves a
// value-initialized row at the end whose id is KeywordBox, and rows_in_order then rejects it. The
// object names are GBK bytes and must match the window's names exactly.
constexpr std::array<RoleRow, static_cast<std::size_t>(RoleId::Count)> kRoles{{
    {RoleId::KeywordBox, RoleKind::MultiLineBox, "kKeywordBox", "编辑框1"},
    {RoleId::SortOrderBox, RoleKind::ComboBox, "kSortOrderBox", "组合框1"},
    {RoleId::ProductCountBox, RoleKind::EditBox, "kProductCountBox", "编辑框7"},
    {RoleId::LogBox, RoleKind::MultiLineBox, "kLogBox", "编辑框8"},
    {RoleId::PageSuffixBox, RoleKind::EditBox, "kPageSuffixBox", "编辑框9"},
    {RoleId::SiteAddressBox, RoleKind::EditBox, "kSiteAddressBox", "编辑框网站地址"},
    {RoleId::SkipTodayBox, RoleKind::TickBox, "kSkipTodayBox", "选择框跳过今天"},
    {RoleId::LoginButton, RoleKind::Button, "kLoginButton", "按钮2"},
    {RoleId::TemplateList, RoleKind::ListBox, "kTemplateList", "列表框1"},
    {RoleId::TemplateNameBox, RoleKind::EditBox, "kTemplateNameBox", "编辑框2"},
    {RoleId::HeadBox, RoleKind::MultiLineBox, "kHeadBox", "编辑框3"},
    {RoleId::LoopBox, RoleKind::MultiLineBox, "kLoopBox", "编辑框4"},
    {RoleId::TailBox, RoleKind::MultiLineBox, "kTailBox", "编辑框5"},
    {RoleId::SingleLinkBox, RoleKind::EditBox, "kSingleLinkBox", "编辑框6"},
    {RoleId::SingleResultBox, RoleKind::EditBox, "kSingleResultBox", "编辑框10"},
    {RoleId::StatusLabel, RoleKind::Label, "kStatusLabel", "标签9"},
    {RoleId::LinkList, RoleKind::ReportList, "kLinkList", "超级列表框2"},
    {RoleId::ConvertedList, RoleKind::ReportList, "kConvertedList", "超级列表框3"},
    {RoleId::WorkingList, RoleKind::ReportList, "kWorkingList", "超级列表框1"},
    {RoleId::ResultList, RoleKind::ReportList, "kResultList", "超级列表框转换链接"},
    {RoleId::TopTabs, RoleKind::Pages, "kTopTabs", "选择夹1"},
    {RoleId::InnerPages, RoleKind::Pages, "kInnerPages", "选择夹2"},
    {RoleId::LoginViewer, RoleKind::Viewer, "kLoginViewer", "超文本浏览框1"},
    {RoleId::PreviewViewer, RoleKind::Viewer, "kPreviewViewer", "超文本浏览框2"},
    {RoleId::HelpViewer, RoleKind::Viewer, "kHelpViewer", "超文本浏览框3"},
    {RoleId::DownloadLink, RoleKind::Hyperlink, "kDownloadLink", "超级链接框1"},
    {RoleId::TutorialLink, RoleKind::Hyperlink, "kTutorialLink", "超级链接框2"},
    {RoleId::LinkRulesLink, RoleKind::Hyperlink, "kLinkRulesLink", "超级链接框3"},
    {RoleId::InstructionsRadio, RoleKind::Button, "kInstructionsRadio", "单选框1"},
    {RoleId::PreviewRadio, RoleKind::Button, "kPreviewRadio", "单选框2"},
    {RoleId::EditorRadio, RoleKind::Button, "kEditorRadio", "单选框3"},
    {RoleId::LogRadio, RoleKind::Button, "kLogRadio", "单选框4"},
    {RoleId::StartButton, RoleKind::Button, "kStartButton", "按钮1"},
    {RoleId::SaveTemplateButton, RoleKind::Button, "kSaveTemplateButton", "按钮3"},
    {RoleId::ReloadTemplateButton, RoleKind::Button, "kReloadTemplateButton", "按钮4"},
    {RoleId::StopButton, RoleKind::Button, "kStopButton", "按钮5"},
    {RoleId::NewTemplateButton, RoleKind::Button, "kNewTemplateButton", "按钮6"},
    {RoleId::ConvertSingleButton, RoleKind::Button, "kConvertSingleButton", "按钮7"},
    {RoleId::ConvertBatchButton, RoleKind::Button, "kConvertBatchButton", "按钮8"},
    {RoleId::ImportLinksButton, RoleKind::Button, "kImportLinksButton", "按钮9"},
    {RoleId::SaveLinksButton, RoleKind::Button, "kSaveLinksButton", "按钮10"},
    {RoleId::OpenFolderButton, RoleKind::Button, "kOpenFolderButton", "按钮11"},
    {RoleId::RefreshPagesButton, RoleKind::Button, "kRefreshPagesButton", "按钮更新页面"},
    {RoleId::RetryButton, RoleKind::Button, "kRetryButton", "按钮重试"},
    {RoleId::StatusStopButton, RoleKind::Button, "kStatusStopButton", "按钮停止"},
    {RoleId::CopyResultButton, RoleKind::Button, "kCopyResultButton", "按钮复制"},
}};

// Row i is role i, so role_row() is an index.
constexpr bool rows_in_order() {
  // Compares each row's id with its position, so a swapped, duplicated or missing row fails.
  for (std::size_t i = 0; i < kRoles.size(); ++i)
    if (static_cast<std::size_t>(kRoles[i].id) != i) return false;
  return true;
}
// Checked during compilation, so a misordered row breaks the build instead of making role_row
// return the wrong control at run time.
static_assert(rows_in_order());

}  // namespace

// The span views a namespace-scope array, so it stays valid for the whole program.
std::span<const RoleRow> control_roles() { return kRoles; }

}  // namespace pagloom
