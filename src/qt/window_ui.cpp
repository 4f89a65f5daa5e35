/*
 * Implements the window's Controls, Clock and Dialogs on Qt widgets. The constructor looks up
 * every role's control once by object name and checks its class, so later calls cast without
 * checking again. A text set here is kept as GBK bytes in a per-widget ExactText, and reads hand
 * back those bytes while they still match what the control shows. The counter writing_ brackets
 * this class's own text writes so that the edit watcher ignores them, and changing_ brackets its
 * own page and selection changes. List items and report cells carry their GBK bytes as item data,
 * so reads need no re-encoding.
 */
#include "qt/window_ui.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTabWidget>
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

// List items and report cells keep their bytes under this role, so list_item and cell return what
// was stored rather than re-encoding the shown text.
constexpr int kGbkRole = Qt::UserRole;  // the exact GBK bytes of a list item or cell

// Whether `w` is a control of `kind`, and the Qt class that kind takes.
bool has_kind(const QWidget* w, RoleKind kind) {
  // Label and Hyperlink accept the same class, and Pages accepts either container; class_of must
  // name the same classes for the error text.
  switch (kind) {
    case RoleKind::EditBox:
      return qobject_cast<const QLineEdit*>(w);
    case RoleKind::MultiLineBox:
      return qobject_cast<const QPlainTextEdit*>(w);
    case RoleKind::Label:
    case RoleKind::Hyperlink:
      return qobject_cast<const QLabel*>(w);
    case RoleKind::Button:
      return qobject_cast<const QAbstractButton*>(w);
    case RoleKind::TickBox:
      return qobject_cast<const QCheckBox*>(w);
    case RoleKind::ComboBox:
      return qobject_cast<const QComboBox*>(w);
    case RoleKind::ListBox:
      return qobject_cast<const QListWidget*>(w);
    case RoleKind::ReportList:
      return qobject_cast<const QTreeWidget*>(w);
    case RoleKind::Pages:
      return qobject_cast<const QTabWidget*>(w) || qobject_cast<const QStackedWidget*>(w);
    case RoleKind::Viewer:
      return qobject_cast<const QWebEngineView*>(w);
  }
  // Reached only for a value outside the listed enumerators.
  return false;
}

const char* class_of(RoleKind kind) {
  switch (kind) {
    case RoleKind::EditBox:
      return "QLineEdit";
    case RoleKind::MultiLineBox:
      return "QPlainTextEdit";
    case RoleKind::Label:
    case RoleKind::Hyperlink:
      return "QLabel";
    case RoleKind::Button:
      return "QAbstractButton";
    case RoleKind::TickBox:
      return "QCheckBox";
    case RoleKind::ComboBox:
      return "QComboBox";
    case RoleKind::ListBox:
      return "QListWidget";
    case RoleKind::ReportList:
      return "QTreeWidget";
    case RoleKind::Pages:
      return "QTabWidget or QStackedWidget";
    case RoleKind::Viewer:
      return "QWebEngineView";
  }
  return "?";
}

// The control `row` names, of the kind it says; throws MissingControl
// naming the role and the object name when there is none such.
QWidget* resolve(QWidget& window, const RoleRow& row) {
  // Object names in the role table are GBK bytes, while Qt object names are QString.
  const QString name = from_gbk(row.object_name);
  QWidget* w = window.findChild<QWidget*>(name);
  const QString role = QString::fromLatin1(row.role);
  if (!w)
    throw MissingControl(
        QStringLiteral("control role %1: the window has no control named %2").arg(role, name));
  // For example, a role naming an edit box that is really a QLabel throws "control role …: … is a
  // QLabel, not a QLineEdit".
  if (!has_kind(w, row.kind)) {
    throw MissingControl(QStringLiteral("control role %1: %2 is a %3, not a %4")
                             .arg(role, name, QString::fromLatin1(w->metaObject()->className()),
                                  QString::fromLatin1(class_of(row.kind))));
  }
  return w;
}

// A control of the status bar, found by its object name (UTF-8).
template <class T>
T* required(QWidget& window, const char* name) {
  // The status bar's parts are not in the role table, so they are looked up here by fixed UTF-8
  // names.
  T* w = window.findChild<T*>(QString::fromUtf8(name));
  if (!w)
    throw MissingControl(
        QStringLiteral("the window has no %1 named %2")
            .arg(QString::fromLatin1(T::staticMetaObject.className()), QString::fromUtf8(name)));
  return w;
}

