// Long jobs a user can leave alone: the status bar's progress during a run,
// its stop button ending a batch of slow short links, even while a request
// is under way, and a window that stays alive through a run and a batch.

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <functional>

#include "e2e_fixture.h"

using pagloom::e2e::g;
using pagloom::e2e::post_click;
using pagloom::e2e::u;
using pagloom::testing::mock_products;
using pagloom::testing::MockServices;

namespace {

// The time the calling thread has spent runnable but waiting for a CPU, in
// ns: the second field of its schedstat. -1 where the kernel keeps none.
long long run_queue_wait_ns() {
  static const std::string path = "/proc/self/task/" + std::to_string(syscall(SYS_gettid)) + "/schedstat";
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  char buffer[128];
  const ssize_t n = read(fd, buffer, sizeof buffer - 1);
  close(fd);
  if (n <= 0) return -1;
  buffer[n] = '\0';
  long long on_cpu = 0, waiting = 0;
  if (std::sscanf(buffer, "%lld %lld", &on_cpu, &waiting) != 2) return -1;
  return waiting;
}

// The longest time between two ticks of a 20 ms timer while it lives: how
// long the window could not repaint or take a click because the window
// thread was busy or blocked in the program's own code.
//
// The machine that runs the tests is shared: with ctest -j2 and builds on
// two cores, the window thread is often runnable but not running, and a
// plain wall-clock gap measures the machine's load as much as the program.
// So from each gap the time the thread spent waiting on the run queue is
// taken off (schedstat, which the kernel keeps per thread): what remains is
// the time the thread ran or slept in the program's own code, which a
// blocking wait or a long step makes long and a busy machine does not.
class TickGaps {
 public:
  // `where` says what the window showed when a gap ended, for the message
  // of a test that fails.
  explicit TickGaps(std::function<QString()> where) : where_(std::move(where)) {
    timer_.setInterval(20);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { tick(); });
    since_.start();
    waited_ = run_queue_wait_ns();
    timer_.start();
  }
  // The longest gap in ms, with and without the run-queue time taken off.
  [[nodiscard]] double longest_ms() const { return static_cast<double>(longest_) / 1e6; }
  [[nodiscard]] double longest_wall_ms() const { return static_cast<double>(longest_wall_) / 1e6; }
  [[nodiscard]] int ticks() const { return ticks_; }
  [[nodiscard]] const QString& longest_where() const { return longest_where_; }

 private:
  void tick() {
    const long long wall = since_.nsecsElapsed();
    since_.restart();
    const long long waited = run_queue_wait_ns();
    const long long queued = waited >= 0 && waited_ >= 0 ? waited - waited_ : 0;
    waited_ = waited;
    longest_wall_ = std::max(longest_wall_, wall);
    if (wall - queued > longest_) {
      longest_ = wall - queued;
      longest_where_ = where_();
    }
    ++ticks_;
  }

  std::function<QString()> where_;
  QString longest_where_;
  QTimer timer_;
  QElapsedTimer since_;
  long long waited_ = 0;
  long long longest_ = 0;
  long long longest_wall_ = 0;
  int ticks_ = 0;
};

}  // namespace

class LongRunTest : public QObject {
  Q_OBJECT

 public:
  static void initMain() { pagloom::e2e::prepare_application(); }

 private:
  pagloom::e2e::Session s_;

  // Clicks a button as a user does and returns once its command has returned.
  void click(const char* name) {
    E2E_FIND(button, QPushButton, s_.window(), name);
    QVERIFY2(button->isVisible() && button->isEnabled(), name);
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_COMPARE(s_.window().command_depth(), 0);
  }

  bool status_bar_shown() {
    auto* bar = s_.window().findChild<QWidget*>(QStringLiteral("状态栏1"));
    return bar && bar->isVisible();
  }

 private Q_SLOTS:
  void initTestCase() {
    E2E_DO(s_.open());
    E2E_DO(s_.open_login_page());
    E2E_DO(s_.log_in(QStringLiteral("tester")));
  }
  void cleanupTestCase() { s_.close(); }
  void init() {
    s_.messages.clear();
    s_.mock().clear_log();
  }

