// In-memory window for unit tests of the commands, behind all three of the
// window's seams (controls, clock, dialogs): every control is a bag of
// state reached by its role, of the role's kind (a test cannot set up a
// control by a name the window does not have), delay() advances a fake clock and lets the test act
// "during" the wait, and dialogs are answered from queues.
#pragma once

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fakes/fake_text_codec.h"
#include "ports/clock.h"
#include "ports/controls.h"
#include "ports/dialogs.h"

namespace pagloom::testing {

// State per control, reached only through a role of kind `Role`.
template <typename Role, typename Value>
class ByRole {
 public:
  Value& operator[](Role role) { return values_[role.id]; }
  // The state of `role`; nullptr when never set.
  [[nodiscard]] const Value* find(Role role) const {
    const auto it = values_.find(role.id);
    return it == values_.end() ? nullptr : &it->second;
  }
  void erase(Role role) { values_.erase(role.id); }
  void clear() { values_.clear(); }

 private:
  std::map<RoleId, Value> values_;
};

class FakeUi final : public Controls, public Clock, public Dialogs {
 public:
  struct ListView {
    std::vector<std::vector<Text>> rows;
  };
  struct ListBox {
    std::vector<Text> items;
    int selected = -1;
  };
  struct Combo {
    std::vector<Text> items;
    int index = 0;
  };

  // Controls.
  ByRole<TextControl, Text> texts;
  ByRole<TextControl, std::string> utf8_texts;  // see utf8_text
  ByRole<AnyControl, bool> disabled;
  ByRole<TickBox, bool> ticked;
  ByRole<Pages, int> pages;
  ByRole<pagloom::ListBox, ListBox> list_boxes;
  ByRole<ComboBox, Combo> combos;
  ByRole<ReportList, ListView> list_views;
  ByRole<Viewer, Text> addresses;
  ByRole<Viewer, std::vector<Text>> navigations;

  // Waits: the fake clock in ms, every delay and sleep in call order.
  long long clock_ms = 0;
  // The wall clock local_time() gives; it does not move by itself.
  LocalTime now{2026, 12, 13, 9, 5};
  std::vector<int> delays;
  std::vector<int> sleeps;
  // Called inside every delay(ms) after the clock moved: the place where a
  // test "clicks" during a wait.
  std::function<void(int ms)> on_delay;

  // Dialogs.
  std::vector<Text> messages;
  std::vector<Text> questions;
  std::deque<int> choices;  // answers to the questions in order; the last button when none is left
  std::deque<std::optional<Text>> open_answers;
  std::deque<std::optional<Text>> save_answers;
  std::vector<Text> save_filters;  // the filter of every save dialog shown
  std::vector<Text> opened_externally;

  Text text(TextControl control) const override {
    const Text* found = texts.find(control);
    return found ? *found : Text();
  }
  void set_text(TextControl control, const Text& text) override {
    texts[control] = text;
    utf8_texts.erase(control);
  }
  // A control's UTF-8 text where it holds characters GBK cannot; otherwise
  // its GBK text converted.
  std::string utf8_text(TextControl control) const override {
    if (const std::string* found = utf8_texts.find(control)) return *found;
    return FakeTextCodec().utf8_from_gbk(text(control));
  }
  void set_enabled(AnyControl control, bool enabled) override { disabled[control] = !enabled; }
  // What set_enabled last made of the control; enabled when never set.
  bool is_enabled(AnyControl control) const {
    const bool* found = disabled.find(control);
    return !found || !*found;
  }
  bool checked(TickBox box) const override {
    const bool* found = ticked.find(box);
    return found && *found;
  }
  void append(MultiLineBox box, const Text& text) override { texts[box] += text; }

  // The status bar: whether it shows, and all it showed, with the fake
  // clock's time.
  struct Progress {
    int value;
    int maximum;
    Text label;
    long long at_ms;
  };
  bool progress_shown = false;
  std::vector<Progress> progress;
  void show_progress(int value, int maximum, const Text& label) override {
    progress_shown = true;
    progress.push_back({value, maximum, label, clock_ms});
  }
  void hide_progress() override { progress_shown = false; }

  void set_page(Pages control, int page) override { pages[control] = page; }
  int page(Pages control) const override {
    const int* found = pages.find(control);
    return found ? *found : 0;
  }