// How `w` shows a text (see ExactText).
ExactText::Shape shape_of(const QWidget* w) {
  // QPlainTextEdit is tested first. A QCheckBox counts as a button and gets Lines, while a
  // QLineEdit or any other class falls through to OneLine.
  if (qobject_cast<const QPlainTextEdit*>(w)) return ExactText::Shape::Box;
  if (qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w))
    return ExactText::Shape::Lines;
  return ExactText::Shape::OneLine;
}

// Long lines are shown cut (cut_long_lines) in a read-only box; these
// properties keep the box's own read-only state and tool tip meanwhile.
constexpr char kCutProperty[] = "pagloomCutLines";
// Kept as dynamic properties on the box itself, so the saved state travels with the widget across
// calls.
constexpr char kReadOnlyProperty[] = "pagloomReadOnly";
constexpr char kToolTipProperty[] = "pagloomToolTip";

// Shows `shown` in `box`, its long lines cut (the box read-only meanwhile);
// a box that no longer needs cutting gets its own read-only state and tool
// tip back.
void show_in_box(QPlainTextEdit* box, const QString& shown) {
  // An empty optional means no line needs cutting, and the box shows the text unchanged.
  const std::optional<QString> cut = cut_long_lines(shown);
  const bool was_cut = box->property(kCutProperty).toBool();
  // The box's own state is saved only on the change into cut mode. Saving it again while cut would
  // record the forced read-only state and the cut tool tip.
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
  // This fires contentsChange, so callers wrap it in writing_ to keep it from counting as a user
  // edit.
  box->setPlainText(cut ? *cut : shown);
}

// What the control shows now, as Qt text.
QString shown_text(const QWidget* w) {
  if (auto* box = qobject_cast<const QPlainTextEdit*>(w)) return box->toPlainText();
  if (auto* edit = qobject_cast<const QLineEdit*>(w)) return edit->text();
  if (auto* label = qobject_cast<const QLabel*>(w)) return label->text();
  if (auto* button = qobject_cast<const QAbstractButton*>(w)) return button->text();
  return {};
}

// The folder goes to the dialog as a native path, and the chosen path comes back as GBK. A
// cancelled dialog gives nullopt.
std::optional<Text> choose_file(QWidget* parent, bool save, const Text& folder, const Text& filter) {
  const auto chosen =
      FileDialogs::choose(parent, {save, QtFileSystem::native_path(folder), from_gbk(filter)});
  if (!chosen) return std::nullopt;
  return to_gbk(*chosen);
}

}  // namespace

WindowUi::WindowUi(QWidget& window)
    : window_(window),
      status_bar_(required<QWidget>(window, "状态栏1")),
      progress_bar_(required<QProgressBar>(window, "进度条1")),
      progress_label_(required<QLabel>(window, "标签进度")) {
  // The array is indexed by RoleId. If any role fails, resolve throws and construction stops
  // there.
  for (const RoleRow& row : control_roles())
    widgets_[static_cast<std::size_t>(row.id)] = resolve(window, row);
  // Every QPlainTextEdit in the window is watched, not only the ones listed as roles.
  for (QPlainTextEdit* box : window_.findChildren<QPlainTextEdit*>()) track_edits(box);
}

WindowUi::~WindowUi() {
  for (const auto& connection : connections_) QObject::disconnect(connection);
}

void WindowUi::track_edits(QPlainTextEdit* box) {
  // Any change not made here (typing, pasting, undo) ends the exact copy.
  connections_.push_back(QObject::connect(box->document(), &QTextDocument::contentsChange, box,
                                          [this, box](int, int removed, int added) {
                                            // Own writes run with writing_ above zero and are
                                            // ignored. A change with zero chars removed and zero
                                            // added ends nothing.
                                            if (writing_ == 0 && (removed || added)) memory(box).edited();
                                          }));
}

ExactText& WindowUi::memory(const QWidget* w) const {
  // try_emplace builds the ExactText only on the first call for a widget, and takes its shape from
  // the widget's class at that moment.
  return texts_.try_emplace(w, shape_of(w)).first->second;
}

Text WindowUi::text(TextControl control) const {
  const QWidget* w = widget(control.id);
  // Passes the text shown now, so the memory can tell whether its stored bytes still stand for it.
  return memory(w).text(shown_text(w));
}

std::string WindowUi::utf8_text(TextControl control) const {
  const QWidget* w = widget(control.id);
  return memory(w).utf8(shown_text(w));
}

