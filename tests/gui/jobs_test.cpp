// One job at a time, end to end: what a generation run or a conversion locks
// while it runs, messages that another command shows meanwhile, and closing
// the window during a run.

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextCursor>
#include <QTimer>

#include "app/job_locks.h"
#include "e2e_fixture.h"
#include "ports/controls.h"
#include "qt/window_ui.h"
#include "templates/template_commands.h"
#include "templates/template_store.h"

using pagloom::JobKind;
using pagloom::e2e::bytes;
using pagloom::e2e::g;
using pagloom::e2e::u;
using pagloom::testing::mock_products;
using pagloom::testing::MockServices;

namespace {

const QString kTemplate = QStringLiteral("高贵大气");
const QStringList kKeywords = {QStringLiteral("连衣裙"), QStringLiteral("运动鞋")};
const QString kBare = QStringLiteral("无预览");  // a copy of kTemplate without its preview page
const QString kUnsavedQuestion = QStringLiteral("模板有未保存的修改，要保存吗？");
const QString kEdit = QStringLiteral("<b>unsaved edit</b>");

// What the user does while the editor holds an unsaved edit.
enum class Leave { Reload, New, Pick, Pages, Run, Refresh, Close };

// The state of a control at one moment.
struct ControlState {
  bool enabled = false;
  QString tooltip;
};

}  // namespace

Q_DECLARE_METATYPE(Leave)

class JobsTest : public QObject {
  Q_OBJECT

 public:
  static void initMain() { pagloom::e2e::prepare_application(); }

 private:
  pagloom::e2e::Session s_;

  QString page_path(const QString& keyword, const QString& folder = kTemplate) const {
    return s_.templates_path() + QLatin1Char('/') + folder + QLatin1Char('/') + keyword +
           QStringLiteral(".htm");
  }

  // Keywords, product count and sort order 0; the template `folder` selected.
  void set_inputs(const QStringList& keywords, const QString& count, const QString& folder = kTemplate) {
    E2E_FIND(keyword_box, QPlainTextEdit, s_.window(), "编辑框1");
    E2E_FIND(count_box, QLineEdit, s_.window(), "编辑框7");
    E2E_FIND(combo, QComboBox, s_.window(), "组合框1");
    E2E_FIND(templates, QListWidget, s_.window(), "列表框1");
    keyword_box->setPlainText(keywords.join(QLatin1Char('\n')));
    count_box->setText(count);
    combo->setCurrentIndex(0);
    const QList<QListWidgetItem*> found = templates->findItems(folder, Qt::MatchExactly);
    QVERIFY2(found.size() == 1, qPrintable(folder));
    templates->setCurrentItem(found[0]);
  }

  // Clicks 按钮1 and returns once the run's command has returned.
  void run() {
    E2E_FIND(start, QPushButton, s_.window(), "按钮1");
    QVERIFY(start->isEnabled());
    s_.mock().clear_log();
    QTest::mouseClick(start, Qt::LeftButton);
    QTRY_COMPARE(s_.window().command_depth(), 0);
    QVERIFY(!s_.ctx().state.job);
  }

  // Calls `action` once, from the event loop, as soon as the log box holds `text`.
  std::unique_ptr<QTimer> when_logged(const QString& text, std::function<void()> action) {
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(5);
    connect(timer.get(), &QTimer::timeout, timer.get(), [this, text, action, t = timer.get()] {
      if (!u(s_.controls().text(pagloom::kLogBox)).contains(text)) return;
      t->stop();
      action();
    });
    timer->start();
    return timer;
  }

  ControlState state_of(const QString& name) {
    const QWidget* w = s_.window().findChild<QWidget*>(name);
    return w ? ControlState{w->isEnabled(), w->toolTip()} : ControlState{};
  }

  // The object names of the controls every job locks.
  QStringList locked_names() {
    QStringList names;
    for (const pagloom::AnyControl role : pagloom::JobLocks::kLocked)
      names << s_.window().window_ui().widget(role.id)->objectName();
    return names;
  }

  // Every control a job of `kind` locks is disabled and says why, in `seen`.
  void verify_locked(const std::map<QString, ControlState>& seen, JobKind kind) {
    for (const QString& name : locked_names()) {
      const auto it = seen.find(name);
      QVERIFY2(it != seen.end(), qPrintable(name));
      QVERIFY2(!it->second.enabled, qPrintable(name));
      QCOMPARE(it->second.tooltip, pagloom::JobLocks::reason(kind));
    }
  }

