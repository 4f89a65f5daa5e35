#include "qt/window_ui.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QWebEngineView>
#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

#include "qt/dialogs.h"
#include "qt/event_wait.h"
#include "qt/exact_text.h"
#include "qt/gbk.h"
#include "qt/page_container.h"
#include "qt/qt_file_system.h"
#include "text/address.h"

namespace pagloom {

namespace {

constexpr int kGbkRole = Qt::UserRole;  // the exact GBK bytes of a list item or cell

// How `w` shows a text (see ExactText).
ExactText::Shape shape_of(const QWidget* w) {
  if (qobject_cast<const QPlainTextEdit*>(w)) return ExactText::Shape::Box;
  if (qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w))
    return ExactText::Shape::Lines;
  return ExactText::Shape::OneLine;
}

// Long lines are shown cut (cut_long_lines) in a read-only box; these
// properties keep the box's own read-only state and tool tip meanwhile.
constexpr char kCutProperty[] = "pagloomCutLines";
constexpr char kReadOnlyProperty[] = "pagloomReadOnly";
constexpr char kToolTipProperty[] = "pagloomToolTip";

// Shows `shown` in `box`, its long lines cut (the box read-only meanwhile);
// a box that no longer needs cutting gets its own read-only state and tool
// tip back.
void show_in_box(QPlainTextEdit* box, const QString& shown) {
  const std::optional<QString> cut = cut_long_lines(shown);
  const bool was_cut = box->property(kCutProperty).toBool();
  if (cut && !was_cut) {
    box->setProperty(kCutProperty, true);
    box->setProperty(kReadOnlyProperty, box->isReadOnly());
    box->setProperty(kToolTipProperty, box->toolTip());
    box->setReadOnly(true);
    box->setToolTip(QStringLiteral("此框中有过长的行，只显示开头；此框只读，保存时原样保留全部内容。"));
  } else if (!cut && was_cut) {
    box->setProperty(kCutProperty, false);
    box->setReadOnly(box->property(kReadOnlyProperty).toBool());
    box->setToolTip(box->property(kToolTipProperty).toString());
  }
  box->setPlainText(cut ? *cut : shown);
}

// What the control shows now, as Qt text.
QString shown_text(const QWidget* w) {
  if (auto* box = qobject_cast<const QPlainTextEdit*>(w)) return box->toPlainText();
  if (auto* edit = qobject_cast<const QLineEdit*>(w)) return edit->text();
  if (auto* label = qobject_cast<const QLabel*>(w)) return label->text();
  if (auto* button = qobject_cast<const QAbstractButton*>(w)) return button->text();
  if (auto* group = qobject_cast<const QGroupBox*>(w)) return group->title();
  if (auto* combo = qobject_cast<const QComboBox*>(w)) return combo->currentText();
  return {};
}

// Whether set_text() can show a text in `w`.
bool takes_text(const QWidget* w) {
  if (auto* combo = qobject_cast<const QComboBox*>(w)) return combo->isEditable();
  return qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QLineEdit*>(w) ||
         qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w) ||
         qobject_cast<const QGroupBox*>(w);
}

std::optional<Text> choose_file(QWidget* parent, bool save, const Text& folder, const Text& filter) {
  const auto chosen =
      FileDialogs::choose(parent, {save, QtFileSystem::native_path(folder), from_gbk(filter)});
  if (!chosen) return std::nullopt;
  return to_gbk(*chosen);
}

}  // namespace

WindowUi::WindowUi(QWidget& window) : window_(window) {
  for (QPlainTextEdit* box : window_.findChildren<QPlainTextEdit*>()) track_edits(box);
}

WindowUi::~WindowUi() {
  for (const auto& connection : connections_) QObject::disconnect(connection);
}

void WindowUi::track_edits(QPlainTextEdit* box) {
  // Any change not made here (typing, pasting, undo) ends the exact copy.
  connections_.push_back(QObject::connect(box->document(), &QTextDocument::contentsChange, box,
                                          [this, box](int, int removed, int added) {
                                            if (writing_ == 0 && (removed || added)) memory(box).edited();
                                          }));
}

QWidget* WindowUi::control(std::string_view name) const {
  const std::string key(name);
  if (auto it = controls_.find(key); it != controls_.end() && it->second) return it->second;
  QWidget* w = window_.findChild<QWidget*>(from_gbk(name));
  if (w) controls_[key] = w;
  return w;
}

ExactText& WindowUi::memory(const QWidget* w) const {
  return texts_.try_emplace(w, shape_of(w)).first->second;
}

Text WindowUi::text(std::string_view name) const {
  const QWidget* w = control(name);
  return w ? memory(w).text(shown_text(w)) : Text();
}

