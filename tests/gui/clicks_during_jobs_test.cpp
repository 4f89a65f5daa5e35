// During a job the waits run the user's input: a click on any control the
// job leaves enabled runs its command in the middle of a request. Each row
// queues clicks (and keys) as the window system does while a slow request of
// a run or a batch is under way, and checks that the job still ends with its
// own result, that the control did what it does, and that no box is left
// holding the window. Closing the window mid-request asks first and closes
// once the job has stopped.

#include <qpa/qwindowsysteminterface.h>
#include <QClipboard>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>
#include <functional>

#include "e2e_fixture.h"
#include "ports/controls.h"

using pagloom::e2e::g;
using pagloom::e2e::post_click_at;
using pagloom::e2e::u;
using pagloom::testing::MockFault;
using pagloom::testing::MockServices;

namespace {

// The job, and which of its requests is slow: its lookups (a run), its
// short links (a batch), or the login probe it makes first while the window
// looks logged out, so that 按钮2 is enabled.
enum class Job { Run, Batch, RunProbe, BatchProbe };

// What a row's last click should leave behind, besides the job's own result.
enum class Effect {
  None,       // nothing the job or the test can see
  Stops,      // the job stops after the request under way
  InnerPage,  // the inner page `arg` is shown
  TopTab,     // the top tab `arg` is shown
  OpensLink,  // an address holding `arg` goes to the browser
  Clipboard,  // the clipboard holds `arg`
  LoggedIn,   // the login page shows the member centre, 按钮2 says logged in
  Locked,     // the last step's control is disabled during the job (were it
              // not, the click goes through and must leave no box open)
};

void post_key(QWidget* widget, int key, Qt::KeyboardModifiers modifiers, const QString& text) {
  QWindow* window = widget->window()->windowHandle();
  using Wsi = QWindowSystemInterface;
  Wsi::handleKeyEvent<Wsi::AsynchronousDelivery>(window, QEvent::KeyPress, key, modifiers, text);
  Wsi::handleKeyEvent<Wsi::AsynchronousDelivery>(window, QEvent::KeyRelease, key, modifiers, text);
}

// Notes when a widget has taken a queued release (of a button or a key).
class Delivery final : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == target &&
        (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::KeyRelease))
      taken = true;
    return false;
  }
  QObject* target = nullptr;
  bool taken = false;
};

}  // namespace

Q_DECLARE_METATYPE(Job)
Q_DECLARE_METATYPE(Effect)

class ClicksDuringJobsTest : public QObject {
  Q_OBJECT

 public:
  static void initMain() { pagloom::e2e::prepare_application(); }

 private:
  pagloom::e2e::Session s_;
  QStringList links_;      // the batch's links
  QStringList opened_;     // addresses handed to the browser
  QStringList converted_;  // the converted list of a batch without clicks, row by row

  static constexpr const char* kKeyword = "连衣裙";

  QString template_name() {
    auto* list = s_.window().findChild<QListWidget*>(QStringLiteral("列表框1"));
    return list && list->currentItem() ? list->currentItem()->text() : QString();
  }
  QString page_path() {
    return s_.templates_path() + QLatin1Char('/') + template_name() + QLatin1Char('/') +
           QString::fromUtf8(kKeyword) + QStringLiteral(".htm");
  }

  static bool is_run(Job job) { return job == Job::Run || job == Job::RunProbe; }

