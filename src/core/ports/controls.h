// The window's controls as the commands know them: one role name for every
// control the core reads or writes and the pages of its tab controls, and
// the Controls port through which the commands read and
// write them. The roles' values are the controls' object names (GBK), defined
// in controls.cpp, since core headers hold ASCII literals only. Every text
// crossing the port is GBK bytes; the Qt implementation converts at the
// boundary.
//
// The window is also the commands' shared data: the lists and fields below
// carry data from one command to the next (see context.h). Each role says
// which commands write it and which read it; the commands reach the lists
// and the product count through window_data.h, which alone knows their
// columns.
#pragma once

#include <string>
#include <string_view>

#include "text/text.h"

namespace pagloom {

// ---- generation tab ----
// 编辑框1: the keywords, one a line; typed by the user, read by the generation run.
extern const std::string_view kKeywordBox;
// 组合框1: the sort order; entry 0 set by start_up, read by the generation run.
extern const std::string_view kSortOrderBox;
// 编辑框7: the product count; typed by the user, read by the generation run
// and build_keyword_page. The conversions never write it.
extern const std::string_view kProductCountBox;
// 编辑框8: the log; emptied and appended by the generation run.
extern const std::string_view kLogBox;
// 编辑框9: the page suffix; typed by the user, read once at the start of a run.
extern const std::string_view kPageSuffixBox;
// 编辑框网站地址: the site's address; typed by the user, read by write_site_files.
extern const std::string_view kSiteAddressBox;
// 选择框跳过今天: whether a refresh of every page leaves out the pages
// written today; ticked by the user, read once at the start of the refresh.
extern const std::string_view kSkipTodayBox;
// 按钮2: the login button; caption and state set by mark_logged_in/out.
extern const std::string_view kLoginButton;

// ---- template editor ----
// 列表框1: the template folders; filled by scan_templates, its selection read
// by the template commands and the generation run.
extern const std::string_view kTemplateList;
// 编辑框2 to 编辑框5: the template in the editor (name, head, loop code, tail);
// written by load_template_into_editor, read by save_template, show_preview
// and build_keyword_page (the loop code also by affiliate_links_for_page).
extern const std::string_view kTemplateNameBox;
extern const std::string_view kHeadBox;
extern const std::string_view kLoopBox;
extern const std::string_view kTailBox;

// ---- link conversion tab ----
// 编辑框6: the text of a single conversion (one link, or a text holding
// links); typed by the user, read by convert_single.
extern const std::string_view kSingleLinkBox;
// 编辑框10: the result of a single conversion, read-only; written by convert_single.
extern const std::string_view kSingleResultBox;
// 标签9: the progress of both conversions.
extern const std::string_view kStatusLabel;
// 超级列表框2: the links to convert; rows written by import_link_file, the
// status column by convert_batch and retry_failed_links; read by both and by
// save_converted_links.
extern const std::string_view kLinkList;
// 超级列表框3: the converted links, one row per row of 超级列表框2 with its
// status; written by convert_batch and retry_failed_links, emptied by
// import_link_file, read by save_converted_links (and the window's copy
// shortcut).
extern const std::string_view kConvertedList;

// ---- hidden lists ----
// 超级列表框1: the working product list; emptied at the start of a generation
// run, written by collect_promotion_list, read by build_keyword_page and the
// generation run. The conversions leave it alone.
extern const std::string_view kWorkingList;
// 超级列表框转换链接: the rows of the last export of a conversion, numbered
// from 1; written by both conversions, emptied at the start of a generation
// run, read by no command (the list is never shown).
extern const std::string_view kResultList;

// ---- tab controls and viewers ----
// 选择夹1: the top tabs; usable during every job.
extern const std::string_view kTopTabs;
// 选择夹2: the inner pages; the page shown is set by the navigation commands.
extern const std::string_view kInnerPages;
// 超文本浏览框1: the login viewer; its address is what probe_login requests again.
extern const std::string_view kLoginViewer;
// 超文本浏览框2: the template preview (show_preview).
extern const std::string_view kPreviewViewer;
// 超文本浏览框3: the help page (show_instructions_page).
extern const std::string_view kHelpViewer;

// ---- hyperlinks, opened by open_hyperlink ----
extern const std::string_view kDownloadLink;   // 超级链接框1
extern const std::string_view kTutorialLink;   // 超级链接框2
extern const std::string_view kLinkRulesLink;  // 超级链接框3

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
  [[nodiscard]] virtual Text text(std::string_view control) const = 0;
  // The same text in UTF-8, line breaks as text() gives them, for a text that
  // may hold characters GBK cannot (which text() gives as "?").
  [[nodiscard]] virtual std::string utf8_text(std::string_view control) const = 0;
  virtual void set_text(std::string_view control, const Text& text) = 0;
  // Appends to a multi-line text box (the log box kLogBox), moves the caret
  // to the end and scrolls it into view. No line break is added.
  virtual void append(std::string_view control, const Text& text) = 0;
  virtual void set_enabled(std::string_view control, bool enabled) = 0;
  // Whether a tick box is ticked.
  [[nodiscard]] virtual bool checked(std::string_view control) const = 0;

  // The status bar along the window's foot (状态栏1), shown only while a job
  // runs: show_progress() shows it with the bar 进度条1 at `value` of
  // `maximum` and the label 标签进度 reading `label`; hide_progress() hides it.
  virtual void show_progress(int value, int maximum, const Text& label) = 0;
  virtual void hide_progress() = 0;

  // Tab controls (kTopTabs, kInnerPages). Page numbers count from 0; a
  // number out of range is brought to the nearest page.
  virtual void set_page(std::string_view control, int page) = 0;
  [[nodiscard]] virtual int page(std::string_view control) const = 0;

  // The list box kTemplateList. Selecting by index does not count as a user
  // selection; an index out of range selects nothing and changes nothing.
  virtual void list_clear(std::string_view control) = 0;
  virtual int list_add(std::string_view control, const Text& item) = 0;
  virtual void list_select(std::string_view control, int index) = 0;
  [[nodiscard]] virtual int list_selected(std::string_view control) const = 0;  // -1 when none
  [[nodiscard]] virtual Text list_item(std::string_view control, int index) const = 0;

  // The combo box kSortOrderBox: the current entry index, -1 when the typed
  // text matches no entry; and an entry's text.
  [[nodiscard]] virtual int combo_index(std::string_view control) const = 0;
  virtual void set_combo_index(std::string_view control, int index) = 0;
  [[nodiscard]] virtual Text combo_item(std::string_view control, int index) const = 0;

  // Report-style list views. A missing row or column reads as the empty text;
  // setting one does nothing.
  virtual void rows_clear(std::string_view control) = 0;
  [[nodiscard]] virtual int row_count(std::string_view control) const = 0;
  virtual int insert_row(std::string_view control) = 0;  // index of the new last row
  virtual void set_cell(std::string_view control, int row, int column, const Text& text) = 0;
  [[nodiscard]] virtual Text cell(std::string_view control, int row, int column) const = 0;

  // HTML viewers: start loading an address or a local file path and return at
  // once; the address of the document shown (empty before any navigation).
  virtual void navigate(std::string_view viewer, const Text& address) = 0;
  [[nodiscard]] virtual Text current_address(std::string_view viewer) const = 0;
};

}  // namespace pagloom