  std::map<QString, ControlState> snapshot() {
    std::map<QString, ControlState> seen;
    for (const QString& name : locked_names()) seen[name] = state_of(name);
    for (const char* name : {"按钮5", "按钮2", "编辑框1", "单选框4"})
      seen[QString::fromUtf8(name)] = state_of(QString::fromUtf8(name));
    return seen;
  }

  void remove_pages() {
    for (const QString& keyword : kKeywords) QFile::remove(page_path(keyword));
  }

  QString template_file(const QString& folder) const {
    return s_.templates_path() + QLatin1Char('/') + folder + QStringLiteral("/模板文件.htm");
  }

  QString selected_template() {
    const QList<QListWidgetItem*> selected =
        s_.window().findChild<QListWidget*>(QStringLiteral("列表框1"))->selectedItems();
    return selected.size() == 1 ? selected[0]->text() : QString();
  }

  // The templates as they were at the start, and kTemplate selected and
  // loaded into the editor, with `kEdit` typed at the end of its loop code.
  void edit_template() {
    for (const QString& folder : {kTemplate, kBare})
      QVERIFY(pagloom::e2e::write_file(template_file(folder), template_file_));
    // Whatever an earlier test left in the editor goes first, unasked.
    s_.window().run_command(pagloom::load_template_into_editor);
    E2E_DO(set_inputs({kKeywords[0]}, QStringLiteral("1")));
    s_.window().run_command(pagloom::load_template_into_editor);
    E2E_FIND(loop_box, QPlainTextEdit, s_.window(), "编辑框4");
    loop_box->setFocus();
    loop_box->moveCursor(QTextCursor::End);
    QTest::keyClicks(loop_box, kEdit);
    QVERIFY(loop_box->toPlainText().endsWith(kEdit));
  }

  QByteArray template_file_;  // kTemplate's file as the run folder brings it

 private Q_SLOTS:
  void initTestCase() {
    E2E_DO(s_.prepare_run_folder());
    // A second template without its preview page.
    const QString bare = s_.templates_path() + QLatin1Char('/') + kBare;
    QVERIFY(QDir().mkpath(bare));
    QVERIFY(QFile::copy(s_.templates_path() + QLatin1Char('/') + kTemplate + QStringLiteral("/模板文件.htm"),
                        bare + QStringLiteral("/模板文件.htm")));
    template_file_ = pagloom::e2e::read_file(template_file(kTemplate));
    QVERIFY(template_file_.contains(bytes(g("[#商品循环结束#]"))));
    E2E_DO(s_.open());
    E2E_DO(s_.open_login_page());
    E2E_DO(s_.log_in(QStringLiteral("tester")));
  }
  void cleanupTestCase() { s_.close(); }
  void init() {
    remove_pages();
    s_.messages.clear();
    pagloom::MessageBoxes::clear_questions();
  }

  // A single conversion tried during a run: its button is locked, so the
  // run keeps its product count and every page its products.
  void run_locksTheCommandsThatWouldChangeIt() {
    E2E_DO(set_inputs(kKeywords, QStringLiteral("2")));
    const QString id = mock_products(kKeywords[1], QStringLiteral("_totalnum"))[0].id;
    s_.controls().set_text(pagloom::kSingleLinkBox,
                           g(QStringLiteral("https://item.taobao.com/item.htm?id=") + id));
    const std::map<QString, ControlState> before = snapshot();

    std::map<QString, ControlState> during;
    const auto attempt = when_logged(QStringLiteral("搜寻完毕"), [&] {
      during = snapshot();
      s_.window().findChild<QPushButton*>(QStringLiteral("按钮7"))->click();
    });
    E2E_DO(run());

    E2E_DO(verify_locked(during, JobKind::kGeneration));
    for (const char* name : {"按钮5", "编辑框1", "单选框4"})
      QVERIFY2(during[QString::fromUtf8(name)].enabled, name);
    // Given back as they were.
    const std::map<QString, ControlState> after = snapshot();
    for (const auto& [name, state] : before) {
      if (name == QStringLiteral("按钮2")) continue;  // a run's login probe disables it
      QVERIFY2(after.at(name).enabled == state.enabled, qPrintable(name));
      QCOMPARE(after.at(name).tooltip, state.tooltip);
    }

    QCOMPARE(s_.window().findChild<QLineEdit*>(QStringLiteral("编辑框7"))->text(), QStringLiteral("2"));
    const auto exports = s_.mock().requests_to(MockServices::kExportPath);
    QCOMPARE(exports.size(), std::size_t(2));
    for (const auto& request : exports) QCOMPARE(request.query_value("nid").count(','), 1);
    QVERIFY(u(s_.controls().text(pagloom::kLogBox)).contains(QStringLiteral("共生成2个页面")));
  }