void WindowUi::set_text(TextControl control, const Text& text) {
  QWidget* w = widget(control.id);
  ExactText& exact = memory(w);
  // set stores the exact bytes and returns the Qt text to display.
  const QString shown = exact.set(text);
  // The counter is raised before the widget changes, because the contentsChange handler runs
  // during the write.
  ++writing_;
  if (auto* box = qobject_cast<QPlainTextEdit*>(w)) {
    show_in_box(box, shown);
  } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    edit->setText(shown);
  } else if (auto* label = qobject_cast<QLabel*>(w)) {
    label->setText(shown);
  } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
    button->setText(shown);
  }
  --writing_;
  // settle receives what the control really holds after the write, not what was asked for.
  exact.settle(shown_text(w));
}

void WindowUi::set_enabled(AnyControl control, bool enabled) { widget(control.id)->setEnabled(enabled); }

void WindowUi::append(MultiLineBox role, const Text& text) {
  auto* box = resolved(role);
  // The box's text is passed as a callback, so the memory reads it only if it needs to.
  const QString added = memory(box).append(text, [box] { return box->toPlainText(); });
  ++writing_;
  // The text is inserted at the document's end as it is, with no paragraph break added, again
  // under writing_.
  QTextCursor end(box->document());
  end.movePosition(QTextCursor::End);
  end.insertText(added);
  --writing_;
  // Moves the view's own cursor and scrolls, so the newest text stays in sight.
  box->moveCursor(QTextCursor::End);
  box->ensureCursorVisible();
}

void WindowUi::show_progress(int value, int maximum, const Text& label) {
  // The bar's top is at least 1, so a maximum of 0 gives the range 0..1. A value of 5 with a
  // maximum of 3 shows as 3.
  const int top = std::max(maximum, 1);
  progress_bar_->setRange(0, top);
  progress_bar_->setValue(std::clamp(value, 0, top));
  progress_label_->setText(from_gbk(label));
  // raise puts the status bar above sibling widgets that overlap it.
  status_bar_->show();
  status_bar_->raise();
}

void WindowUi::hide_progress() { status_bar_->hide(); }

void WindowUi::set_page(Pages pages, int page) {
  QWidget* container = resolved(pages);
  const int count = page_container::count(container);
  // An empty container has no page to choose, and clamping to 0..-1 would be meaningless.
  if (count == 0) return;
  ++changing_;
  page_container::set_current(container, std::clamp(page, 0, count - 1));
  --changing_;
}

// A negative current index, meaning no page, reads as page 0.
int WindowUi::page(Pages pages) const { return std::max(page_container::current(resolved(pages)), 0); }

void WindowUi::list_clear(ListBox role) {
  ++changing_;
  resolved(role)->clear();
  --changing_;
}

int WindowUi::list_add(ListBox role, const Text& item) {
  QListWidget* list = resolved(role);
  auto* entry = new QListWidgetItem(from_gbk(item));
  entry->setData(kGbkRole, QByteArray(item.data(), static_cast<qsizetype>(item.size())));
  ++changing_;
  list->addItem(entry);
  --changing_;
  // addItem appends, so the new item is always the last row.
  return list->count() - 1;
}

void WindowUi::list_select(ListBox role, int index) {
  QListWidget* list = resolved(role);
  if (index < 0 || index >= list->count()) return;
  ++changing_;
  list->setCurrentRow(index);
  --changing_;
}

int WindowUi::list_selected(ListBox role) const {
  const QListWidget* list = resolved(role);
  QListWidgetItem* current = list->currentItem();
  // A current item that is not selected counts as no selection, which is -1.
  return current && current->isSelected() ? list->row(current) : -1;
}

Text WindowUi::list_item(ListBox role, int index) const {
  const QListWidget* list = resolved(role);
  if (index < 0 || index >= list->count()) return {};
  // Returns the bytes stored by list_add, not the item's display text.
  return list->item(index)->data(kGbkRole).toByteArray().toStdString();
}

int WindowUi::combo_index(ComboBox role) const {
  const QComboBox* combo = resolved(role);
  const int index = combo->currentIndex();
  // Typed text that is not the entry's own text selects no entry.
  if (index < 0 || (combo->isEditable() && combo->currentText() != combo->itemText(index))) return -1;
  return index;
}

