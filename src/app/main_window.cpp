#include "app/main_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeWidget>
#include <QWebEngineProfile>
#include <string_view>
#include <unordered_map>

#include "app/control_factory.h"
#include "app/control_growth.h"
#include "app/control_table.h"
#include "app/skin.h"
#include "app/tab_placement.h"
#include "app/widgets/digits_filter.h"
#include "app/widgets/link_label.h"
#include "conversion/conversion_commands.h"
#include "generation/generation_run.h"
#include "qt/dialogs.h"
#include "qt/event_wait.h"
#include "qt/gbk.h"
#include "qt/page_container.h"
#include "qt/qt_http.h"
#include "qt/window_ui.h"
#include "shell/shell_commands.h"
#include "templates/template_commands.h"

namespace pagloom {

namespace {

// The selected rows of the converted list that hold a link, as
// "title<TAB>affiliate link" lines in list order; line breaks and tabs
// inside a cell become spaces so that a row stays one line.
QString copied_rows(const QTreeWidget* list) {
  const auto one_line = [](QString cell) {
    for (const QChar c : {QLatin1Char('\r'), QLatin1Char('\n'), QLatin1Char('\t')})
      cell.replace(c, QLatin1Char(' '));
    return cell;
  };
  QString out;
  for (int r = 0; r < list->topLevelItemCount(); ++r) {
    const QTreeWidgetItem* item = list->topLevelItem(r);
    if (!item->isSelected() || item->text(0).isEmpty()) continue;
    out += one_line(item->text(1)) + QLatin1Char('\t') + one_line(item->text(0)) + QLatin1Char('\n');
  }
  return out;
}

// What each button runs when clicked.
struct ButtonCommand {
  Button button;
  void (*command)(Context&);
};
constexpr ButtonCommand kButtonCommands[] = {
    {kInstructionsRadio, show_instructions_page},
    {kPreviewRadio, show_preview},
    {kEditorRadio, show_template_editor},
    {kLogRadio, show_log_page},
    {kLoginButton, open_login_page},
    {kStopButton, request_stop},
    {kStatusStopButton, request_stop},
    {kReloadTemplateButton, reload_template},
    {kNewTemplateButton, new_template},
    {kSaveTemplateButton, save_template},
    {kOpenFolderButton, open_template_folder},
    {kStartButton, start_generation},
    {kRefreshPagesButton, refresh_pages},
    {kConvertSingleButton, convert_single},
    {kConvertBatchButton, convert_batch},
    {kRetryButton, retry_failed_links},
    {kImportLinksButton, import_link_file},
    {kSaveLinksButton, save_converted_links},
};

}  // namespace

MainWindow::MainWindow(const Endpoints& endpoints, const std::filesystem::path& run_directory,
                       QWidget* parent)
    : QWidget(parent), profile_(std::make_unique<QWebEngineProfile>()) {
  // The viewers ask the services for Chinese pages.
  profile_->setHttpAcceptLanguage(QStringLiteral("zh-CN,zh;q=0.9"));
  setWindowTitle(QStringLiteral("Pagloom2.0"));
  // Opens at the control table's size, never smaller; larger, the lists,
  // boxes and pages take the room (control_growth.h).
  setMinimumSize(kWindowWidth, kWindowHeight);
  resize(kWindowWidth, kWindowHeight);
  QFont font(QStringLiteral("WenQuanYi Micro Hei"));
  font.setPixelSize(12);
  setFont(font);

  build_controls();

  ui_ = std::make_unique<WindowUi>(*this);
  http_ = std::make_unique<QtHttp>(profile_.get());
  const QString folder = QFile::decodeName(QByteArray::fromStdString(run_directory.native()));
  Text run_folder = to_gbk(folder);
  while (run_folder.size() > 1 && (run_folder.back() == '/' || run_folder.back() == '\\'))
    run_folder.pop_back();
  context_.reset(new Context{
      *ui_, *ui_, *ui_, files_, *http_, spreadsheet_, codec_, endpoints, std::move(run_folder), {}});

  context_->state.job_observer = this;
  locks_ = std::make_unique<JobLocks>(*ui_);
  ui_->set_message_route([this](const QString& text) { return route_message(text); });

  connect_commands();
}

MainWindow::~MainWindow() {
  context_->state.job_observer = nullptr;
  ui_->set_message_route(nullptr);
  // The controls go first and quietly: the viewers' pages before the profile,
  // the edit boxes before WindowUi, and no command runs on the way.
  const QList<QObject*> descendants = findChildren<QObject*>();
  for (QObject* object : descendants) object->disconnect(this);
  qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

void MainWindow::build_controls() {
  placement_ = new TabPlacement(this);
  growth_ = new GrowthPlacement(this);
  std::unordered_map<std::string_view, QWidget*> made;
  std::unordered_map<std::string_view, QSize> table_size{{"", QSize(kWindowWidth, kWindowHeight)}};
  for (const ControlRow& row : control_table()) {
    QWidget* parent = this;
    QWidget* tab_control = nullptr;
    if (*row.parent) {
      QWidget* holder = made.at(row.parent);
      if (QWidget* page = page_container::page(holder, row.page)) {
        tab_control = holder;
        parent = page;
      } else {
        parent = holder;
      }
    }
    QWidget* w = make_control(row, parent, profile_.get());
    w->setObjectName(QString::fromUtf8(row.name));
    const QRect place(row.x, row.y, row.w, row.h);
    w->setGeometry(place);
    if (row.hidden) w->setVisible(false);
    const GrowthRow& growth = growth_of(row.name);
    const QSize parent_size = table_size.at(row.parent);
    if (tab_control) {
      placement_->add(w, tab_control, parent, row.page, place, row.hidden, parent_size, growth);
    } else if (&growth != &kNoGrowth) {
      growth_->add(w, parent, parent_size, place, growth);
    }
    made.emplace(row.name, w);
    table_size.emplace(row.name, QSize(row.w, row.h));
  }

  placement_->start();
}

void MainWindow::connect_commands() {
  for (const auto& [button, command] : kButtonCommands) {
    connect(ui_->resolved(button), &QAbstractButton::clicked, this,
            [this, command] { run_command(command); });
  }
  // A job stops at its next check, after the request under way: the button
  // shows meanwhile that the stop was taken. The next job enables it again.
  QAbstractButton* stop = ui_->resolved(kStatusStopButton);
  connect(stop, &QAbstractButton::clicked, this, [this, stop] {
    if (context_->state.job) stop->setEnabled(false);
  });
  for (const Hyperlink link : {kDownloadLink, kTutorialLink, kLinkRulesLink}) {
    dynamic_cast<LinkLabel&>(*ui_->resolved(link)).on_click = [this, link] {
      run_command([link](Context& ctx) { open_hyperlink(ctx, link); });
    };
  }
  ui_->resolved(kProductCountBox)->installEventFilter(new DigitsAndMinusFilter(this));

  auto* top_tabs = qobject_cast<QTabWidget*>(ui_->resolved(kTopTabs));
  connect(top_tabs, &QTabWidget::currentChanged, this, [this] {
    if (!ui_->changing_controls()) run_command(refresh_member_centre);
  });

  // Enter in the single conversion's box converts, as 按钮7 does; the
  // result box is read-only and 按钮复制 copies it.
  QLineEdit* single_link = ui_->resolved(kSingleLinkBox);
  connect(single_link, &QLineEdit::returnPressed, this, [this] { run_command(convert_single); });
  QLineEdit* single_result = ui_->resolved(kSingleResultBox);
  single_result->setReadOnly(true);
  connect(ui_->resolved(kCopyResultButton), &QAbstractButton::clicked, this,
          [single_result] { QGuiApplication::clipboard()->setText(single_result->text()); });

  // Ctrl+C on the converted list copies its selected rows.
  QTreeWidget* converted = ui_->resolved(kConvertedList);
  auto* copy = new QAction(converted);
  copy->setShortcut(QKeySequence::Copy);
  copy->setShortcutContext(Qt::WidgetShortcut);
  converted->addAction(copy);
  connect(copy, &QAction::triggered, this,
          [converted] { QGuiApplication::clipboard()->setText(copied_rows(converted)); });

  // The radio buttons mark the inner page shown, whichever command showed it
  // (a generation run shows the log page); the login and result pages have
  // none, and then none is ticked.
  auto* inner_pages = qobject_cast<QStackedWidget*>(ui_->resolved(kInnerPages));
  connect(inner_pages, &QStackedWidget::currentChanged, this, [this](int page) {
    const std::pair<int, Button> radios[] = {{kInstructionsPage, kInstructionsRadio},
                                             {kPreviewPage, kPreviewRadio},
                                             {kEditorPage, kEditorRadio},
                                             {kLogPage, kLogRadio}};
    for (const auto& [shows, role] : radios) {
      QAbstractButton* radio = ui_->resolved(role);
      radio->setAutoExclusive(false);  // else the ticked one cannot be cleared
      radio->setChecked(shows == page);
      radio->setAutoExclusive(true);
    }
  });

  // A selection by the user, not one made through Controls (scan_templates).
  QListWidget* templates = ui_->resolved(kTemplateList);
  connect(templates, &QListWidget::itemSelectionChanged, this, [this, templates] {
    if (ui_->changing_controls() || templates->selectedItems().isEmpty()) return;
    run_command(select_template);
  });
}

void MainWindow::run_command(const std::function<void(Context&)>& command) {
  {
    ++command_depth_;
    const auto leave = qScopeGuard([this] { --command_depth_; });
    command(*context_);
  }
  if (command_depth_ > 0) return;
  if (close_pending_) {
    // The user chose to quit: what the stopped job had to say goes with it.
    held_messages_.clear();
    close_pending_ = false;
    close();
    return;
  }
  if (!context_->state.job) show_held_messages();
}

QString MainWindow::close_question(JobKind kind) {
  return kind == JobKind::kGeneration ? QStringLiteral("正在生成页面，确定要停止并退出吗？")
                                      : QStringLiteral("正在转换链接，确定要停止并退出吗？");
}

void MainWindow::job_began(JobKind kind) {
  job_depth_ = command_depth_;
  locks_->lock(kind);
  // The locks are in place: the job's waits may take clicks from now on.
  set_waits_take_input(true);
  ui_->resolved(kStatusStopButton)->setEnabled(true);
  Q_EMIT jobBegan(kind);
}

void MainWindow::job_ended(JobKind kind) {
  set_waits_take_input(false);
  locks_->unlock();
  Q_EMIT jobEnded(kind);
}

bool MainWindow::route_message(const QString& text) {
  if (!context_->state.job) return false;
  // A modal box would run its own loop above the job's waits and hold the
  // job until it is closed.
  if (command_depth_ <= job_depth_) {
    held_messages_ << text;
  } else {
    MessageBoxes::show_without_waiting(text);
  }
  return true;
}

void MainWindow::show_held_messages() {
  while (!held_messages_.isEmpty()) MessageBoxes::show(held_messages_.takeFirst());
}

void MainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!started_) {
    started_ = true;
    run_command([](Context& ctx) {
      install_skin(12);
      start_up(ctx);
    });
  }
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // While a job runs the user is asked first, without waiting for the answer
  // (the job goes on meanwhile); yes stops the job at its next stop check and
  // closes the window once its command has returned.
  if (const std::optional<JobKind> job = context_->state.job) {
    event->ignore();
    if (close_question_open_) return;
    close_question_open_ = true;
    MessageBoxes::ask_without_waiting(close_question(*job), {QStringLiteral("是"), QStringLiteral("否")},
                                      [this](int choice) {
                                        close_question_open_ = false;
                                        if (choice != 0) return;
                                        context_->state.stop_requested = 1;
                                        if (command_depth_ > 0) {
                                          close_pending_ = true;
                                        } else {
                                          close();
                                        }
                                      });
    return;
  }
  // Unsaved template edits are saved, dropped knowingly, or keep the window.
  if (command_depth_ == 0) {
    bool may_close = true;
    run_command([&may_close](Context& ctx) { may_close = settle_unsaved_edits(ctx); });
    if (!may_close) {
      event->ignore();
      return;
    }
  }
  // A command suspended in a delay would resume on a closed window: ask it to
  // stop and close once it has returned.
  if (command_depth_ > 0) {
    context_->state.stop_requested = 1;
    close_pending_ = true;
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

}  // namespace pagloom