std::string WindowUi::utf8_text(std::string_view name) const {
  const QWidget* w = control(name);
  return w ? memory(w).utf8(shown_text(w)) : std::string();
}

void WindowUi::set_text(std::string_view name, const Text& text) {
  QWidget* w = control(name);
  if (!w || !takes_text(w)) return;
  ExactText& exact = memory(w);
  const QString shown = exact.set(text);
  ++writing_;
  if (auto* box = qobject_cast<QPlainTextEdit*>(w)) {
    show_in_box(box, shown);
  } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    edit->setText(shown);
  } else if (auto* label = qobject_cast<QLabel*>(w)) {
    label->setText(shown);
  } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
    button->setText(shown);
  } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
    group->setTitle(shown);
  } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
    combo->setEditText(shown);
  }
  --writing_;
  exact.settle(shown_text(w));
}

void WindowUi::set_enabled(std::string_view name, bool enabled) {
  if (QWidget* w = control(name)) w->setEnabled(enabled);
}

void WindowUi::append(std::string_view name, const Text& text) {
  auto* box = qobject_cast<QPlainTextEdit*>(control(name));
  if (!box) return;
  const QString added = memory(box).append(text, [box] { return box->toPlainText(); });
  ++writing_;
  QTextCursor end(box->document());
  end.movePosition(QTextCursor::End);
  end.insertText(added);
  --writing_;
  box->moveCursor(QTextCursor::End);
  box->ensureCursorVisible();
}

void WindowUi::show_progress(int value, int maximum, const Text& label) {
  const int top = std::max(maximum, 1);
  if (auto* bar = window_.findChild<QProgressBar*>(QStringLiteral("进度条1"))) {
    bar->setRange(0, top);
    bar->setValue(std::clamp(value, 0, top));
  }
  if (auto* shown = window_.findChild<QLabel*>(QStringLiteral("标签进度"))) shown->setText(from_gbk(label));
  if (auto* status = window_.findChild<QWidget*>(QStringLiteral("状态栏1"))) {
    status->show();
    status->raise();
  }
}

void WindowUi::hide_progress() {
  if (auto* status = window_.findChild<QWidget*>(QStringLiteral("状态栏1"))) status->hide();
}

void WindowUi::set_page(std::string_view name, int page) {
  QWidget* container = control(name);
  const int count = page_container::count(container);
  if (count == 0) return;
  ++changing_;
  page_container::set_current(container, std::clamp(page, 0, count - 1));
  --changing_;
}

int WindowUi::page(std::string_view name) const {
  return std::max(page_container::current(control(name)), 0);
}

void WindowUi::list_clear(std::string_view name) {
  if (auto* list = qobject_cast<QListWidget*>(control(name))) {
    ++changing_;
    list->clear();
    --changing_;
  }
}

int WindowUi::list_add(std::string_view name, const Text& item) {
  auto* list = qobject_cast<QListWidget*>(control(name));
  if (!list) return -1;
  auto* entry = new QListWidgetItem(from_gbk(item));
  entry->setData(kGbkRole, QByteArray(item.data(), static_cast<qsizetype>(item.size())));
  ++changing_;
  list->addItem(entry);
  --changing_;
  return list->count() - 1;
}

void WindowUi::list_select(std::string_view name, int index) {
  auto* list = qobject_cast<QListWidget*>(control(name));
  if (!list || index < 0 || index >= list->count()) return;
  ++changing_;
  list->setCurrentRow(index);
  --changing_;
}

int WindowUi::list_selected(std::string_view name) const {
  auto* list = qobject_cast<QListWidget*>(control(name));
  if (!list) return -1;
  QListWidgetItem* current = list->currentItem();
  return current && current->isSelected() ? list->row(current) : -1;
}

Text WindowUi::list_item(std::string_view name, int index) const {
  auto* list = qobject_cast<QListWidget*>(control(name));
  if (!list || index < 0 || index >= list->count()) return {};
  return list->item(index)->data(kGbkRole).toByteArray().toStdString();
}

int WindowUi::combo_index(std::string_view name) const {
  auto* combo = qobject_cast<QComboBox*>(control(name));
  if (!combo) return -1;
  const int index = combo->currentIndex();
  // Typed text that is not the entry's own text selects no entry.
  if (index < 0 || (combo->isEditable() && combo->currentText() != combo->itemText(index))) return -1;
  return index;
}