  void list_clear(pagloom::ListBox control) override { list_boxes[control] = {}; }
  int list_add(pagloom::ListBox control, const Text& item) override {
    auto& box = list_boxes[control];
    box.items.push_back(item);
    return static_cast<int>(box.items.size()) - 1;
  }
  void list_select(pagloom::ListBox control, int index) override {
    auto& box = list_boxes[control];
    if (index >= 0 && index < static_cast<int>(box.items.size())) box.selected = index;
  }
  int list_selected(pagloom::ListBox control) const override {
    const ListBox* found = list_boxes.find(control);
    return found ? found->selected : -1;
  }
  Text list_item(pagloom::ListBox control, int index) const override {
    const ListBox* found = list_boxes.find(control);
    if (!found || index < 0 || index >= static_cast<int>(found->items.size())) return {};
    return found->items[static_cast<std::size_t>(index)];
  }

  int combo_index(ComboBox control) const override {
    const Combo* found = combos.find(control);
    return found ? found->index : -1;
  }
  void set_combo_index(ComboBox control, int index) override { combos[control].index = index; }
  Text combo_item(ComboBox control, int index) const override {
    const Combo* found = combos.find(control);
    if (!found || index < 0 || index >= static_cast<int>(found->items.size())) return {};
    return found->items[static_cast<std::size_t>(index)];
  }

  void rows_clear(ReportList control) override { list_views[control].rows.clear(); }
  int row_count(ReportList control) const override {
    const ListView* found = list_views.find(control);
    return found ? static_cast<int>(found->rows.size()) : 0;
  }
  int insert_row(ReportList control) override {
    auto& view = list_views[control];
    view.rows.emplace_back();
    return static_cast<int>(view.rows.size()) - 1;
  }
  void set_cell(ReportList control, int row, int column, const Text& text) override {
    auto& view = list_views[control];
    if (row < 0 || row >= static_cast<int>(view.rows.size()) || column < 0 || column >= kColumns) return;
    auto& cells = view.rows[static_cast<std::size_t>(row)];
    if (cells.size() <= static_cast<std::size_t>(column)) cells.resize(static_cast<std::size_t>(column) + 1);
    cells[static_cast<std::size_t>(column)] = text;
  }
  Text cell(ReportList control, int row, int column) const override {
    const ListView* found = list_views.find(control);
    if (!found || row < 0 || row >= static_cast<int>(found->rows.size()) || column < 0) return {};
    const auto& cells = found->rows[static_cast<std::size_t>(row)];
    return static_cast<std::size_t>(column) < cells.size() ? cells[static_cast<std::size_t>(column)] : Text();
  }

  void navigate(Viewer viewer, const Text& address) override {
    navigations[viewer].push_back(address);
    addresses[viewer] = address;
  }
  Text current_address(Viewer viewer) const override {
    const Text* found = addresses.find(viewer);
    return found ? *found : Text();
  }

  void delay(int ms) override {
    delays.push_back(ms);
    if (ms <= 0) return;
    clock_ms += ms + 1;
    if (on_delay) on_delay(ms);
  }
  void sleep(int ms) override {
    sleeps.push_back(ms);
    if (ms > 0) clock_ms += ms;
  }
  long long tick_ms() const override { return clock_ms; }
  LocalTime local_time() const override { return now; }

  void message(const Text& text) override { messages.push_back(text); }
  int ask(const Text& text, const std::vector<Text>& buttons) override {
    questions.push_back(text);
    if (choices.empty()) return static_cast<int>(buttons.size()) - 1;
    const int choice = choices.front();
    choices.pop_front();
    return choice;
  }
  std::optional<Text> choose_open_file(const Text&, const Text&) override { return pop(open_answers); }
  std::optional<Text> choose_save_file(const Text&, const Text& filter) override {
    save_filters.push_back(filter);
    return pop(save_answers);
  }
  void open_external(const Text& address) override { opened_externally.push_back(address); }

  // Rows of a list view as written, padded to `columns` cells.
  std::vector<std::vector<Text>> rows(ReportList control, int columns) const {
    std::vector<std::vector<Text>> out;
    for (int r = 0; r < row_count(control); ++r) {
      std::vector<Text> row;
      for (int c = 0; c < columns; ++c) row.push_back(cell(control, r, c));
      out.push_back(row);
    }
    return out;
  }

 private:
  static constexpr int kColumns = 4;
  static std::optional<Text> pop(std::deque<std::optional<Text>>& answers) {
    if (answers.empty()) return std::nullopt;
    auto answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

}  // namespace pagloom::testing