  // A conversion is a job too: while it runs, the run and the other
  // conversions cannot start and the converted links cannot be saved.
  void conversion_locksTheOtherJobs() {
    const QString id = mock_products(kKeywords[0], QStringLiteral("_totalnum"))[0].id;
    s_.controls().set_text(pagloom::kSingleLinkBox,
                           g(QStringLiteral("https://item.taobao.com/item.htm?id=") + id));
    std::vector<JobKind> began, ended;
    std::map<QString, ControlState> during;
    QObject guard;
    connect(&s_.window(), &pagloom::MainWindow::jobBegan, &guard, [&](JobKind kind) {
      began.push_back(kind);
      during = snapshot();
    });
    connect(&s_.window(), &pagloom::MainWindow::jobEnded, &guard,
            [&](JobKind kind) { ended.push_back(kind); });
    s_.window().findChild<QPushButton*>(QStringLiteral("按钮7"))->click();
    QCOMPARE(s_.window().command_depth(), 0);

    QCOMPARE(began, std::vector<JobKind>{JobKind::kConversion});
    QCOMPARE(ended, std::vector<JobKind>{JobKind::kConversion});
    E2E_DO(verify_locked(during, JobKind::kConversion));
    QVERIFY(during[QStringLiteral("按钮5")].enabled);
    QVERIFY(s_.enabled("按钮1") && s_.enabled("按钮8") && s_.enabled("按钮10") && s_.enabled("列表框1"));
    QVERIFY(!s_.controls().text(pagloom::kSingleResultBox).empty());
  }