  // At the first product of the second of three keywords: one keyword done,
  // its page written, none of this keyword's two products looked up yet.
  void progress_countsKeywordsProductsPagesAndTimeLeft() {
    E2E_FIND(bar, QProgressBar, s_.window(), "进度条1");
    E2E_FIND(label, QLabel, s_.window(), "标签进度");
    E2E_FIND(stop, QPushButton, s_.window(), "按钮停止");
    QVERIFY(!status_bar_shown());
    QCOMPARE(stop->text(), QStringLiteral("停止"));
    const QStringList keywords = {QStringLiteral("连衣裙"), QStringLiteral("运动鞋"),
                                  QStringLiteral("保温杯")};
    s_.set_run_inputs(keywords, 2);
    const QString known_point = QStringLiteral("开始搜寻") +
                                mock_products(keywords[1], QStringLiteral("_totalnum"))[0].title +
                                QStringLiteral("的信息\r\n");
    bool seen = false, shown = false, stop_usable = false, start_locked = false;
    int value = -1, maximum = -1;
    QString text;
    QTimer watch;
    watch.setInterval(5);
    connect(&watch, &QTimer::timeout, &watch, [&] {
      if (seen || !u(s_.controls().text(pagloom::kLogBox)).contains(known_point)) return;
      seen = true;
      shown = status_bar_shown();
      stop_usable = stop->isVisible() && stop->isEnabled();
      start_locked = !s_.enabled("按钮1") && !s_.enabled("按钮8");
      value = bar->value();
      maximum = bar->maximum();
      text = label->text();
    });
    watch.start();
    E2E_DO(click("按钮1"));
    watch.stop();

    QVERIFY(seen);
    QVERIFY(shown);
    QVERIFY(stop_usable);
    QVERIFY(start_locked);
    QCOMPARE(value, 1);
    QCOMPARE(maximum, 3);
    const QRegularExpression expected(
        QStringLiteral("^关键词 1/3 · 商品 0/2 · 已生成 1 页 · 预计剩余 (\\d\\d):(\\d\\d)$"));
    const QRegularExpressionMatch match = expected.match(text);
    QVERIFY2(match.hasMatch(), qPrintable(text));
    // Ahead: two lookups of this keyword and a whole keyword, 3.3 s of
    // pauses alone.
    const int seconds = match.captured(1).toInt() * 60 + match.captured(2).toInt();
    QVERIFY2(seconds >= 4 && seconds < 60, qPrintable(text));
    QVERIFY(!status_bar_shown());
    QVERIFY(u(s_.controls().text(pagloom::kLogBox)).contains(QStringLiteral("共生成3个页面")));
  }

  // 按钮停止 during the second of five slow short links: the later links
  // are never requested, no export goes out, and every link says "已停止".
  void stopButton_endsABatchBeforeItsNextRequest() {
    QStringList links;
    for (int i = 0; i < 5; ++i)
      links << s_.mock().url(QStringLiteral("/h.D400R52081325%1").arg(i, 4, 10, QLatin1Char('0')));
    s_.set_links(links);
    bool clicked = false;
    QString label_at_click;
    QTimer watch;
    watch.setInterval(5);
    connect(&watch, &QTimer::timeout, &watch, [&] {
      if (clicked || s_.mock().requests_starting("/h.D") < 2) return;
      auto* stop = s_.window().findChild<QPushButton*>(QStringLiteral("按钮停止"));
      if (!stop || !stop->isVisible() || !stop->isEnabled()) return;
      clicked = true;
      label_at_click = s_.window().findChild<QLabel*>(QStringLiteral("标签进度"))->text();
      QTest::mouseClick(stop, Qt::LeftButton);
    });
    watch.start();
    E2E_DO(click("按钮8"));
    watch.stop();

    QVERIFY(clicked);
    QCOMPARE(label_at_click, QStringLiteral("链接 0/5"));
    QCOMPARE(s_.mock().requests_starting("/h.D"), 2);
    QVERIFY(s_.mock().requests_to(MockServices::kExportPath).empty());
    for (int r = 0; r < links.size(); ++r) {
      QCOMPARE(u(s_.controls().cell(pagloom::kLinkList, r, 2)), QStringLiteral("已停止"));
      QCOMPARE(u(s_.controls().cell(pagloom::kConvertedList, r, 2)), QStringLiteral("已停止"));
    }
    QVERIFY(!status_bar_shown());
    QCOMPARE(s_.messages.size(), 1);
    QVERIFY2(s_.messages[0].contains(QStringLiteral("已停止5个")), qPrintable(s_.messages[0]));
  }

  // A click on 按钮停止 while a short link's request is under way is taken
  // at once, not when the request returns, and the button shows it: the
  // batch ends after that request, the next link is never requested.
  void stopButton_takesAClickDuringASlowRequest() {
    s_.set_links({s_.mock().url(QStringLiteral("/h.D1500R520813250001")),
                  s_.mock().url(QStringLiteral("/h.D1500R520813250002"))});
    E2E_FIND(stop, QPushButton, s_.window(), "按钮停止");
    QElapsedTimer since_click;
    qint64 taken_after_ms = -1;
    bool stop_seen = false, disabled_when_taken = false;
    // Right after the button's own command, which runs first.
    const QMetaObject::Connection taken = connect(stop, &QPushButton::clicked, this, [&] {
      taken_after_ms = since_click.elapsed();
      stop_seen = s_.ctx().state.stop_requested != 0;
      disabled_when_taken = !stop->isEnabled();
    });
    QTimer watch;
    watch.setInterval(5);
    connect(&watch, &QTimer::timeout, &watch, [&] {
      if (since_click.isValid() || s_.mock().requests_starting("/h.D") < 1 || !stop->isVisible()) return;
      post_click(stop);
      since_click.start();
    });
    watch.start();
    E2E_DO(click("按钮8"));
    watch.stop();
    disconnect(taken);

    // The request takes 1.5 s. A wait that held the click back would let it
    // through only after the batch, when the button is hidden, and never.
    QVERIFY(since_click.isValid());
    qInfo("click taken %lld ms after it was queued", taken_after_ms);
    QVERIFY2(taken_after_ms >= 0 && taken_after_ms < 1000, qPrintable(QString::number(taken_after_ms)));
    QVERIFY(stop_seen);
    QVERIFY(disabled_when_taken);
    QCOMPARE(s_.mock().requests_starting("/h.D"), 1);
    QVERIFY(s_.mock().requests_to(MockServices::kExportPath).empty());
    for (int r = 0; r < 2; ++r)
      QCOMPARE(u(s_.controls().cell(pagloom::kLinkList, r, 2)), QStringLiteral("已停止"));
  }

