/*
 * Wraps message boxes, question boxes, file dialogs and the opening of links so that tests can
 * answer them without a window. Each kind keeps function-local static state: a hook that takes
 * messages in place of a box, a queue of button indexes with a record of the questions asked, a
 * queue of file-dialog answers with a record of the requests, and a hook for links. Queued answers
 * are used first, front first. With none queued, a set message hook makes a question answer with
 * its last button; otherwise a real Qt dialog is shown. The state lasts across calls until the
 * clear functions empty it.
 */
#include "qt/dialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <deque>
#include <memory>

namespace pagloom {

namespace {

// Created on first call and shared by every MessageBoxes call; while set, show and
// show_without_waiting pass their text to it and open no box.
std::function<void(const QString&)>& message_hook() {
  static std::function<void(const QString&)> hook;
  return hook;
}

// Button indexes from queue_choice; each question takes one from the front, before any hook or box
// is considered.
std::deque<int>& choices() {
  static std::deque<int> queued;
  return queued;
}

// Every question text goes here, including those then shown in a real box; only clear_questions
// empties it.
QStringList& asked() {
  static QStringList questions;
  return questions;
}

// A box captioned "信息：" owned by no window; the first button is the default
// and Esc chooses the last.
QMessageBox* question_box(const QString& text, const QStringList& buttons) {
  auto* box =
      new QMessageBox(QMessageBox::NoIcon, QStringLiteral("信息："), text, QMessageBox::NoButton, nullptr);
  for (qsizetype i = 0; i < buttons.size(); ++i) {
    QPushButton* button = box->addButton(buttons[i], QMessageBox::ActionRole);
    button->setProperty("choice", static_cast<int>(i));
    if (i == 0) box->setDefaultButton(button);
    // Set on every pass, so the last call wins and Esc picks the last button: with {"是","否"},
    // Enter gives 0 and Esc gives 1.
    box->setEscapeButton(button);
  }
  return box;
}

// The index of the button that closed a question box; the last without one.
int choice_of(const QMessageBox* box, const QStringList& buttons) {
  const QAbstractButton* clicked = box->clickedButton();
  // A box closed without a clicked button has no "choice" property to read, and so counts as its
  // last button.
  const QVariant choice = clicked ? clicked->property("choice") : QVariant();
  return choice.isValid() ? choice.toInt() : static_cast<int>(buttons.size()) - 1;
}

// The queued or automatic answer to a question, when tests gave one.
std::optional<int> preset_choice(const QString& text, const QStringList& buttons) {
  asked().push_back(text);
  if (!choices().empty()) {
    const int choice = choices().front();
    choices().pop_front();
    return choice;
  }
  // Answers as Esc would: 2 for three buttons, and -1 for an empty button list.
  if (message_hook()) return static_cast<int>(buttons.size()) - 1;
  return std::nullopt;
}

std::deque<std::optional<QString>>& file_answers() {
  static std::deque<std::optional<QString>> answers;
  return answers;
}

std::vector<FileDialogs::Request>& file_requests() {
  static std::vector<FileDialogs::Request> requests;
  return requests;
}

std::function<void(const QUrl&)>& link_hook() {
  static std::function<void(const QUrl&)> hook;
  return hook;
}

}  // namespace

void MessageBoxes::set_auto_answer(std::function<void(const QString&)> answer) {
  message_hook() = std::move(answer);
}

void MessageBoxes::clear_auto_answer() { message_hook() = nullptr; }

void MessageBoxes::show(const QString& text) {
  if (message_hook()) {
    message_hook()(text);
    return;
  }
  QMessageBox box(QMessageBox::NoIcon, QStringLiteral("信息："), text, QMessageBox::Ok, nullptr);
  box.exec();
}

void MessageBoxes::show_without_waiting(const QString& text) {
  if (message_hook()) {
    message_hook()(text);
    return;
  }
  auto* box = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("信息："), text, QMessageBox::Ok, nullptr);
  // Qt deletes the box once it is closed; being non-modal, it lets this call return at once.
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setModal(false);
  box->show();
}

