// The program's single window: every control of the control table, the
// platform objects behind the ports (Controls, Clock, Dialogs, Http,
// FileSystem, Spreadsheet), and the wiring of control events to the
// commands.
#pragma once

#include <QStringList>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/job_locks.h"
#include "ports/context.h"
#include "ports/endpoints.h"
#include "qt/freexl_spreadsheet.h"
#include "qt/gbk.h"
#include "qt/qt_file_system.h"

class QWebEngineProfile;

namespace pagloom {

class GrowthPlacement;
class QtHttp;
class TabPlacement;
class WindowUi;

class MainWindow final : public QWidget, private JobObserver {
  Q_OBJECT

 public:
  MainWindow(const Endpoints& endpoints, const std::filesystem::path& run_directory,
             QWidget* parent = nullptr);
  ~MainWindow() override;
  Q_DISABLE_COPY_MOVE(MainWindow)

  [[nodiscard]] Context& context() { return *context_; }
  // The window's controls by role, as the commands reach them.
  [[nodiscard]] WindowUi& window_ui() { return *ui_; }

  // Runs a command the way the window's events do. Commands nest (a click
  // during a delay runs inside the waiting command); a close asked for
  // meanwhile is carried out once the outermost command has returned.
  void run_command(const std::function<void(Context&)>& command);

  // Nesting depth of the commands under way; 0 when idle.
  [[nodiscard]] int command_depth() const { return command_depth_; }

  // The question a close asks while a job of `kind` runs.
  [[nodiscard]] static QString close_question(JobKind kind);

 Q_SIGNALS:
  // A job began or ended (JobScope); its locks are in place or gone.
  void jobBegan(pagloom::JobKind kind);
  void jobEnded(pagloom::JobKind kind);

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void build_controls();
  void connect_commands();

  void job_began(JobKind kind) override;
  void job_ended(JobKind kind) override;
  // A message while a job runs: the job's own waits for its end, another
  // command's is shown without waiting. False when no job runs.
  bool route_message(const QString& text);
  void show_held_messages();

  // Declared first, destroyed last: the pages of the viewers and QtHttp must
  // go before it.
  std::unique_ptr<QWebEngineProfile> profile_;
  std::unique_ptr<WindowUi> ui_;
  QtFileSystem files_;
  std::unique_ptr<QtHttp> http_;
  FreexlSpreadsheet spreadsheet_;
  QtTextCodec codec_;
  std::unique_ptr<Context> context_;

  TabPlacement* placement_ = nullptr;  // a child of the window
  GrowthPlacement* growth_ = nullptr;  // a child of the window
  std::unique_ptr<JobLocks> locks_;
  int command_depth_ = 0;
  int job_depth_ = 0;          // command depth of the job's own command
  QStringList held_messages_;  // the job's own messages, shown when it has ended
  bool close_pending_ = false;
  bool close_question_open_ = false;
  bool started_ = false;
};

}  // namespace pagloom