  void prepare(Job job) {
    if (is_run(job)) {
      s_.set_run_inputs({QString::fromUtf8(kKeyword)}, 1);
      QFile::remove(page_path());
    } else {
      s_.set_links(links_);
    }
    s_.controls().set_text(pagloom::kLogBox, {});
    // The keys go to the focus of the active window.
    s_.window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&s_.window()));
    s_.messages.clear();
    opened_.clear();
    s_.mock().clear_log();
  }

  // Makes the slow requests of a prepared job answer late.
  void make_slow(Job job) {
    if (job == Job::Run) s_.mock().set_fault(MockServices::kPromotionPath, MockFault::Slow);
    if (job == Job::RunProbe || job == Job::BatchProbe) {
      s_.mock().set_fault(MockServices::kMemberCentrePath, MockFault::Slow);
      s_.controls().set_text(pagloom::kLoginButton, g("登陆阿里妈妈"));
      s_.controls().set_enabled(pagloom::kLoginButton, true);
    }
    if (job == Job::Batch) {
      // Slow short links: each answers after kSlowAnswerMs.
      QStringList slow;
      for (const QString& link : links_)
        slow << QString(link).replace(QStringLiteral("/h.R"),
                                      QStringLiteral("/h.D%1R").arg(pagloom::testing::kSlowAnswerMs));
      const pagloom::ReportList list = pagloom::kLinkList;
      for (int r = 0; r < slow.size(); ++r) s_.controls().set_cell(list, r, 0, g(slow[r]));
    }
  }

  // The slow path of a job: its every request answers late.
  static QByteArray slow_path(Job job) {
    switch (job) {
      case Job::Run:
        return MockServices::kPromotionPath;
      case Job::Batch:
        return "/h.D";
      case Job::RunProbe:
      case Job::BatchProbe:
        break;
    }
    return MockServices::kMemberCentrePath;
  }

  // Starts the job by its button, as a user does, and returns once it is over.
  void start(Job job) {
    E2E_FIND(button, QPushButton, s_.window(), is_run(job) ? "按钮1" : "按钮8");
    QVERIFY(button->isVisible() && button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_COMPARE(s_.window().command_depth(), 0);
    QVERIFY(!s_.ctx().state.job);
  }

  QStringList converted_rows() {
    QStringList rows;
    const pagloom::ReportList list = pagloom::kConvertedList;
    for (int r = 0; r < s_.controls().row_count(list); ++r) {
      QStringList cells;
      for (int c = 0; c < 3; ++c) cells << u(s_.controls().cell(list, r, c));
      rows << cells.join(QLatin1Char('|'));
    }
    return rows;
  }

  // The widget a step names, and where to click it: "tab:N" is the top tab
  // bar's tab N, "key:copy", "key:enter" and "key:x" are Ctrl+C, Enter
  // and the letter x to the widget that has the focus,
  // anything else a control's objectName, clicked in its middle.
  QWidget* step_target(const QString& step, QPoint* at) {
    if (step.startsWith(QStringLiteral("tab:"))) {
      auto* tabs = s_.window().findChild<QTabWidget*>(QStringLiteral("选择夹1"));
      QTabBar* bar = tabs->tabBar();
      *at = bar->tabRect(step.mid(4).toInt()).center();
      return bar;
    }
    if (step.startsWith(QStringLiteral("key:"))) return QApplication::focusWidget();
    auto* widget = s_.window().findChild<QWidget*>(step);
    if (!widget) return nullptr;
    // A list takes the click on its rows.
    if (auto* view = qobject_cast<QAbstractScrollArea*>(widget)) {
      *at = QPoint(20, 10);
      return view->viewport();
    }
    *at = widget->rect().center();
    return widget;
  }

 private Q_SLOTS:
  void initTestCase() {
    E2E_DO(s_.open());
    E2E_DO(s_.open_login_page());
    E2E_DO(s_.log_in(QStringLiteral("tester")));
    pagloom::ExternalLinks::set_hook([this](const QUrl& url) { opened_ << url.toString(); });
    for (int i = 0; i < 2; ++i)
      links_ << s_.mock().url(QStringLiteral("/h.R52081325%1").arg(i, 4, 10, QLatin1Char('0')));
    links_ << QStringLiteral("https://item.taobao.com/item.htm?id=520813259999");
    // The result of a batch left alone.
    E2E_DO(prepare(Job::Batch));
    E2E_DO(start(Job::Batch));
    converted_ = converted_rows();
    QCOMPARE(converted_.size(), links_.size());
    // A run first makes sure of the login, so 按钮2 is disabled from then on.
    E2E_DO(prepare(Job::Run));
    E2E_DO(start(Job::Run));
    QVERIFY(QFile::exists(page_path()));
  }
  void cleanupTestCase() { s_.close(); }
  void cleanup() {
    s_.mock().set_fault(MockServices::kPromotionPath, MockFault::None);
    s_.mock().set_fault(MockServices::kMemberCentrePath, MockFault::None);
    pagloom::FileDialogs::clear();
  }

  void click_duringASlowRequest_data() {
    QTest::addColumn<Job>("job");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<Effect>("effect");
    QTest::addColumn<QString>("arg");
    const auto row = [](const char* name, Job job, QStringList steps, Effect effect,
                        const QString& arg = {}) { QTest::newRow(name) << job << steps << effect << arg; };
    using pagloom::kEditorPage;
    using pagloom::kInstructionsPage;
    using pagloom::kLogPage;
    using pagloom::kPreviewPage;
    const QString n = QString::number(kInstructionsPage), p = QString::number(kPreviewPage),
                  e = QString::number(kEditorPage), l = QString::number(kLogPage);
    const QString download = QStringLiteral("/download.htm"),
                  tutorial = QStringLiteral("/template-tutorial.htm"),
                  rules = QStringLiteral("/link-file-rules.htm");

    // A run on the generation tab; the run shows the log page.
    row("run 按钮停止", Job::Run, {"按钮停止"}, Effect::Stops);
    row("run 按钮5", Job::Run, {"按钮5"}, Effect::Stops);
    row("run 单选框1", Job::Run, {"单选框1"}, Effect::InnerPage, n);
    row("run 单选框2", Job::Run, {"单选框2"}, Effect::InnerPage, p);
    row("run 单选框3", Job::Run, {"单选框3"}, Effect::InnerPage, e);
    row("run 单选框4", Job::Run, {"单选框1", "单选框4"}, Effect::InnerPage, l);
    row("run 超级链接框2", Job::Run, {"单选框3", "超级链接框2"}, Effect::OpensLink, tutorial);
    row("run 按钮11", Job::Run, {"按钮11"}, Effect::OpensLink, QStringLiteral("/模板/"));
    row("run 超级链接框1", Job::Run, {"超级链接框1"}, Effect::OpensLink, download);
    row("run 选择框跳过今天", Job::Run, {"选择框跳过今天"}, Effect::None);
    row("run tab 1", Job::Run, {"tab:1"}, Effect::TopTab, QStringLiteral("1"));
    row("run tab 1 and back", Job::Run, {"tab:1", "tab:0"}, Effect::TopTab, QStringLiteral("0"));
    row("run 超级链接框3", Job::Run, {"tab:1", "超级链接框3"}, Effect::OpensLink, rules);
    row("run 按钮复制", Job::Run, {"tab:1", "按钮复制"}, Effect::Clipboard, QString());
    // Its file dialog would hold the run until closed.
    row("run 按钮10", Job::Run, {"tab:1", "按钮10"}, Effect::Locked);
    row("run Ctrl+C on 超级列表框3", Job::Run, {"tab:1", "超级列表框3", "key:copy"}, Effect::Clipboard,
        QStringLiteral("*"));
    // The run took its keywords and count at its start.
    row("run typing in 编辑框1", Job::Run, {"编辑框1", "key:x"}, Effect::None);
    row("run typing in 编辑框7", Job::Run, {"编辑框7", "key:x"}, Effect::None);
    row("run Enter in 编辑框6", Job::Run, {"tab:1", "编辑框6", "key:enter"}, Effect::None);
    // 按钮2 while the run's login probe is under way.
    row("run 按钮2", Job::RunProbe, {"按钮2"}, Effect::LoggedIn);

    // A batch on the conversion tab.
    row("batch 按钮停止", Job::Batch, {"按钮停止"}, Effect::Stops);
    row("batch 按钮5", Job::Batch, {"tab:0", "按钮5"}, Effect::Stops);
    row("batch 超级链接框3", Job::Batch, {"超级链接框3"}, Effect::OpensLink, rules);
    row("batch 超级链接框1", Job::Batch, {"超级链接框1"}, Effect::OpensLink, download);
    row("batch 按钮复制", Job::Batch, {"按钮复制"}, Effect::Clipboard, QString());
    row("batch Ctrl+C on 超级列表框3", Job::Batch, {"超级列表框3", "key:copy"}, Effect::None);
    row("batch 超级列表框2", Job::Batch, {"超级列表框2"}, Effect::None);
    row("batch tab 0", Job::Batch, {"tab:0"}, Effect::TopTab, QStringLiteral("0"));
    row("batch 单选框1", Job::Batch, {"tab:0", "单选框1"}, Effect::InnerPage, n);
    row("batch 单选框2", Job::Batch, {"tab:0", "单选框2"}, Effect::InnerPage, p);
    row("batch 单选框3", Job::Batch, {"tab:0", "单选框3"}, Effect::InnerPage, e);
    row("batch 单选框4", Job::Batch, {"tab:0", "单选框4"}, Effect::InnerPage, l);
    row("batch 按钮11", Job::Batch, {"tab:0", "按钮11"}, Effect::OpensLink, QStringLiteral("/模板/"));
    row("batch tab 0 and back", Job::Batch, {"tab:0", "tab:1"}, Effect::TopTab, QStringLiteral("1"));
    row("batch Enter in 编辑框6", Job::Batch, {"编辑框6", "key:enter"}, Effect::None);
    row("batch 按钮10", Job::Batch, {"按钮10"}, Effect::Locked);
    row("batch 按钮2", Job::BatchProbe, {"tab:0", "按钮2"}, Effect::LoggedIn);
  }

  // The steps are queued one after another while the job's slow requests
  // are under way, each once the one before has been taken.
  void click_duringASlowRequest() {
    QFETCH(Job, job);
    QFETCH(QStringList, steps);
    QFETCH(Effect, effect);
    QFETCH(QString, arg);

    E2E_DO(prepare(job));
    make_slow(job);
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));

    Delivery delivery;
    qApp->installEventFilter(&delivery);
    int next = 0;
    bool all_taken_in_job = true;
    qint64 longest_wait_ms = 0;
    QElapsedTimer since_post;
    QString missing;
    QTimer watch;
    watch.setInterval(5);
    bool locked_seen = false;
    QStringList modal_boxes;  // a box that would hold the job until closed
    connect(&watch, &QTimer::timeout, &watch, [&] {
      if (QWidget* box = QApplication::activeModalWidget(); box && s_.ctx().state.job) {
        modal_boxes << QString::fromUtf8(box->metaObject()->className()) + QLatin1Char(' ') +
                           box->objectName();
        if (auto* dialog = qobject_cast<QDialog*>(box)) dialog->reject();
      }
      if (next > 0 && !delivery.taken) return;
      if (since_post.isValid()) {
        longest_wait_ms = std::max(longest_wait_ms, since_post.elapsed());
        all_taken_in_job = all_taken_in_job && s_.ctx().state.job.has_value();
        since_post.invalidate();
      }
      if (next >= steps.size() || !s_.ctx().state.job || s_.mock().requests_starting(slow_path(job)) < 1)
        return;
      QPoint at;
      QWidget* target = step_target(steps[next], &at);
      if (target && target->isVisible() && !target->isEnabled() && effect == Effect::Locked &&
          next == steps.size() - 1) {
        locked_seen = true;
        ++next;
        return;
      }
      if (!target || !target->isVisible() || !target->isEnabled()) {
        if (missing.isEmpty()) missing = steps[next];
        return;
      }
      missing.clear();
      delivery.target = target;
      delivery.taken = false;
      if (steps[next] == QStringLiteral("key:copy")) {
        post_key(target, Qt::Key_C, Qt::ControlModifier, QStringLiteral("c"));
      } else if (steps[next] == QStringLiteral("key:enter")) {
        post_key(target, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
      } else if (steps[next] == QStringLiteral("key:x")) {
        post_key(target, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
      } else {
        post_click_at(target, at);
      }
      since_post.start();
      ++next;
    });
    watch.start();
    E2E_DO(start(job));
    watch.stop();
    qApp->removeEventFilter(&delivery);

    // Every step was taken during the job, each within a moment of its
    // queueing: none waited for a request to return.
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("not usable during the job: ") + missing));
    QCOMPARE(next, steps.size());
    QVERIFY(delivery.taken || locked_seen);
    QVERIFY(all_taken_in_job);
    QVERIFY2(longest_wait_ms < pagloom::testing::kSlowAnswerMs / 2,
             qPrintable(QString::number(longest_wait_ms)));
    QVERIFY2(modal_boxes.isEmpty(), qPrintable(modal_boxes.join(QStringLiteral(", "))));
    QVERIFY(!QApplication::activeModalWidget());
    for (QWidget* top : QApplication::topLevelWidgets())
      QVERIFY2(!top->isVisible() || top == &s_.window() || !top->isModal(), qPrintable(top->objectName()));

    // The job's own result.
    const QString log = u(s_.controls().text(pagloom::kLogBox));
    if (is_run(job)) {
      if (effect == Effect::Stops) {
        QVERIFY2(log.endsWith(QStringLiteral("已停止生成。\r\n")), qPrintable(log));
      } else {
        QVERIFY2(log.contains(QStringLiteral("共生成1个页面")), qPrintable(log));
        QVERIFY(QFile::exists(page_path()));
        QVERIFY(pagloom::e2e::read_file(page_path()).size() > 0);
      }
    } else {
      const QStringList rows = converted_rows();
      if (effect == Effect::Stops) {
        QCOMPARE(s_.mock().requests_starting("/h.D"), 1);
        QVERIFY(s_.mock().requests_to(MockServices::kExportPath).empty());
        for (int r = 0; r < links_.size(); ++r)
          QCOMPARE(u(s_.controls().cell(pagloom::kLinkList, r, 2)), QStringLiteral("已停止"));
      } else {
        QCOMPARE(rows.size(), converted_.size());
        for (int r = 0; r < rows.size(); ++r) {
          // The first column holds the link as given, which names its delay.
          QCOMPARE(rows[r].section(QLatin1Char('|'), 1), converted_[r].section(QLatin1Char('|'), 1));
        }
      }
    }

    // What the click did.
    switch (effect) {
      case Effect::None:
      case Effect::Stops:
        break;
      case Effect::Locked:
        QVERIFY(locked_seen);
        break;
      case Effect::InnerPage: {
        E2E_FIND(pages, QStackedWidget, s_.window(), "选择夹2");
        QCOMPARE(pages->currentIndex(), arg.toInt());
        break;
      }
      case Effect::TopTab: {
        E2E_FIND(tabs, QTabWidget, s_.window(), "选择夹1");
        QCOMPARE(tabs->currentIndex(), arg.toInt());
        break;
      }
      case Effect::OpensLink:
        QCOMPARE(opened_.size(), 1);
        QVERIFY2(opened_[0].contains(arg), qPrintable(opened_[0]));
        break;
      case Effect::LoggedIn: {
        E2E_FIND(pages, QStackedWidget, s_.window(), "选择夹2");
        QCOMPARE(pages->currentIndex(), int(pagloom::kLoginPage));
        QVERIFY(!s_.enabled("按钮2"));
        QCOMPARE(u(s_.controls().text(pagloom::kLoginButton)), QStringLiteral("登陆成功"));
        E2E_FIND(view, QWebEngineView, s_.window(), "超文本浏览框1");
        QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("会员中心"), pagloom::e2e::kLoadTimeoutMs);
        break;
      }
      case Effect::Clipboard:
        if (arg == QStringLiteral("*")) {
          QVERIFY(QGuiApplication::clipboard()->text() != QStringLiteral("before"));
        } else {
          QCOMPARE(QGuiApplication::clipboard()->text(), u(s_.controls().text(pagloom::kSingleResultBox)));
        }
        break;
    }
    qInfo("%s: %d step(s), longest wait for a step %lld ms, %d message(s)", QTest::currentDataTag(),
          static_cast<int>(steps.size()), longest_wait_ms, static_cast<int>(s_.messages.size()));
  }

  // Closing the window while a job's request is under way: the question
  // comes at once, its 是 stops the job after that request, and the window
  // closes once the job has returned (and is shown again for the next row).
  void close_duringASlowRequest_asksThenClosesAfterTheJob_data() {
    QTest::addColumn<Job>("job");
    QTest::addColumn<QString>("question");
    QTest::newRow("run") << Job::Run << QStringLiteral("正在生成页面，确定要停止并退出吗？");
    QTest::newRow("batch") << Job::Batch << QStringLiteral("正在转换链接，确定要停止并退出吗？");
  }
  void close_duringASlowRequest_asksThenClosesAfterTheJob() {
    QFETCH(Job, job);
    QFETCH(QString, question);
    if (!s_.window().isVisible()) {
      s_.window().show();
      QVERIFY(QTest::qWaitForWindowExposed(&s_.window()));
    }
    E2E_DO(prepare(job));
    make_slow(job);
    pagloom::MessageBoxes::clear_questions();
    pagloom::MessageBoxes::queue_choice(0);  // 是
    bool posted = false, asked_in_job = false, open_after_answer = false;
    QTimer watch;
    watch.setInterval(5);
    connect(&watch, &QTimer::timeout, &watch, [&] {
      if (posted) {
        if (!asked_in_job && !pagloom::MessageBoxes::questions().isEmpty() && s_.ctx().state.job) {
          asked_in_job = true;
          open_after_answer = s_.window().isVisible();
        }
        return;
      }
      if (!s_.ctx().state.job || s_.mock().requests_starting(slow_path(job)) < 1) return;
      using Wsi = QWindowSystemInterface;
      Wsi::handleCloseEvent<Wsi::AsynchronousDelivery>(s_.window().windowHandle());
      posted = true;
    });
    watch.start();
    E2E_DO(start(job));
    watch.stop();

    QVERIFY(posted);
    QVERIFY(asked_in_job);
    QVERIFY(open_after_answer);
    QCOMPARE(pagloom::MessageBoxes::questions(), QStringList{question});
    QVERIFY(!s_.window().isVisible());
    QCOMPARE(s_.mock().requests_starting(slow_path(job)), 1);
    if (job == Job::Run) {
      QVERIFY(u(s_.controls().text(pagloom::kLogBox)).endsWith(QStringLiteral("已停止生成。\r\n")));
    } else {
      QVERIFY(s_.mock().requests_to(MockServices::kExportPath).empty());
      for (int r = 0; r < links_.size(); ++r)
        QCOMPARE(u(s_.controls().cell(pagloom::kLinkList, r, 2)), QStringLiteral("已停止"));
      // What the stopped batch had to say went with the window.
      QCOMPARE(s_.messages, QStringList());
    }
    QVERIFY(!QApplication::activeModalWidget());
  }
};

QTEST_MAIN(ClicksDuringJobsTest)

#include "clicks_during_jobs_test.moc"
