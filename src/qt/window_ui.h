// The window's three seams over its Qt controls: Controls (the controls,
// found by objectName), Clock (waits that run the window's event loop) and
// Dialogs (message boxes, file dialogs, the system browser). Texts cross as
// GBK bytes; a text set through here reads back byte for byte until the user
// edits the control.
#pragma once

#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "ports/clock.h"
#include "ports/controls.h"
#include "ports/dialogs.h"
#include "qt/exact_text.h"

class QPlainTextEdit;

namespace pagloom {

class WindowUi final : public Controls, public Clock, public Dialogs {
 public:
  // `window` holds every control as a descendant.
  explicit WindowUi(QWidget& window);
  ~WindowUi() override;
  WindowUi(const WindowUi&) = delete;
  WindowUi& operator=(const WindowUi&) = delete;

  [[nodiscard]] Text text(std::string_view control) const override;
  [[nodiscard]] std::string utf8_text(std::string_view control) const override;
  void set_text(std::string_view control, const Text& text) override;
  void set_enabled(std::string_view control, bool enabled) override;
  void append(std::string_view control, const Text& text) override;
  void show_progress(int value, int maximum, const Text& label) override;
  void hide_progress() override;

  void set_page(std::string_view control, int page) override;
  [[nodiscard]] int page(std::string_view control) const override;

  void list_clear(std::string_view control) override;
  int list_add(std::string_view control, const Text& item) override;
  void list_select(std::string_view control, int index) override;
  [[nodiscard]] int list_selected(std::string_view control) const override;
  [[nodiscard]] Text list_item(std::string_view control, int index) const override;

  [[nodiscard]] int combo_index(std::string_view control) const override;
  void set_combo_index(std::string_view control, int index) override;
  [[nodiscard]] Text combo_item(std::string_view control, int index) const override;

  void rows_clear(std::string_view control) override;
  [[nodiscard]] int row_count(std::string_view control) const override;
  int insert_row(std::string_view control) override;
  void set_cell(std::string_view control, int row, int column, const Text& text) override;
  [[nodiscard]] Text cell(std::string_view control, int row, int column) const override;

  void navigate(std::string_view viewer, const Text& address) override;
  [[nodiscard]] Text current_address(std::string_view viewer) const override;

  void delay(int ms) override;
  void sleep(int ms) override;
  [[nodiscard]] long long tick_ms() const override;
  [[nodiscard]] bool checked(std::string_view control) const override;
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

  // An HTTP(S) address as it goes on the wire (GBK bytes percent-encoded);
  // anything else as a local file path.
  [[nodiscard]] static QUrl address_url(const Text& address);

 private:
  [[nodiscard]] QWidget* control(std::string_view name) const;
  void track_edits(QPlainTextEdit* box);
  // The exact-text memory of `w`, made on first use.
  [[nodiscard]] ExactText& memory(const QWidget* w) const;

  QWidget& window_;
  std::vector<QMetaObject::Connection> connections_;
  mutable std::unordered_map<std::string, QPointer<QWidget>> controls_;
  // What was set in each text control; mutable as it is made on first use.
  mutable std::unordered_map<const QWidget*, ExactText> texts_;
  std::unordered_map<const QWidget*, QUrl> requested_;  // last navigation per viewer
  std::function<bool(const QString&)> message_route_;
  int changing_ = 0;
  int writing_ = 0;
};

}  // namespace pagloom