  // A 20 ms timer ticks on through a whole run and a whole batch (searches,
  // lookups, exports, the workbook reader, the pauses): the window never
  // stops for 100 ms of its own. During the batch the tabs stay usable and
  // the generation tab's start button is locked instead.
  //
  // A freeze of the program's own (a blocking sleep, a child awaited with the
  // loop stopped) comes back at the same step of every job, while a shared
  // machine now and then holds a thread in the kernel (a disk flush behind a
  // build) for no fault of the program. So a job whose longest gap reaches
  // 100 ms is measured again, up to three times in all, and the shortest of
  // its longest gaps is what must stay under 100 ms.
  void window_staysAliveDuringARunAndABatch() {
    s_.set_run_inputs({QStringLiteral("连衣裙"), QStringLiteral("运动鞋")}, 2);
    // The end of the log, and of the status label, when a gap ended.
    const auto where = [this] {
      const QString log = u(s_.controls().text(pagloom::kLogBox));
      return log.right(60).replace(QStringLiteral("\r\n"), QStringLiteral(" | ")) + QStringLiteral(" || ") +
             u(s_.controls().text(pagloom::kStatusLabel));
    };
    constexpr int kTries = 3;
    double run_gap = 0, run_wall = 0;
    QString run_where;
    for (int attempt = 0; attempt < kTries && (attempt == 0 || run_gap >= 100); ++attempt) {
      if (attempt > 0) qInfo("run: %.1f ms at %s; measured again", run_gap, qPrintable(run_where));
      const TickGaps gaps(where);
      E2E_DO(click("按钮1"));
      run_gap = gaps.longest_ms();
      run_wall = gaps.longest_wall_ms();
      run_where = gaps.longest_where();
      QVERIFY(u(s_.controls().text(pagloom::kLogBox)).contains(QStringLiteral("共生成2个页面")));
    }

    QStringList links;
    for (int i = 0; i < 40; ++i)
      links
          << QStringLiteral("https://item.taobao.com/item.htm?id=52081325%1").arg(i, 4, 10, QLatin1Char('0'));
    E2E_FIND(tabs, QTabWidget, s_.window(), "选择夹1");
    bool tabs_usable = false, start_locked = false;
    QTimer watch;
    watch.setInterval(5);
    connect(&watch, &QTimer::timeout, &watch, [&] {
      if (!s_.ctx().state.job) return;
      tabs_usable = tabs->isEnabled();
      start_locked = !s_.enabled("按钮1");
    });
    watch.start();
    double batch_gap = 0, batch_wall = 0;
    QString batch_where;
    for (int attempt = 0; attempt < kTries && (attempt == 0 || batch_gap >= 100); ++attempt) {
      if (attempt > 0) qInfo("batch: %.1f ms at %s; measured again", batch_gap, qPrintable(batch_where));
      E2E_DO(s_.set_links(links));
      s_.mock().clear_log();
      const TickGaps gaps(where);
      E2E_DO(click("按钮8"));
      batch_gap = gaps.longest_ms();
      batch_wall = gaps.longest_wall_ms();
      batch_where = gaps.longest_where();
    }
    watch.stop();
    qInfo(
        "longest gap between 20 ms ticks, without / with the run-queue wait: run %.1f / %.1f ms (at %s), "
        "batch %.1f / %.1f ms (at %s)",
        run_gap, run_wall, qPrintable(run_where), batch_gap, batch_wall, qPrintable(batch_where));
    QCOMPARE(s_.mock().requests_to(MockServices::kExportPath).size(), std::size_t(2));
    QCOMPARE(s_.controls().row_count(pagloom::kConvertedList), 40);
    QVERIFY(tabs_usable);
    QVERIFY(start_locked);

    QVERIFY2(run_gap < 100,
             qPrintable(QString::number(run_gap) + QStringLiteral(" ms, ending at ") + run_where));
    QVERIFY2(batch_gap < 100,
             qPrintable(QString::number(batch_gap) + QStringLiteral(" ms, ending at ") + batch_where));
  }
};

QTEST_MAIN(LongRunTest)

#include "long_run_test.moc"
