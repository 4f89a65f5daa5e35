// The window's three seams over its Qt controls: Controls (the controls,
// found by objectName), Clock (waits that run the window's event loop) and
// Dialogs (message boxes, file dialogs, the system browser). Texts cross as
// GBK bytes; a text set through here reads back byte for byte until the user
// edits the control.
#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTreeWidget>
#include <QUrl>
#include <QWebEngineView>
#include <QWidget>
#include <array>
#include <functional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "ports/clock.h"
#include "ports/controls.h"
#include "ports/dialogs.h"
#include "qt/exact_text.h"

namespace pagloom {

// A role whose control the window lacks, or has of another kind.
class MissingControl : public std::logic_error {
 public:
  explicit MissingControl(const QString& what) : std::logic_error(what.toStdString()) {}
};

class WindowUi final : public Controls, public Clock, public Dialogs {
 public:
  // `window` holds every control as a descendant. Every role is resolved
  // here, once: a role whose control is missing or of another kind throws
  // MissingControl, naming the role and the object name.
  explicit WindowUi(QWidget& window);
  ~WindowUi() override;
  WindowUi(const WindowUi&) = delete;
  WindowUi& operator=(const WindowUi&) = delete;

  [[nodiscard]] Text text(TextControl control) const override;
  [[nodiscard]] std::string utf8_text(TextControl control) const override;
  void set_text(TextControl control, const Text& text) override;
  void set_enabled(AnyControl control, bool enabled) override;
  void append(MultiLineBox box, const Text& text) override;
  void show_progress(int value, int maximum, const Text& label) override;
  void hide_progress() override;

  void set_page(Pages pages, int page) override;
  [[nodiscard]] int page(Pages pages) const override;

  void list_clear(ListBox list) override;
  int list_add(ListBox list, const Text& item) override;
  void list_select(ListBox list, int index) override;
  [[nodiscard]] int list_selected(ListBox list) const override;
  [[nodiscard]] Text list_item(ListBox list, int index) const override;

  [[nodiscard]] int combo_index(ComboBox combo) const override;
  void set_combo_index(ComboBox combo, int index) override;
  [[nodiscard]] Text combo_item(ComboBox combo, int index) const override;

  void rows_clear(ReportList list) override;
  [[nodiscard]] int row_count(ReportList list) const override;
  int insert_row(ReportList list) override;
  void set_cell(ReportList list, int row, int column, const Text& text) override;
  [[nodiscard]] Text cell(ReportList list, int row, int column) const override;

  void navigate(Viewer viewer, const Text& address) override;
  [[nodiscard]] Text current_address(Viewer viewer) const override;

  void delay(int ms) override;
  void sleep(int ms) override;
  [[nodiscard]] long long tick_ms() const override;
  [[nodiscard]] bool checked(TickBox box) const override;
  [[nodiscard]] LocalTime local_time() const override;

  void message(const Text& text) override;
  [[nodiscard]] int ask(const Text& text, const std::vector<Text>& buttons) override;
  [[nodiscard]] std::optional<Text> choose_open_file(const Text& folder, const Text& filter) override;
  [[nodiscard]] std::optional<Text> choose_save_file(const Text& folder, const Text& filter) override;
  void open_external(const Text& address) override;

  // While set and answering true, `route` has taken care of a message
  // (held back or shown without waiting) and no modal box is shown.
  void set_message_route(std::function<bool(const QString& text)> route) {
    message_route_ = std::move(route);
  }

  // True while this class itself changes a page or a selection, so that the
  // window does not take the change for the user's.
  [[nodiscard]] bool changing_controls() const { return changing_ > 0; }

  // The control of a role, as resolved when this was built.
  [[nodiscard]] QWidget* widget(RoleId id) const { return widgets_[static_cast<std::size_t>(id)]; }
  // The same as the Qt class of the role's kind.
  [[nodiscard]] QLineEdit* resolved(EditBox role) const { return static_cast<QLineEdit*>(widget(role.id)); }
  [[nodiscard]] QPlainTextEdit* resolved(MultiLineBox role) const {
    return static_cast<QPlainTextEdit*>(widget(role.id));
  }
  [[nodiscard]] QAbstractButton* resolved(Button role) const {
    return static_cast<QAbstractButton*>(widget(role.id));
  }
  [[nodiscard]] QLabel* resolved(Hyperlink role) const { return static_cast<QLabel*>(widget(role.id)); }
  [[nodiscard]] QAbstractButton* resolved(TickBox role) const {
    return static_cast<QAbstractButton*>(widget(role.id));
  }
  [[nodiscard]] QComboBox* resolved(ComboBox role) const { return static_cast<QComboBox*>(widget(role.id)); }
  [[nodiscard]] QListWidget* resolved(ListBox role) const {
    return static_cast<QListWidget*>(widget(role.id));
  }
  [[nodiscard]] QTreeWidget* resolved(ReportList role) const {
    return static_cast<QTreeWidget*>(widget(role.id));
  }
  [[nodiscard]] QWidget* resolved(Pages role) const { return widget(role.id); }
  [[nodiscard]] QWebEngineView* resolved(Viewer role) const {
    return static_cast<QWebEngineView*>(widget(role.id));
  }

  // An HTTP(S) address as it goes on the wire (GBK bytes percent-encoded);
  // anything else as a local file path.
  [[nodiscard]] static QUrl address_url(const Text& address);

 private:
  void track_edits(QPlainTextEdit* box);
  // The exact-text memory of `w`, made on first use.
  [[nodiscard]] ExactText& memory(const QWidget* w) const;

  QWidget& window_;
  std::vector<QMetaObject::Connection> connections_;
  // Every role's control, resolved once (control_roles() order).
  std::array<QWidget*, static_cast<std::size_t>(RoleId::Count)> widgets_{};
  QWidget* status_bar_;  // 状态栏1, with the bar 进度条1 and the label 标签进度
  QProgressBar* progress_bar_;
  QLabel* progress_label_;
  // What was set in each text control; mutable as it is made on first use.
  mutable std::unordered_map<const QWidget*, ExactText> texts_;
  std::unordered_map<const QWidget*, QUrl> requested_;  // last navigation per viewer
  std::function<bool(const QString&)> message_route_;
  int changing_ = 0;
  int writing_ = 0;
};

}  // namespace pagloom