void WindowUi::set_combo_index(ComboBox role, int index) {
  QComboBox* combo = resolved(role);
  // An index outside 0..count-1 becomes -1, which clears the combo's selection.
  combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

Text WindowUi::combo_item(ComboBox role, int index) const {
  const QComboBox* combo = resolved(role);
  if (index < 0 || index >= combo->count()) return {};
  // Combo entries carry no stored bytes, so their shown text is encoded back to GBK.
  return to_gbk(combo->itemText(index));
}

void WindowUi::rows_clear(ReportList role) { resolved(role)->clear(); }

int WindowUi::row_count(ReportList role) const { return resolved(role)->topLevelItemCount(); }

int WindowUi::insert_row(ReportList role) {
  QTreeWidget* view = resolved(role);
  // The new row has no cell text until set_cell fills it.
  view->addTopLevelItem(new QTreeWidgetItem());
  return view->topLevelItemCount() - 1;
}

void WindowUi::set_cell(ReportList role, int row, int column, const Text& text) {
  QTreeWidget* view = resolved(role);
  if (column < 0 || column >= view->columnCount()) return;
  // A negative row, or one past the last, finds no item and the call does nothing.
  QTreeWidgetItem* item = row >= 0 ? view->topLevelItem(row) : nullptr;
  if (!item) return;
  // Both the exact bytes and the decoded display text are stored for the cell.
  item->setData(column, kGbkRole, QByteArray(text.data(), static_cast<qsizetype>(text.size())));
  item->setText(column, from_gbk(text));
}

Text WindowUi::cell(ReportList role, int row, int column) const {
  const QTreeWidget* view = resolved(role);
  if (column < 0 || column >= view->columnCount()) return {};
  QTreeWidgetItem* item = row >= 0 ? view->topLevelItem(row) : nullptr;
  if (!item) return {};
  return item->data(column, kGbkRole).toByteArray().toStdString();
}

QUrl WindowUi::address_url(const Text& address) {
  // A web address is turned into wire form first. Any other non-empty text is treated as a local
  // path.
  if (is_web_address(address)) {
    // QUrl reads raw bytes as UTF-8, so the GBK bytes go in percent-encoded.
    const QByteArray wire = QByteArray::fromStdString(wire_address(address));
    QUrl url = QUrl::fromEncoded(wire, QUrl::StrictMode);
    // Strict parsing is tried first; tolerant parsing is used only if the strict result is
    // invalid.
    if (!url.isValid()) url = QUrl::fromEncoded(wire, QUrl::TolerantMode);
    return url;
  }
  // An empty address gives an empty QUrl.
  if (address.empty()) return {};
  return QUrl::fromLocalFile(QtFileSystem::native_path(address));
}

void WindowUi::navigate(Viewer role, const Text& address) {
  QWebEngineView* view = resolved(role);
  const QUrl url = address_url(address);
  // Recorded before loading, so current_address has an answer before the engine commits the page.
  requested_[view] = url;
  // A local address that is not an existing regular file shows this page and skips load.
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

Text WindowUi::current_address(Viewer role) const {
  const QWebEngineView* view = resolved(role);
  QUrl url = view->url();
  // Until the engine commits the first navigation it reports no address.
  if (url.isEmpty()) {
    auto it = requested_.find(view);
    if (it == requested_.end()) return {};
    url = it->second;
  }
  // A local address reads back as a GBK path, and a web address as its encoded bytes, so percent
  // escapes stay as they are.
  if (url.isLocalFile()) return to_gbk(url.toLocalFile());
  return url.toEncoded().toStdString();
}

// delay handles all events, while sleep limits them to wait_events().
void WindowUi::delay(int ms) { wait_in_event_loop(ms, QEventLoop::AllEvents); }

// A pause inside a step of a job: the window repaints meanwhile, and a click
// runs only when the job's locks make it safe (qt/event_wait.h).
void WindowUi::sleep(int ms) { wait_in_event_loop(ms, wait_events()); }

long long WindowUi::tick_ms() const {
  // Uses the steady clock, so system clock changes do not move the ticks.
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool WindowUi::checked(TickBox role) const { return resolved(role)->isChecked(); }

LocalTime WindowUi::local_time() const {
  const QDateTime now = QDateTime::currentDateTime();
  const QDate d = now.date();
  const QTime t = now.time();
  // The time is reported to the minute; seconds are dropped.
  return {d.year(), d.month(), d.day(), t.hour(), t.minute()};
}

void WindowUi::message(const Text& text) {
  const QString shown = from_gbk(text);
  // The modal box appears only when no route is set or the route returns false.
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