  // A message box that another command opens during a run is shown without
  // waiting: the run goes on to its end while the box is still open.
  void messageDuringARun_doesNotHoldTheRun() {
    E2E_DO(set_inputs({kKeywords[0]}, QStringLiteral("1"), kBare));
    pagloom::MessageBoxes::clear_auto_answer();
    const auto restore = qScopeGuard([this] {
      pagloom::MessageBoxes::set_auto_answer([this](const QString& text) { s_.messages << text; });
    });
    // A command run by a click during the run (every job locks 按钮10, whose
    // file dialog would hold the run) that has something to say.
    const QString missing = QStringLiteral("没有可以保存的淘宝客链接，请先转换。");
    const auto open_box = [&missing]() -> QMessageBox* {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (box && box->isVisible() && box->text() == missing) return box;
      }
      return nullptr;
    };
    const auto nested_message = when_logged(QStringLiteral("搜寻完毕"), [this, &missing] {
      s_.window().run_command([&missing](pagloom::Context& ctx) { ctx.dialogs.message(g(missing)); });
    });
    // Were the box to hold the run, it is closed after a while so that the
    // test ends; the run has then ended after the box, not before.
    bool box_seen = false;
    QTimer closer;
    closer.setInterval(20);
    QElapsedTimer since;
    connect(&closer, &QTimer::timeout, &closer, [&] {
      QMessageBox* box = open_box();
      if (!box) return;
      if (!box_seen) since.start();
      box_seen = true;
      if (since.elapsed() > 15000) box->accept();
    });
    closer.start();
    E2E_DO(run());
    QMessageBox* box = open_box();
    QVERIFY2(box, "the run ended after the box was closed, or no box was shown");
    QVERIFY(box_seen);
    box->accept();
    QVERIFY(u(s_.controls().text(pagloom::kLogBox)).contains(QStringLiteral("共生成1个页面")));
    QVERIFY(QFile::exists(page_path(kKeywords[0], kBare)));
  }

  // The run takes the selected template's file as saved, once: an edit typed
  // into the editor during the run reaches no page, and stays in the editor.
  void run_usesTheSavedTemplateAndLeavesTheEditor() {
    E2E_DO(set_inputs(kKeywords, QStringLiteral("1")));
    E2E_FIND(loop_box, QPlainTextEdit, s_.window(), "编辑框4");
    const QString edit = QStringLiteral("<b>typed during the run</b>");
    const auto typing = when_logged(QStringLiteral("搜寻完毕"), [&] {
      loop_box->moveCursor(QTextCursor::End);
      loop_box->insertPlainText(edit);
    });
    E2E_DO(run());
    for (const QString& keyword : kKeywords) {
      const QByteArray page = pagloom::e2e::read_file(page_path(keyword));
      QVERIFY2(!page.isEmpty(), qPrintable(keyword));
      QVERIFY2(!page.contains(edit.toUtf8()), qPrintable(keyword));
    }
    QVERIFY(loop_box->toPlainText().endsWith(edit));

    // The edit is unsaved: 修改 asks before dropping it.
    pagloom::MessageBoxes::queue_choice(1);  // 不保存
    QTest::mouseClick(s_.window().findChild<QPushButton*>(QStringLiteral("按钮4")), Qt::LeftButton);
    QCOMPARE(pagloom::MessageBoxes::questions(), QStringList{kUnsavedQuestion});
    QVERIFY(!loop_box->toPlainText().endsWith(edit));
  }

  // A stop in the middle of a keyword leaves that keyword's earlier page as
  // it was, byte for byte, and the log says so.
  void stopMidKeyword_keepsTheEarlierPage() {
    E2E_DO(set_inputs(kKeywords, QStringLiteral("2")));
    E2E_DO(run());
    const QByteArray earlier = pagloom::e2e::read_file(page_path(kKeywords[0]));
    QVERIFY(!earlier.isEmpty());

    const QString first_title = mock_products(kKeywords[0], QStringLiteral("_totalnum"))[0].title;
    const auto stop =
        when_logged(QStringLiteral("开始搜寻") + first_title + QStringLiteral("的信息"), [this] {
          QTest::mouseClick(s_.window().findChild<QPushButton*>(QStringLiteral("按钮5")), Qt::LeftButton);
        });
    E2E_DO(run());
    QCOMPARE(pagloom::e2e::read_file(page_path(kKeywords[0])), earlier);
    const QString log = u(s_.controls().text(pagloom::kLogBox));
    QVERIFY2(log.endsWith(QStringLiteral("关键词\"") + kKeywords[0] +
                          QStringLiteral(".htm\"已停止，原有的页面没有替换\r\n已停止生成。\r\n")),
             qPrintable(log));
  }

  // A product count below 1 or not a number is refused before any search,
  // and the earlier pages stay.
  void countBelowOne_isRefused_data() {
    QTest::addColumn<QString>("count");
    QTest::newRow("zero") << QStringLiteral("0");
    QTest::newRow("negative") << QStringLiteral("-3");
    QTest::newRow("text") << QStringLiteral("2x");
  }
  void countBelowOne_isRefused() {
    QFETCH(QString, count);
    QVERIFY(pagloom::e2e::write_file(page_path(kKeywords[0]), "a good page"));
    E2E_DO(set_inputs(kKeywords, count));
    E2E_DO(run());
    QVERIFY(
        u(s_.controls().text(pagloom::kLogBox)).endsWith(QStringLiteral("商品数量必须是大于0的整数\r\n")));
    QVERIFY(s_.mock().requests_to(MockServices::kPromotionPath).empty());
    QCOMPARE(pagloom::e2e::read_file(page_path(kKeywords[0])), QByteArray("a good page"));
  }

  // An unsaved edit in the editor is never dropped without a question:
  // 修改, 制作, another template, a run and closing the window ask first
  // (保存 / 不保存 / 取消), and switching inner pages keeps it. A refresh of
  // every page is a run too.
  void unsavedEdit_isAskedAboutFirst_data() {
    QTest::addColumn<Leave>("leave");
    QTest::addColumn<int>("choice");  // 0 保存, 1 不保存, 2 取消, -1 no question
    QTest::addColumn<bool>("saved");  // kTemplate's file holds the edit afterwards
    QTest::addColumn<bool>("kept");   // the editor holds the edit afterwards
    QTest::addColumn<QString>("selected");
    QTest::newRow("修改 保存") << Leave::Reload << 0 << true << true << kTemplate;
    QTest::newRow("修改 不保存") << Leave::Reload << 1 << false << false << kTemplate;
    QTest::newRow("修改 取消") << Leave::Reload << 2 << false << true << kTemplate;
    QTest::newRow("制作 不保存") << Leave::New << 1 << false << false << kTemplate;
    QTest::newRow("制作 取消") << Leave::New << 2 << false << true << kTemplate;
    QTest::newRow("another template 保存") << Leave::Pick << 0 << true << false << kBare;
    QTest::newRow("another template 不保存") << Leave::Pick << 1 << false << false << kBare;
    QTest::newRow("another template 取消") << Leave::Pick << 2 << false << true << kTemplate;
    QTest::newRow("inner pages") << Leave::Pages << -1 << false << true << kTemplate;
    QTest::newRow("run 保存") << Leave::Run << 0 << true << true << kTemplate;
    QTest::newRow("run 不保存") << Leave::Run << 1 << false << true << kTemplate;
    QTest::newRow("run 取消") << Leave::Run << 2 << false << true << kTemplate;
    QTest::newRow("refresh 取消") << Leave::Refresh << 2 << false << true << kTemplate;
    QTest::newRow("close 取消") << Leave::Close << 2 << false << true << kTemplate;
    QTest::newRow("close 保存") << Leave::Close << 0 << true << true << kTemplate;
  }
  void unsavedEdit_isAskedAboutFirst() {
    QFETCH(Leave, leave);
    QFETCH(int, choice);
    QFETCH(bool, saved);
    QFETCH(bool, kept);
    QFETCH(QString, selected);
    E2E_DO(edit_template());
    E2E_FIND(loop_box, QPlainTextEdit, s_.window(), "编辑框4");
    E2E_FIND(templates, QListWidget, s_.window(), "列表框1");
    const auto click = [this](const char* name) {
      QTest::mouseClick(s_.window().findChild<QAbstractButton*>(QString::fromUtf8(name)), Qt::LeftButton);
    };
    if (choice >= 0) pagloom::MessageBoxes::queue_choice(choice);
    switch (leave) {
      case Leave::Reload:
        click("按钮4");
        break;
      case Leave::New:
        click("按钮6");
        break;
      case Leave::Pick:
        templates->setCurrentItem(templates->findItems(kBare, Qt::MatchExactly).value(0));
        break;
      case Leave::Pages:
        click("单选框2");
        click("单选框3");
        break;
      case Leave::Run:
        E2E_DO(run());
        break;
      case Leave::Refresh:
        click("单选框4");
        s_.mock().clear_log();
        click("按钮更新页面");
        QVERIFY(s_.mock().requests_to(MockServices::kPromotionPath).empty());
        break;
      case Leave::Close:
        s_.window().close();
        break;
    }
    QCOMPARE(pagloom::MessageBoxes::questions(), choice >= 0 ? QStringList{kUnsavedQuestion} : QStringList());
    QCOMPARE(pagloom::e2e::read_file(template_file(kTemplate)).contains(kEdit.toUtf8()), saved);
    QCOMPARE(pagloom::e2e::read_file(template_file(kBare)), template_file_);
    QCOMPARE(loop_box->toPlainText().endsWith(kEdit), kept);
    QCOMPARE(selected_template(), selected);
    QCOMPARE(s_.controls().text(pagloom::kTemplateNameBox),
             leave == Leave::New && !kept ? pagloom::Text() : g(selected));
    if (leave == Leave::Run) {
      // 取消 starts no run; otherwise the run takes the file as it is then.
      const QByteArray page = pagloom::e2e::read_file(page_path(kKeywords[0]));
      QCOMPARE(page.isEmpty(), choice == 2);
      QCOMPARE(page.contains(kEdit.toUtf8()), saved);
      if (choice == 2) QVERIFY(s_.mock().requests_to(MockServices::kPromotionPath).empty());
    }
    if (leave == Leave::Close) {
      QCOMPARE(s_.window().isVisible(), choice == 2);
      if (!s_.window().isVisible()) {
        s_.window().show();
        QVERIFY(QTest::qWaitForWindowExposed(&s_.window()));
      }
    }
    QCOMPARE(s_.messages.contains(QStringLiteral("保存模板成功")), saved);
  }

  // Saving under the name of another template asks before replacing it; a
  // template saved under a new name is selected, and the next run uses it.
  void save_asksBeforeReplacingAndSelectsTheSavedTemplate() {
    E2E_DO(edit_template());
    E2E_FIND(name, QLineEdit, s_.window(), "编辑框2");
    E2E_FIND(save, QPushButton, s_.window(), "按钮3");
    const QString replace = QStringLiteral("模板“无预览”已经存在，要用编辑框里的模板替换它吗？");
    name->setText(kBare);
    pagloom::MessageBoxes::queue_choice(1);  // 取消
    QTest::mouseClick(save, Qt::LeftButton);
    QCOMPARE(pagloom::MessageBoxes::questions(), QStringList{replace});
    QCOMPARE(pagloom::e2e::read_file(template_file(kBare)), template_file_);
    QCOMPARE(s_.messages, QStringList());
    QCOMPARE(selected_template(), kTemplate);

    pagloom::MessageBoxes::queue_choice(0);  // 替换
    QTest::mouseClick(save, Qt::LeftButton);
    QCOMPARE(pagloom::MessageBoxes::questions(), (QStringList{replace, replace}));
    QVERIFY(pagloom::e2e::read_file(template_file(kBare)).contains(kEdit.toUtf8()));
    QCOMPARE(pagloom::e2e::read_file(template_file(kTemplate)), template_file_);
    QCOMPARE(s_.messages, QStringList{QStringLiteral("保存模板成功")});
    QCOMPARE(selected_template(), kBare);

    const QString fresh = QStringLiteral("新存模板");
    name->setText(fresh);
    QTest::mouseClick(save, Qt::LeftButton);
    QCOMPARE(pagloom::MessageBoxes::questions().size(), 2);
    QCOMPARE(selected_template(), fresh);
    QCOMPARE(name->text(), fresh);
    E2E_DO(run());
    QCOMPARE(pagloom::MessageBoxes::questions().size(), 2);
    QVERIFY(pagloom::e2e::read_file(page_path(kKeywords[0], fresh)).contains(kEdit.toUtf8()));
    QVERIFY(!QFile::exists(page_path(kKeywords[0])));
    QVERIFY(QDir(s_.templates_path() + QLatin1Char('/') + fresh).removeRecursively());
    s_.window().run_command([](pagloom::Context& ctx) {
      ctx.controls.list_clear(pagloom::kTemplateList);
      pagloom::scan_templates(ctx);
    });
  }

  // Closing the window during a run asks first; no lets the run go on, yes
  // stops it at its next stop check and then closes the window.
  void close_duringARun_asksAndStopsOnYes() {
    E2E_DO(set_inputs(kKeywords, QStringLiteral("2")));
    pagloom::MessageBoxes::queue_choice(1);  // 否
    const auto no = when_logged(QStringLiteral("搜寻完毕"), [this] { s_.window().close(); });
    E2E_DO(run());
    QCOMPARE(pagloom::MessageBoxes::questions(),
             QStringList{QStringLiteral("正在生成页面，确定要停止并退出吗？")});
    QVERIFY(s_.window().isVisible());
    QVERIFY(u(s_.controls().text(pagloom::kLogBox)).contains(QStringLiteral("共生成2个页面")));

    remove_pages();
    pagloom::MessageBoxes::clear_questions();
    pagloom::MessageBoxes::queue_choice(0);  // 是
    bool visible_at_close = false;
    const auto yes = when_logged(QStringLiteral("搜寻完毕"), [&] {
      s_.window().close();
      visible_at_close = s_.window().isVisible();
    });
    E2E_DO(run());
    QCOMPARE(pagloom::MessageBoxes::questions(),
             QStringList{QStringLiteral("正在生成页面，确定要停止并退出吗？")});
    QVERIFY(visible_at_close);
    QVERIFY(!s_.window().isVisible());
    QVERIFY(u(s_.controls().text(pagloom::kLogBox)).endsWith(QStringLiteral("已停止生成。\r\n")));
    QVERIFY(!QFile::exists(page_path(kKeywords[1])));
    QCOMPARE(s_.mock().requests_to(MockServices::kPromotionPath).size(), std::size_t(1));
  }
};

QTEST_MAIN(JobsTest)

#include "jobs_test.moc"