void WindowUi::set_combo_index(std::string_view name, int index) {
  auto* combo = qobject_cast<QComboBox*>(control(name));
  if (!combo) return;
  combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

Text WindowUi::combo_item(std::string_view name, int index) const {
  auto* combo = qobject_cast<QComboBox*>(control(name));
  if (!combo || index < 0 || index >= combo->count()) return {};
  return to_gbk(combo->itemText(index));
}

void WindowUi::rows_clear(std::string_view name) {
  if (auto* view = qobject_cast<QTreeWidget*>(control(name))) view->clear();
}

int WindowUi::row_count(std::string_view name) const {
  auto* view = qobject_cast<QTreeWidget*>(control(name));
  return view ? view->topLevelItemCount() : 0;
}

int WindowUi::insert_row(std::string_view name) {
  auto* view = qobject_cast<QTreeWidget*>(control(name));
  if (!view) return -1;
  view->addTopLevelItem(new QTreeWidgetItem());
  return view->topLevelItemCount() - 1;
}

void WindowUi::set_cell(std::string_view name, int row, int column, const Text& text) {
  auto* view = qobject_cast<QTreeWidget*>(control(name));
  if (!view || column < 0 || column >= view->columnCount()) return;
  QTreeWidgetItem* item = row >= 0 ? view->topLevelItem(row) : nullptr;
  if (!item) return;
  item->setData(column, kGbkRole, QByteArray(text.data(), static_cast<qsizetype>(text.size())));
  item->setText(column, from_gbk(text));
}

Text WindowUi::cell(std::string_view name, int row, int column) const {
  auto* view = qobject_cast<QTreeWidget*>(control(name));
  if (!view || column < 0 || column >= view->columnCount()) return {};
  QTreeWidgetItem* item = row >= 0 ? view->topLevelItem(row) : nullptr;
  if (!item) return {};
  return item->data(column, kGbkRole).toByteArray().toStdString();
}

QUrl WindowUi::address_url(const Text& address) {
  if (is_web_address(address)) {
    // QUrl reads raw bytes as UTF-8, so the GBK bytes go in percent-encoded.
    const QByteArray wire = QByteArray::fromStdString(wire_address(address));
    QUrl url = QUrl::fromEncoded(wire, QUrl::StrictMode);
    if (!url.isValid()) url = QUrl::fromEncoded(wire, QUrl::TolerantMode);
    return url;
  }
  if (address.empty()) return {};
  return QUrl::fromLocalFile(QtFileSystem::native_path(address));
}

void WindowUi::navigate(std::string_view name, const Text& address) {
  auto* view = qobject_cast<QWebEngineView*>(control(name));
  if (!view) return;
  const QUrl url = address_url(address);
  requested_[view] = url;
  if (url.isLocalFile() && !QFileInfo(url.toLocalFile()).isFile()) {
    // The engine would show its own error page, in English: say it plainly.
    view->setHtml(
        QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>找不到文件</title>"
                       "</head><body><p>找不到文件：%1</p></body></html>")
            .arg(url.toLocalFile().toHtmlEscaped()));
    return;
  }
  view->load(url);
}

Text WindowUi::current_address(std::string_view name) const {
  auto* view = qobject_cast<QWebEngineView*>(control(name));
  if (!view) return {};
  QUrl url = view->url();
  // Until the engine commits the first navigation it reports no address.
  if (url.isEmpty()) {
    auto it = requested_.find(view);
    if (it == requested_.end()) return {};
    url = it->second;
  }
  if (url.isLocalFile()) return to_gbk(url.toLocalFile());
  return url.toEncoded().toStdString();
}

void WindowUi::delay(int ms) { wait_in_event_loop(ms, QEventLoop::AllEvents); }

// A pause inside a step of a job: the window repaints meanwhile, and a click
// runs only when the job's locks make it safe (qt/event_wait.h).
void WindowUi::sleep(int ms) { wait_in_event_loop(ms, wait_events()); }

long long WindowUi::tick_ms() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool WindowUi::checked(std::string_view name) const {
  auto* box = qobject_cast<QAbstractButton*>(control(name));
  return box && box->isChecked();
}

LocalTime WindowUi::local_time() const {
  const QDateTime now = QDateTime::currentDateTime();
  const QDate d = now.date();
  const QTime t = now.time();
  return {d.year(), d.month(), d.day(), t.hour(), t.minute()};
}

void WindowUi::message(const Text& text) {
  const QString shown = from_gbk(text);
  if (message_route_ && message_route_(shown)) return;
  MessageBoxes::show(shown);
}

int WindowUi::ask(const Text& text, const std::vector<Text>& buttons) {
  QStringList captions;
  for (const Text& caption : buttons) captions << from_gbk(caption);
  return MessageBoxes::ask(from_gbk(text), captions);
}

std::optional<Text> WindowUi::choose_open_file(const Text& folder, const Text& filter) {
  return choose_file(&window_, false, folder, filter);
}

std::optional<Text> WindowUi::choose_save_file(const Text& folder, const Text& filter) {
  return choose_file(&window_, true, folder, filter);
}

void WindowUi::open_external(const Text& address) { ExternalLinks::open(address_url(address)); }

}  // namespace pagloom
