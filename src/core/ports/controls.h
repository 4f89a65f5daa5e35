// The window's controls as the commands know them: one role for every
// control the core reads or writes and for every button the window wires to
// a command, typed by the control's kind; the pages of its tab controls; and
// the Controls port through which the commands read and write them. The
// roles' object names (GBK) are in controls.cpp, since core headers hold
// ASCII literals only. Every text crossing the port is GBK bytes; the Qt
// implementation converts at the boundary.
//
// The window is also the commands' shared data: the lists and fields below
// carry data from one command to the next (see context.h). Each role says
// which commands write it and which read it; the commands reach the lists
// and the product count through window_data.h, which alone knows their
// columns.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "text/text.h"

namespace pagloom {

// What kind of control a role names: what the Controls operations may do
// with it. The window checks each role's control against its kind once,
// when it is built.
enum class RoleKind : unsigned char {
  EditBox,       // a one-line edit box
  MultiLineBox,  // a multi-line edit box
  Label,
  Button,      // a push or radio button
  TickBox,     // a check box
  ComboBox,    // an editable drop-down
  ListBox,     // a list of single items
  ReportList,  // a list of rows and columns
  Pages,       // a tab control, with or without its strip
  Viewer,      // an HTML viewer
  Hyperlink,   // a label that opens an address when clicked
};

// Every role, numbered: the index of its row in control_roles().
enum class RoleId : unsigned char {
  KeywordBox,
  SortOrderBox,
  ProductCountBox,
  LogBox,
  PageSuffixBox,
  SiteAddressBox,
  SkipTodayBox,
  LoginButton,
  TemplateList,
  TemplateNameBox,
  HeadBox,
  LoopBox,
  TailBox,
  SingleLinkBox,
  SingleResultBox,
  StatusLabel,
  LinkList,
  ConvertedList,
  WorkingList,
  ResultList,
  TopTabs,
  InnerPages,
  LoginViewer,
  PreviewViewer,
  HelpViewer,
  DownloadLink,
  TutorialLink,
  LinkRulesLink,
  InstructionsRadio,
  PreviewRadio,
  EditorRadio,
  LogRadio,
  StartButton,
  SaveTemplateButton,
  ReloadTemplateButton,
  StopButton,
  NewTemplateButton,
  ConvertSingleButton,
  ConvertBatchButton,
  ImportLinksButton,
  SaveLinksButton,
  OpenFolderButton,
  RefreshPagesButton,
  RetryButton,
  StatusStopButton,
  CopyResultButton,
  Count,
};

// A role of one kind: a Controls operation takes only the kinds it works on,
// so that, say, a list operation on an edit box does not compile.
template <RoleKind Kind>
struct ControlRole {
  static constexpr RoleKind kKind = Kind;
  RoleId id;
  friend constexpr bool operator==(ControlRole, ControlRole) = default;
};
using EditBox = ControlRole<RoleKind::EditBox>;
using MultiLineBox = ControlRole<RoleKind::MultiLineBox>;
using Label = ControlRole<RoleKind::Label>;
using Button = ControlRole<RoleKind::Button>;
using TickBox = ControlRole<RoleKind::TickBox>;
using ComboBox = ControlRole<RoleKind::ComboBox>;
using ListBox = ControlRole<RoleKind::ListBox>;
using ReportList = ControlRole<RoleKind::ReportList>;
using Pages = ControlRole<RoleKind::Pages>;
using Viewer = ControlRole<RoleKind::Viewer>;
using Hyperlink = ControlRole<RoleKind::Hyperlink>;

// A control that shows a text: an edit box, a label or a button's caption.
struct TextControl {
  template <RoleKind Kind>
  requires(Kind == RoleKind::EditBox || Kind == RoleKind::MultiLineBox || Kind == RoleKind::Label ||
           Kind == RoleKind::Button) constexpr TextControl(ControlRole<Kind> role)
      : id(role.id) {}  // converts by design
  RoleId id;
};

// Any control, for what every control can do (be enabled or disabled).
struct AnyControl {
  template <RoleKind Kind>
  constexpr AnyControl(ControlRole<Kind> role) : id(role.id) {}  // converts by design
  RoleId id;
};

// One row of the role table.
struct RoleRow {
  RoleId id;
  RoleKind kind;
  std::string_view role;         // "kKeywordBox"
  std::string_view object_name;  // the control's object name, GBK
};
// Every role, in RoleId order (controls.cpp).
[[nodiscard]] std::span<const RoleRow> control_roles();
[[nodiscard]] inline const RoleRow& role_row(RoleId id) {
  return control_roles()[static_cast<std::size_t>(id)];
}

// ---- generation tab ----
// 编辑框1: the keywords, one a line; typed by the user, read by the generation run.
inline constexpr MultiLineBox kKeywordBox{RoleId::KeywordBox};
// 组合框1: the sort order; entry 0 set by start_up, read by the generation run.
inline constexpr ComboBox kSortOrderBox{RoleId::SortOrderBox};
// 编辑框7: the product count; typed by the user, read by the generation run
// and build_keyword_page. The conversions never write it.
inline constexpr EditBox kProductCountBox{RoleId::ProductCountBox};
// 编辑框8: the log; emptied and appended by the generation run.
inline constexpr MultiLineBox kLogBox{RoleId::LogBox};
// 编辑框9: the page suffix; typed by the user, read once at the start of a run.
inline constexpr EditBox kPageSuffixBox{RoleId::PageSuffixBox};
// 编辑框网站地址: the site's address; typed by the user, read by write_site_files.
inline constexpr EditBox kSiteAddressBox{RoleId::SiteAddressBox};
// 选择框跳过今天: whether a refresh of every page leaves out the pages
// written today; ticked by the user, read once at the start of the refresh.
inline constexpr TickBox kSkipTodayBox{RoleId::SkipTodayBox};
// 按钮2: the login button; caption and state set by mark_logged_in/out.
inline constexpr Button kLoginButton{RoleId::LoginButton};

// ---- template editor ----
// 列表框1: the template folders; filled by scan_templates, its selection read
// by the template commands and the generation run.
inline constexpr ListBox kTemplateList{RoleId::TemplateList};
// 编辑框2 to 编辑框5: the template in the editor (name, head, loop code, tail);
// written by load_template_into_editor, read by save_template, show_preview
// and build_keyword_page (the loop code also by affiliate_links_for_page).
inline constexpr EditBox kTemplateNameBox{RoleId::TemplateNameBox};
inline constexpr MultiLineBox kHeadBox{RoleId::HeadBox};
inline constexpr MultiLineBox kLoopBox{RoleId::LoopBox};
inline constexpr MultiLineBox kTailBox{RoleId::TailBox};

// ---- link conversion tab ----
// 编辑框6: the text of a single conversion (one link, or a text holding
// links); typed by the user, read by convert_single.
inline constexpr EditBox kSingleLinkBox{RoleId::SingleLinkBox};
// 编辑框10: the result of a single conversion, read-only; written by convert_single.
inline constexpr EditBox kSingleResultBox{RoleId::SingleResultBox};
// 标签9: the progress of both conversions.
inline constexpr Label kStatusLabel{RoleId::StatusLabel};
// 超级列表框2: the links to convert; rows written by import_link_file, the
// status column by convert_batch and retry_failed_links; read by both and by
// save_converted_links.
inline constexpr ReportList kLinkList{RoleId::LinkList};
// 超级列表框3: the converted links, one row per row of 超级列表框2 with its
// status; written by convert_batch and retry_failed_links, emptied by
// import_link_file, read by save_converted_links (and the window's copy
// shortcut).
inline constexpr ReportList kConvertedList{RoleId::ConvertedList};

// ---- hidden lists ----
// 超级列表框1: the working product list; emptied at the start of a generation
// run, written by collect_promotion_list, read by build_keyword_page and the
// generation run. The conversions leave it alone.
inline constexpr ReportList kWorkingList{RoleId::WorkingList};
// 超级列表框转换链接: the rows of the last export of a conversion, numbered
// from 1; written by both conversions, emptied at the start of a generation
// run, read by no command (the list is never shown).
inline constexpr ReportList kResultList{RoleId::ResultList};

// ---- tab controls and viewers ----
// 选择夹1: the top tabs; usable during every job.
inline constexpr Pages kTopTabs{RoleId::TopTabs};
// 选择夹2: the inner pages; the page shown is set by the navigation commands.
inline constexpr Pages kInnerPages{RoleId::InnerPages};
// 超文本浏览框1: the login viewer; its address is what probe_login requests again.
inline constexpr Viewer kLoginViewer{RoleId::LoginViewer};
// 超文本浏览框2: the template preview (show_preview).
inline constexpr Viewer kPreviewViewer{RoleId::PreviewViewer};
// 超文本浏览框3: the help page (show_instructions_page).
inline constexpr Viewer kHelpViewer{RoleId::HelpViewer};

// ---- hyperlinks, opened by open_hyperlink ----
inline constexpr Hyperlink kDownloadLink{RoleId::DownloadLink};    // 超级链接框1
inline constexpr Hyperlink kTutorialLink{RoleId::TutorialLink};    // 超级链接框2
inline constexpr Hyperlink kLinkRulesLink{RoleId::LinkRulesLink};  // 超级链接框3

// ---- buttons the window wires to commands (its {role, command} table) ----
// 单选框1: shows the help page (show_instructions_page).
inline constexpr Button kInstructionsRadio{RoleId::InstructionsRadio};
// 单选框2: shows the template preview (show_preview).
inline constexpr Button kPreviewRadio{RoleId::PreviewRadio};
// 单选框3: shows the template editor (show_template_editor).
inline constexpr Button kEditorRadio{RoleId::EditorRadio};
// 单选框4: shows the log page (show_log_page).
inline constexpr Button kLogRadio{RoleId::LogRadio};
// 按钮1: starts a generation run (start_generation).
inline constexpr Button kStartButton{RoleId::StartButton};
// 按钮3: saves the template in the editor (save_template).
inline constexpr Button kSaveTemplateButton{RoleId::SaveTemplateButton};
// 按钮4: loads the selected template again (reload_template).
inline constexpr Button kReloadTemplateButton{RoleId::ReloadTemplateButton};
// 按钮5: asks the job under way to stop (request_stop).
inline constexpr Button kStopButton{RoleId::StopButton};
// 按钮6: makes a new template (new_template).
inline constexpr Button kNewTemplateButton{RoleId::NewTemplateButton};
// 按钮7: converts the single link (convert_single).
inline constexpr Button kConvertSingleButton{RoleId::ConvertSingleButton};
// 按钮8: converts the link list (convert_batch).
inline constexpr Button kConvertBatchButton{RoleId::ConvertBatchButton};
// 按钮9: adds a link file to the link list (import_link_file).
inline constexpr Button kImportLinksButton{RoleId::ImportLinksButton};
// 按钮10: saves the converted links (save_converted_links).
inline constexpr Button kSaveLinksButton{RoleId::SaveLinksButton};
// 按钮11: opens the template folder (open_template_folder).
inline constexpr Button kOpenFolderButton{RoleId::OpenFolderButton};
// 按钮更新页面: refreshes every page made (refresh_pages).
inline constexpr Button kRefreshPagesButton{RoleId::RefreshPagesButton};
// 按钮重试: converts the failed links again (retry_failed_links).
inline constexpr Button kRetryButton{RoleId::RetryButton};
// 按钮停止: the status bar's stop button (request_stop).
inline constexpr Button kStatusStopButton{RoleId::StatusStopButton};
// 按钮复制: copies the single conversion's result to the clipboard.
inline constexpr Button kCopyResultButton{RoleId::CopyResultButton};

// Pages of kInnerPages.
enum InnerPage : int {
  kLoginPage = 0,
  kEditorPage = 1,
  kLogPage = 2,
  kPreviewPage = 3,
  kInstructionsPage = 4,
};

// Pages of kTopTabs.
inline constexpr int kGenerationTab = 0;
inline constexpr int kConversionTab = 1;

// The controls of the window. The log (kLogBox) is a multi-line text box like
// the others: a job writes it with append(). The status bar is a control too,
// shown only while a job runs, so its display is here as well.
class Controls {
 public:
  virtual ~Controls() = default;