void MessageBoxes::queue_choice(int button) { choices().push_back(button); }

const QStringList& MessageBoxes::questions() { return asked(); }

void MessageBoxes::clear_questions() {
  choices().clear();
  asked().clear();
}

int MessageBoxes::ask(const QString& text, const QStringList& buttons) {
  if (const std::optional<int> preset = preset_choice(text, buttons)) return *preset;
  // Frees the box once its choice has been read.
  const std::unique_ptr<QMessageBox> box(question_box(text, buttons));
  box->exec();
  return choice_of(box.get(), buttons);
}

void MessageBoxes::ask_without_waiting(const QString& text, const QStringList& buttons,
                                       std::function<void(int)> answered) {
  if (const std::optional<int> preset = preset_choice(text, buttons)) {
    // Deferred to the event loop, so `answered` runs only after this call has returned, as it
    // would for a real box.
    QTimer::singleShot(0, qApp, [answered = std::move(answered), choice = *preset] { answered(choice); });
    return;
  }
  QMessageBox* box = question_box(text, buttons);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setModal(false);
  QObject::connect(box, &QMessageBox::finished, box,
                   [box, answered = std::move(answered), buttons] { answered(choice_of(box, buttons)); });
  box->show();
}

void FileDialogs::queue_answer(std::optional<QString> file_name) {
  file_answers().push_back(std::move(file_name));
}

void FileDialogs::clear() {
  file_answers().clear();
  file_requests().clear();
}

const std::vector<FileDialogs::Request>& FileDialogs::requests() { return file_requests(); }

std::optional<QString> FileDialogs::choose(QWidget* parent, const Request& request) {
  // Recorded even when a queued answer is used; a queued nullopt stands for a cancelled dialog.
  file_requests().push_back(request);
  if (!file_answers().empty()) {
    std::optional<QString> answer = std::move(file_answers().front());
    file_answers().pop_front();
    return answer;
  }
  // Non-native, so that it looks the same everywhere and its file-name field
  // can be typed into by a person or a smoke test.
  QFileDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("通用对话框1"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (!request.folder.isEmpty()) dialog.setDirectory(request.folder);
  // "文本 (*.txt);;所有文件 (*.*)" gives two filters.
  if (!request.filter.isEmpty()) dialog.setNameFilters(request.filter.split(QStringLiteral(";;")));
  if (request.save) {
    // The chosen filter's extension goes onto a name typed without one
    // before the dialog asks whether to replace an existing file.
    const auto suffix_of = [](const QString& filter) {
      // The first "*.ext" of a filter: "表格 (*.xlsx *.xls)" gives "xlsx", while "(*.*)" gives an
      // empty suffix, so nothing is appended.
      static const QRegularExpression extension(QStringLiteral("\\*\\.(\\w+)"));
      const QRegularExpressionMatch match = extension.match(filter);
      return match.hasMatch() ? match.captured(1) : QString();
    };
    dialog.setDefaultSuffix(suffix_of(dialog.selectedNameFilter()));
    QObject::connect(
        &dialog, &QFileDialog::filterSelected, &dialog,
        [&dialog, suffix_of](const QString& filter) { dialog.setDefaultSuffix(suffix_of(filter)); });
  }
  // Gives nullopt on a cancel or an empty selection; otherwise the first selected file.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst();
}

void ExternalLinks::set_hook(std::function<void(const QUrl&)> hook) { link_hook() = std::move(hook); }

void ExternalLinks::clear_hook() { link_hook() = nullptr; }

void ExternalLinks::open(const QUrl& url) {
  // While a hook is set, it takes the link and the desktop never opens it.
  if (link_hook()) {
    link_hook()(url);
    return;
  }
  QDesktopServices::openUrl(url);
}

}  // namespace pagloom