  // Caption or content of an edit box, label, button or radio button.
  [[nodiscard]] virtual Text text(TextControl control) const = 0;
  // The same text in UTF-8, line breaks as text() gives them, for a text that
  // may hold characters GBK cannot (which text() gives as "?").
  [[nodiscard]] virtual std::string utf8_text(TextControl control) const = 0;
  virtual void set_text(TextControl control, const Text& text) = 0;
  // Appends to a multi-line text box (the log box kLogBox), moves the caret
  // to the end and scrolls it into view. No line break is added.
  virtual void append(MultiLineBox box, const Text& text) = 0;
  virtual void set_enabled(AnyControl control, bool enabled) = 0;
  // Whether a tick box is ticked.
  [[nodiscard]] virtual bool checked(TickBox box) const = 0;

  // The status bar along the window's foot (状态栏1), shown only while a job
  // runs: show_progress() shows it with the bar 进度条1 at `value` of
  // `maximum` and the label 标签进度 reading `label`; hide_progress() hides it.
  virtual void show_progress(int value, int maximum, const Text& label) = 0;
  virtual void hide_progress() = 0;

  // Tab controls (kTopTabs, kInnerPages). Page numbers count from 0; a
  // number out of range is brought to the nearest page.
  virtual void set_page(Pages pages, int page) = 0;
  [[nodiscard]] virtual int page(Pages pages) const = 0;

  // The list box kTemplateList. Selecting by index does not count as a user
  // selection; an index out of range selects nothing and changes nothing.
  virtual void list_clear(ListBox list) = 0;
  virtual int list_add(ListBox list, const Text& item) = 0;
  virtual void list_select(ListBox list, int index) = 0;
  [[nodiscard]] virtual int list_selected(ListBox list) const = 0;  // -1 when none
  [[nodiscard]] virtual Text list_item(ListBox list, int index) const = 0;

  // The combo box kSortOrderBox: the current entry index, -1 when the typed
  // text matches no entry; and an entry's text.
  [[nodiscard]] virtual int combo_index(ComboBox combo) const = 0;
  virtual void set_combo_index(ComboBox combo, int index) = 0;
  [[nodiscard]] virtual Text combo_item(ComboBox combo, int index) const = 0;

  // Report-style list views. A missing row or column reads as the empty text;
  // setting one does nothing.
  virtual void rows_clear(ReportList list) = 0;
  [[nodiscard]] virtual int row_count(ReportList list) const = 0;
  virtual int insert_row(ReportList list) = 0;  // index of the new last row
  virtual void set_cell(ReportList list, int row, int column, const Text& text) = 0;
  [[nodiscard]] virtual Text cell(ReportList list, int row, int column) const = 0;

  // HTML viewers: start loading an address or a local file path and return at
  // once; the address of the document shown (empty before any navigation).
  virtual void navigate(Viewer viewer, const Text& address) = 0;
  [[nodiscard]] virtual Text current_address(Viewer viewer) const = 0;
};

}  // namespace pagloom
