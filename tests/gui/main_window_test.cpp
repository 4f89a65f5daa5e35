// The real main window, offscreen: its controls against the control table,
// the state after start-up, the page commands, the Controls, Clock and
// Dialogs operations over Qt controls, the waits and closing during a wait.

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QtTest>
#include <algorithm>
#include <memory>

#include "app/control_table.h"
#include "app/main_window.h"
#include "app/process_setup.h"
#include "app/skin.h"
#include "app/widgets/link_label.h"
#include "qt/dialogs.h"
#include "qt/gbk.h"
#include "qt/window_ui.h"
#include "web/web.h"

using pagloom::ControlKind;
using pagloom::MainWindow;
using pagloom::Text;

namespace {

// Converts a UTF-8 literal to the GBK bytes that Controls and Dialogs take and return.
Text g(const char* utf8) { return pagloom::to_gbk(QString::fromUtf8(utf8)); }

// A port nothing listens on, so that the viewers fail fast and stay local.
quint16 unused_port() {
  // Port 0 lets the system pick a free port. The server closes when it goes out of scope, which
  // leaves a port with no listener.
  QTcpServer server;
  server.listen(QHostAddress::LocalHost, 0);
  return server.serverPort();
}

// True only when the file opened and every GBK byte was written.
bool write_gbk(const QString& path, const char* utf8) {
  QFile file(path);
  const Text bytes = g(utf8);
  return file.open(QIODevice::WriteOnly) &&
         file.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size());
}

// True when the control table has a control of that name.
bool is_table_control(const QString& name) {
  // Names in the control table are compared as UTF-8 bytes, the same way check_table_places reads
  // them with QString::fromUtf8.
  const QByteArray utf8 = name.toUtf8();
  const auto table = pagloom::control_table();
  return std::any_of(table.begin(), table.end(),
                     [&utf8](const pagloom::ControlRow& row) { return utf8 == row.name; });
}

// Maps each kind of the control table to the Qt class its widget must have. ClipFrame and
// StatusBar both accept any QFrame or subclass, and Label and Hyperlink both accept any QLabel.
bool is_kind(const QWidget* w, ControlKind kind) {
  switch (kind) {
    case ControlKind::TabControl:
      return qobject_cast<const QTabWidget*>(w);
    case ControlKind::PageStack:
      return qobject_cast<const QStackedWidget*>(w);
    case ControlKind::GroupBox:
      return qobject_cast<const QGroupBox*>(w);
    case ControlKind::Button:
      return qobject_cast<const QPushButton*>(w);
    case ControlKind::RadioButton:
      return qobject_cast<const QRadioButton*>(w);
    case ControlKind::CheckBox:
      return qobject_cast<const QCheckBox*>(w);
    case ControlKind::LineEdit:
      return qobject_cast<const QLineEdit*>(w);
    case ControlKind::MultiLineEdit:
      return qobject_cast<const QPlainTextEdit*>(w);
    case ControlKind::ListBox:
      return qobject_cast<const QListWidget*>(w);
    case ControlKind::ComboBox:
      return qobject_cast<const QComboBox*>(w);
    case ControlKind::ListView:
      return qobject_cast<const QTreeWidget*>(w);
    case ControlKind::ClipFrame:
      return qobject_cast<const QFrame*>(w);
    case ControlKind::HtmlViewer:
      return qobject_cast<const QWebEngineView*>(w);
    case ControlKind::StatusBar:
      return qobject_cast<const QFrame*>(w);
    case ControlKind::ProgressBar:
      return qobject_cast<const QProgressBar*>(w);
    case ControlKind::Label:
    case ControlKind::Hyperlink:
      return qobject_cast<const QLabel*>(w);
  }
  // Reached only for a value that no case above names.
  return false;
}

}  // namespace

// A single window, built in initTestCase, serves all the slots in declaration order, so each test
// starts from the pages, selections and texts the previous test left behind.
class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  // A missing control is recorded as a failure that names it, and nullptr is returned.
  template <typename T>
  T* find(const char* name) const {
    T* w = window_->findChild<T*>(QString::fromUtf8(name));
    if (!w)
      QTest::qFail(qPrintable(QStringLiteral("control %1 is missing").arg(QString::fromUtf8(name))), __FILE__,
                   __LINE__);
    return w;
  }
  pagloom::Controls& controls() { return window_->context().controls; }
  pagloom::Clock& clock() { return window_->context().clock; }
  pagloom::Dialogs& dialogs() { return window_->context().dialogs; }
  // The window gets the local endpoints and the temporary folder as its run folder, and is shown.
  std::unique_ptr<MainWindow> make_window() {
    auto w = std::make_unique<MainWindow>(endpoints_, std::filesystem::path(run_.path().toStdString()));
    w->show();
    return w;
  }
  QString templates_folder() const { return run_.path() + QStringLiteral("/单页生成/模板"); }

  // The run folder and the template folders made in it are removed when the test object is
  // destroyed.
  QTemporaryDir run_;
  pagloom::Endpoints endpoints_;
  std::unique_ptr<MainWindow> window_;
  // Texts of message boxes answered automatically, and addresses that would have opened outside
  // the program, both collected by the hooks set in initTestCase.
  QStringList messages_;
  QList<QUrl> opened_;

 private Q_SLOTS:
  // Builds the run folder: two template folders, a dot folder and a plain text file.
  // startUp_leavesTheDocumentedState expects only 甲模板 and 乙模板 in the list, so the dot folder and
  // the file must not be listed. Only 乙模板 gets a template file.
  void initTestCase() {
    QVERIFY(run_.isValid());
    QDir root(run_.path());
    for (const char* folder : {"单页生成/模板/甲模板", "单页生成/模板/乙模板", "单页生成/模板/.backup"}) {
      QVERIFY(root.mkpath(QString::fromUtf8(folder)));
    }
    QVERIFY(write_gbk(templates_folder() + QStringLiteral("/说明.txt"), "不是模板"));
    // The loop markers split this file into head "<头>", loop "<项>\r\n" and tail, which
    // pageCommands_switchPagesAndNavigate reads back from the editor's fields.
    QVERIFY(write_gbk(templates_folder() + QStringLiteral("/乙模板/模板文件.htm"),
                      "<头>[#商品循环开始#]<项>\r\n[#商品循环结束#]<尾>\r\n</html>"));
    QVERIFY(write_gbk(templates_folder() + QStringLiteral("/乙模板/效果预览.htm"), "<html>预览</html>"));

    // Every host points at ports with no listener. The service host uses "localhost" on its own
    // port, so its addresses differ from the member centre's and the conversion tab's reload can
    // be told apart.
    const std::string local = "http://127.0.0.1:" + std::to_string(unused_port());
    endpoints_.member_centre_host = local;
    endpoints_.service_host = "http://localhost:" + std::to_string(unused_port());
    endpoints_.marketplace_host = local;
    endpoints_.help_page = local + "/help.htm";
    endpoints_.download_page = local + "/download.htm";
    endpoints_.tutorial_page = local + "/tutorial.htm";
    endpoints_.link_rules_page = local + "/rules.htm";

    // Message boxes are answered and recorded instead of shown, and external links are recorded
    // instead of opened.
    pagloom::MessageBoxes::set_auto_answer([this](const QString& text) { messages_ << text; });
    pagloom::ExternalLinks::set_hook([this](const QUrl& url) { opened_ << url; });
    window_ = make_window();
    // The tests click into the window, so it must be exposed first.
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  }

  // The window is destroyed while the hooks are still set, so anything it shows or opens while
  // closing still goes to them.
  void cleanupTestCase() {
    window_.reset();
    pagloom::MessageBoxes::clear_auto_answer();
    pagloom::ExternalLinks::clear_hook();
  }

  void init() {
    messages_.clear();
    opened_.clear();
    // Drops queued file-dialog answers and recorded requests, so each test counts only its own.
    pagloom::FileDialogs::clear();
  }

  void window_matchesControlTable() {
    QCOMPARE(window_->windowTitle(), QStringLiteral("Pagloom2.0"));
    // Size and minimum both equal the table's 743x629, while the maximum is larger, so the window
    // can only grow from its table size.
    QCOMPARE(window_->size(), QSize(743, 629));
    QCOMPARE(window_->minimumSize(), QSize(743, 629));
    QVERIFY(window_->maximumSize().width() > 743 && window_->maximumSize().height() > 629);
    check_table_places();
  }

  // A larger window gives its room to the boxes, lists and pages; every other
  // control keeps its place within its group, and nothing overlaps or falls
  // out of the window. Back at the table's size, all is as the table says.
  // Every role the commands use names a control of the window of its kind:
  // one row per role, the Qt class its control has.
  void roles_resolveToTheirControls() {
    using pagloom::RoleId;
    // One row per role, listing the Qt class its control must have.
    const std::pair<RoleId, const char*> expected[] = {
        {RoleId::KeywordBox, "QPlainTextEdit"},
        {RoleId::SortOrderBox, "QComboBox"},
        {RoleId::ProductCountBox, "QLineEdit"},
        {RoleId::LogBox, "QPlainTextEdit"},
        {RoleId::PageSuffixBox, "QLineEdit"},
        {RoleId::SiteAddressBox, "QLineEdit"},
        {RoleId::SkipTodayBox, "QCheckBox"},
        {RoleId::LoginButton, "QPushButton"},
        {RoleId::TemplateList, "QListWidget"},
        {RoleId::TemplateNameBox, "QLineEdit"},
        {RoleId::HeadBox, "QPlainTextEdit"},
        {RoleId::LoopBox, "QPlainTextEdit"},
        {RoleId::TailBox, "QPlainTextEdit"},
        {RoleId::SingleLinkBox, "QLineEdit"},
        {RoleId::SingleResultBox, "QLineEdit"},
        {RoleId::StatusLabel, "QLabel"},
        {RoleId::LinkList, "QTreeWidget"},
        {RoleId::ConvertedList, "QTreeWidget"},
        {RoleId::WorkingList, "QTreeWidget"},
        {RoleId::ResultList, "QTreeWidget"},
        {RoleId::TopTabs, "QTabWidget"},
        {RoleId::InnerPages, "QStackedWidget"},
        {RoleId::LoginViewer, "QWebEngineView"},
        {RoleId::PreviewViewer, "QWebEngineView"},
        {RoleId::HelpViewer, "QWebEngineView"},
        {RoleId::DownloadLink, "LinkLabel"},
        {RoleId::TutorialLink, "LinkLabel"},
        {RoleId::LinkRulesLink, "LinkLabel"},
        {RoleId::InstructionsRadio, "QRadioButton"},
        {RoleId::PreviewRadio, "QRadioButton"},
        {RoleId::EditorRadio, "QRadioButton"},
        {RoleId::LogRadio, "QRadioButton"},
        {RoleId::StartButton, "QPushButton"},
        {RoleId::SaveTemplateButton, "QPushButton"},
        {RoleId::ReloadTemplateButton, "QPushButton"},
        {RoleId::StopButton, "QPushButton"},
        {RoleId::NewTemplateButton, "QPushButton"},
        {RoleId::ConvertSingleButton, "QPushButton"},
        {RoleId::ConvertBatchButton, "QPushButton"},
        {RoleId::ImportLinksButton, "QPushButton"},
        {RoleId::SaveLinksButton, "QPushButton"},
        {RoleId::OpenFolderButton, "QPushButton"},
        {RoleId::RefreshPagesButton, "QPushButton"},
        {RoleId::RetryButton, "QPushButton"},
        {RoleId::StatusStopButton, "QPushButton"},
        {RoleId::CopyResultButton, "QPushButton"},
    };
    // A role added without a row here makes the counts differ and the test fail.
    QCOMPARE(std::size(expected), static_cast<std::size_t>(RoleId::Count));
    const pagloom::WindowUi& ui = window_->window_ui();
    for (const auto& [id, cls] : expected) {
      const pagloom::RoleRow& row = pagloom::role_row(id);
      const QWidget* w = ui.widget(id);
      const QString what = QString::fromLatin1(row.role);
      QVERIFY2(w, qPrintable(what));
      // Role object names are stored as GBK and decoded with from_gbk, while control-table names
      // are UTF-8.
      QCOMPARE(w->objectName(), pagloom::from_gbk(row.object_name));
      // LinkLabel is checked with dynamic_cast rather than by its class name.
      if (qstrcmp(cls, "LinkLabel") == 0) {
        QVERIFY2(dynamic_cast<const pagloom::LinkLabel*>(w), qPrintable(what));
      } else {
        QVERIFY2(w->inherits(cls), qPrintable(what + QStringLiteral(" is a ") +
                                              QString::fromLatin1(w->metaObject()->className())));
      }
      // The control table has the control under that name.
      QVERIFY2(std::any_of(pagloom::control_table().begin(), pagloom::control_table().end(),
                           [&](const pagloom::ControlRow& r) {
                             return w->objectName() == QString::fromUtf8(r.name);
                           }),
               qPrintable(what));
    }
  }

  void window_growsWithTheBoxesAndListsTakingTheRoom() {
    enum Change { Same, Taller, Wider, Both };
    struct Case {
      const char* name;
      int top_tab;
      int inner_page;  // -1: on no inner page
      Change change;
      // Filled in at the table size, before the resize.
      QRect before;
    };
    Case cases[] = {
        {"编辑框1", 0, -1, Taller, {}},    {"列表框1", 0, -1, Taller, {}},
        {"按钮2", 0, -1, Same, {}},        {"组合框1", 0, -1, Same, {}},
        {"编辑框7", 0, -1, Same, {}},      {"按钮1", 0, -1, Same, {}},
        {"按钮5", 0, -1, Same, {}},        {"单选框4", 0, -1, Same, {}},
        {"超文本浏览框1", 0, 0, Both, {}}, {"编辑框2", 0, 1, Same, {}},
        {"按钮3", 0, 1, Same, {}},         {"标签8", 0, 1, Same, {}},
        {"编辑框3", 0, 1, Both, {}},       {"编辑框4", 0, 1, Both, {}},
        {"编辑框5", 0, 1, Both, {}},       {"编辑框8", 0, 2, Both, {}},
        {"超文本浏览框2", 0, 3, Both, {}}, {"超文本浏览框3", 0, 4, Both, {}},
        {"编辑框6", 1, -1, Wider, {}},     {"编辑框10", 1, -1, Wider, {}},
        {"超级列表框2", 1, -1, Both, {}},  {"超级列表框3", 1, -1, Both, {}},
    };
    auto* top = find<QTabWidget>("选择夹1");
    auto* inner = find<QStackedWidget>("选择夹2");
    // Makes the control's top tab, and its inner page where it has one, current. Processing events
    // then lets a page that was hidden lay out for the new size before its geometry is read.
    const auto show = [&](const Case& c) {
      top->setCurrentIndex(c.top_tab);
      if (c.inner_page >= 0) inner->setCurrentIndex(c.inner_page);
      QApplication::processEvents();
    };
    const auto geometry = [this](const char* name) {
      QWidget* w = window_->findChild<QWidget*>(QString::fromUtf8(name));
      return w ? w->geometry() : QRect();
    };
    // Kept, so the inner page shown before the test is shown again at the end.
    const int inner_before = inner->currentIndex();
    for (Case& c : cases) c.before = geometry(c.name);
    // Taken at the table size, in window coordinates, for the distance check after growing.
    const QRect stop_group = in_window("分组框18");

    // 537 pixels wider and 331 taller than the table size.
    const QSize grown(1280, 960);
    resize_window(grown);
    // Back to the table's size even when a check fails, for the tests after.
    const auto restore = qScopeGuard([this] {
      window_->resize(743, 629);
      QApplication::processEvents();
    });

    for (const Case& c : cases) {
      show(c);
      const QRect now = geometry(c.name);
      const QString what = QStringLiteral("%1 %2,%3 %4x%5 -> %6,%7 %8x%9")
                               .arg(QString::fromUtf8(c.name))
                               .arg(c.before.x())
                               .arg(c.before.y())
                               .arg(c.before.width())
                               .arg(c.before.height())
                               .arg(now.x())
                               .arg(now.y())
                               .arg(now.width())
                               .arg(now.height());
      // geometry() is relative to the parent, so every control keeps its top-left within its
      // group. A Same control must also keep its size.
      QVERIFY2(now.topLeft() == c.before.topLeft() || c.change == Same, qPrintable(what));
      // A control grows in height exactly when its case says Taller or Both, and in width exactly
      // when it says Wider or Both.
      QVERIFY2((now.height() > c.before.height()) == (c.change == Taller || c.change == Both),
               qPrintable(what));
      QVERIFY2((now.width() > c.before.width()) == (c.change == Wider || c.change == Both), qPrintable(what));
      if (c.change == Same) QVERIFY2(now == c.before, qPrintable(what));
      // Shown whole, within the window.
      if (c.inner_page != 0)
        QVERIFY2(QRect(QPoint(0, 0), grown).contains(in_window(c.name)), qPrintable(what));
    }
    // The keyword box and the log take most of the room.
    QVERIFY(in_window("编辑框1").height() >= 40 + (960 - 629) / 2);
    // The log takes all 331 extra pixels, so it must be at least 370 + 331 = 701 tall.
    QVERIFY(geometry("编辑框8").height() >= 370 + 960 - 629);
    // The site row stays under the log, within the window, its controls side
    // by side.
    inner->setCurrentIndex(2);
    QApplication::processEvents();
    check_site_row();
    // A failed check inside the helper returns only from the helper, so the test stops here
    // itself.
    if (QTest::currentTestFailed()) return;
    for (const char* name : {"编辑框网站地址", "按钮更新页面", "选择框跳过今天"}) {
      QVERIFY2(in_window("编辑框8").bottom() < in_window(name).top(), name);
      QVERIFY2(QRect(QPoint(0, 0), grown).contains(in_window(name)), name);
    }
    // The stop button's group keeps its distance from the window's foot; the
    // left column's groups follow one another without overlapping.
    top->setCurrentIndex(0);
    // The stop group moves down by exactly the added height, 331, keeping its distance from the
    // window's foot.
    QCOMPARE(in_window("分组框18").bottom(), stop_group.bottom() + 960 - 629);
    QVERIFY(in_window("分组框1").bottom() < in_window("分组框2").top());
    QVERIFY(in_window("分组框2").bottom() < in_window("分组框3").top());
    // Between the two link lists, the buttons.
    top->setCurrentIndex(1);
    QVERIFY(in_window("超级列表框2").right() < in_window("按钮8").left());
    QVERIFY(in_window("按钮8").right() < in_window("超级列表框3").left());
    QVERIFY(in_window("按钮重试").right() < in_window("超级列表框3").left());
    // The copy button stays beside the result box.
    QVERIFY(in_window("编辑框10").right() < in_window("按钮复制").left());
    top->setCurrentIndex(0);
    inner->setCurrentIndex(inner_before);

    // Back at the table size, every control must stand where it stood before the resize.
    resize_window(QSize(743, 629));
    // A hidden page's controls hear of their parent's new size when shown.
    for (int page = 0; page < inner->count(); ++page) {
      inner->setCurrentIndex(page);
      QApplication::processEvents();
    }
    inner->setCurrentIndex(inner_before);
    // Showing the conversion tab once and going back lets its controls take the restored size as
    // well.
    top->setCurrentIndex(1);
    QApplication::processEvents();
    top->setCurrentIndex(0);
    QApplication::processEvents();
    check_table_places();
    // Comparing each control with its rectangle from before proves that growing and shrinking left
    // nothing displaced.
    for (const Case& c : cases) QCOMPARE(geometry(c.name), c.before);
    inner->setCurrentIndex(2);
    QApplication::processEvents();
    check_site_row();
    if (QTest::currentTestFailed()) return;
    inner->setCurrentIndex(inner_before);
  }

 private:
  // The log page's foot: the site address, the refresh button and its tick
  // box, one beside the other under the log and inside the page, each wide
  // enough for its text.
  void check_site_row() {
    // Listed left to right, so each control must start right of the one before it.
    const char* row[] = {"标签网站地址", "编辑框网站地址", "按钮更新页面", "选择框跳过今天"};
    const QRect page = in_window("选择夹2");
    for (std::size_t i = 0; i < std::size(row); ++i) {
      const QRect r = in_window(row[i]);
      QVERIFY2(page.contains(r), row[i]);
      QVERIFY2(in_window("分组框13").bottom() < r.top(), row[i]);
      if (i > 0) QVERIFY2(in_window(row[i - 1]).right() < r.left(), row[i]);
      const QWidget* w = window_->findChild<QWidget*>(QString::fromUtf8(row[i]));
      // Line edits may be narrower than their size hint; every other control of the row must fit
      // its text.
      QVERIFY2(w->sizeHint().width() <= r.width() || qobject_cast<const QLineEdit*>(w), row[i]);
    }
  }

  // Every control of the table stands at its row's place relative to its
  // table parent, on its page.
  void check_table_places() {
    // Checks name, kind, nearest table parent, place relative to that parent, and page for every
    // row of the table.
    for (const pagloom::ControlRow& row : pagloom::control_table()) {
      const QString name = QString::fromUtf8(row.name);
      QWidget* w = window_->findChild<QWidget*>(name);
      QVERIFY2(w, qPrintable(name + QStringLiteral(" is missing")));
      QVERIFY2(is_kind(w, row.kind), qPrintable(name + QStringLiteral(" is of the wrong kind")));

      // The nearest named ancestor is the table's parent; a tab control's
      // child sits on the given page (or, in the strip's band, on the tab
      // control, shown with that page).
      QWidget* parent =
          *row.parent ? window_->findChild<QWidget*>(QString::fromUtf8(row.parent)) : window_.get();
      QWidget* up = w->parentWidget();
      // Walks up past unnamed containers, such as tab pages and layout holders, to the first
      // ancestor the table names, or to the window.
      while (up && up != window_.get() && !is_table_control(up->objectName())) {
        up = up->parentWidget();
      }
      QVERIFY2(up == parent, qPrintable(name + QStringLiteral(" has the wrong parent")));

      const QRect place(row.x, row.y, row.w, row.h);
      // Maps through any containers in between, so the place is compared in the table parent's
      // coordinates.
      const QRect actual(w->mapTo(parent, QPoint(0, 0)), w->size());
      QVERIFY2(actual == place, qPrintable(QStringLiteral("%1 at %2,%3 %4x%5")
                                               .arg(name)
                                               .arg(actual.x())
                                               .arg(actual.y())
                                               .arg(actual.width())
                                               .arg(actual.height())));
      // A row with a page lies inside that page of the tab control or stack. It may also sit
      // directly on the tab control, in the strip's band.
      if (row.page >= 0) {
        auto* tabs = qobject_cast<QTabWidget*>(parent);
        QWidget* page =
            tabs ? tabs->widget(row.page) : qobject_cast<QStackedWidget*>(parent)->widget(row.page);
        QVERIFY2(page->isAncestorOf(w) || w->parentWidget() == parent,
                 qPrintable(name + QStringLiteral(" is on the wrong page")));
      }
    }
  }

  // Where a control stands in the window.
  QRect in_window(const char* name) {
    // A missing control gives an empty rectangle, which fails the checks that use it.
    QWidget* w = window_->findChild<QWidget*>(QString::fromUtf8(name));
    if (!w) return {};
    return QRect(w->mapTo(window_.get(), QPoint(0, 0)), w->size());
  }

  void resize_window(QSize size) {
    window_->resize(size);
    // Polls until the window really has the new size, then processes events once more so the
    // layouts follow it.
    QTRY_COMPARE(window_->size(), size);
    QApplication::processEvents();
  }

 private Q_SLOTS:

  void window_detailsOfControls() {
    auto* top = find<QTabWidget>("选择夹1");
    QCOMPARE(top->count(), 2);
    QCOMPARE(top->tabText(0), QStringLiteral("单页生成"));
    QCOMPARE(top->tabText(1), QStringLiteral("链接转换"));
    // Six inner pages, 0 to 5, which is also the upper bound set_page keeps to in
    // listsAndCombo_handleEdgesQuietly.
    QCOMPARE(find<QStackedWidget>("选择夹2")->count(), 6);

    auto* combo = find<QComboBox>("组合框1");
    QVERIFY(combo->isEditable());
    // The fourth entry is empty on purpose: listsAndCombo_handleEdgesQuietly selects it as index
    // 3.
    const QStringList entries{QStringLiteral("按销量由高到底"), QStringLiteral("按佣金比率由高到底"),
                              QStringLiteral("30天支出佣金由高到底"), QString()};
    QCOMPARE(combo->count(), 4);
    for (int i = 0; i < 4; ++i) QCOMPARE(combo->itemText(i), entries[i]);

    struct Columns {
      const char* list;
      QStringList headers;
      QList<int> widths;
    };
    const Columns lists[] = {
        {"超级列表框1", {"宝贝id", "宝贝标题", "商家名称"}, {100, 100, 50}},
        {"超级列表框2", {"商品链接", "商品标题", "状态"}, {103, 100, 80}},
        {"超级列表框3", {"淘宝客链接", "商品标题", "状态"}, {154, 150, 80}},
        {"超级列表框转换链接", {"1", "2", "3", "4"}, {80, 80, 80, 80}},
    };
    for (const Columns& expected : lists) {
      auto* view = find<QTreeWidget>(expected.list);
      QVERIFY(!view->rootIsDecorated());
      QCOMPARE(view->columnCount(), expected.headers.size());
      for (int c = 0; c < view->columnCount(); ++c) {
        QCOMPARE(view->headerItem()->text(c), expected.headers[c]);
        QCOMPARE(view->columnWidth(c), expected.widths[c]);
      }
    }

    // Captions are exact, spaces and line breaks included.
    QCOMPARE(find<QPushButton>("按钮7")->text(), QStringLiteral("转  换"));
    QCOMPARE(find<QPushButton>("按钮8")->text(), QStringLiteral("转  换  →"));
    QCOMPARE(find<QPushButton>("按钮9")->text(), QStringLiteral("←  添  加   "));
    QCOMPARE(find<QLabel>("标签11")->text(), QStringLiteral("添加淘宝链接的规\n\n则请点击查看"));

    // The working product list never shows; the login viewer shows through
    // its frame from x = 632 on.
    QVERIFY(!find<QTreeWidget>("超级列表框1")->isVisibleTo(window_.get()));
    auto* login = find<QWebEngineView>("超文本浏览框1");
    QCOMPARE(login->parentWidget(), find<QFrame>("外形框1"));
    // The frame clips the view. Placed at x = -632, the view shows through the frame from its own
    // x = 632 onwards.
    QCOMPARE(login->geometry(), QRect(-632, 0, 1152, 1416));

    // One off-the-record profile behind all three viewers: one cookie store.
    QWebEngineProfile* profile = login->page()->profile();
    // An off-the-record profile keeps its cookies in memory, and since all three viewers share it
    // they see the same cookies.
    QVERIFY(profile->isOffTheRecord());
    QCOMPARE(find<QWebEngineView>("超文本浏览框2")->page()->profile(), profile);
    QCOMPARE(find<QWebEngineView>("超文本浏览框3")->page()->profile(), profile);

    // The status label stands in the strip's band, on the conversion tab only.
    auto* status = find<QLabel>("标签9");
    QVERIFY(!status->isVisible());
    top->setCurrentIndex(1);
    QVERIFY(status->isVisible());
    top->setCurrentIndex(0);
    QVERIFY(!status->isVisible());
  }

  void startUp_leavesTheDocumentedState() {
    pagloom::Controls& u = controls();
    QCOMPARE(u.page(pagloom::kTopTabs), 0);
    // Start-up shows inner page 4, which is the instructions page that 单选框1 selects.
    QCOMPARE(u.page(pagloom::kInnerPages), 4);
    auto* list = find<QListWidget>("列表框1");
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->item(0)->text(), QStringLiteral("甲模板"));
    QCOMPARE(list->item(1)->text(), QStringLiteral("乙模板"));
    // The first template is selected, but its fields stay empty until a page command or a user
    // selection loads them.
    QCOMPARE(u.list_selected(pagloom::kTemplateList), 0);
    const pagloom::TextControl fields[] = {pagloom::kTemplateNameBox, pagloom::kHeadBox, pagloom::kLoopBox,
                                           pagloom::kTailBox};
    for (const pagloom::TextControl field : fields) QCOMPARE(u.text(field), Text());
    QCOMPARE(u.combo_index(pagloom::kSortOrderBox), 0);
    QCOMPARE(find<QComboBox>("组合框1")->currentText(), QStringLiteral("按销量由高到底"));
    QCOMPARE(u.text(pagloom::kPageSuffixBox), Text("htm"));
    QCOMPARE(u.text(pagloom::kStatusLabel), Text());
    QCOMPARE(u.text(pagloom::kLoginButton), g("登陆阿里妈妈"));
    QVERIFY(find<QWidget>("按钮2")->isEnabled());
    // No stop is pending at start-up.
    QCOMPARE(window_->context().state.stop_requested, 0);
    QCOMPARE(u.current_address(pagloom::kHelpViewer), endpoints_.help_page);
    QVERIFY2(!qApp->styleSheet().isEmpty(), "skin 12 was not applied");
  }

  void pageCommands_switchPagesAndNavigate() {
    pagloom::Controls& u = controls();
    QTest::mouseClick(find<QRadioButton>("单选框4"), Qt::LeftButton);
    QCOMPARE(u.page(pagloom::kInnerPages), 2);

    QTest::mouseClick(find<QPushButton>("按钮2"), Qt::LeftButton);
    QCOMPARE(u.page(pagloom::kInnerPages), 0);
    // The login button shows page 0 and loads the member centre's index page into the login
    // viewer.
    QCOMPARE(u.current_address(pagloom::kLoginViewer),
             endpoints_.member_centre_host + "/membersvc/index.htm");

    QTest::mouseClick(find<QRadioButton>("单选框1"), Qt::LeftButton);
    QCOMPARE(u.page(pagloom::kInnerPages), 4);

    // 甲模板 (item 0) has no template file: the editor page says so.
    QTest::mouseClick(find<QRadioButton>("单选框3"), Qt::LeftButton);
    QCOMPARE(u.page(pagloom::kInnerPages), 1);
    // Opening the editor with 甲模板 selected gives exactly one message, because that template has no
    // file.
    QCOMPARE(messages_.size(), 1);
    QVERIFY(messages_[0].startsWith(QStringLiteral("您没把模板放在指定位置")));

    // The user picks 乙模板: preview and fields follow, the page stays.
    auto* list = find<QListWidget>("列表框1");
    // A click on the item's centre inside the viewport is a user selection, which loads the
    // template. A list_select call does not, as listsAndCombo_handleEdgesQuietly shows.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    QCOMPARE(u.list_selected(pagloom::kTemplateList), 1);
    QCOMPARE(u.page(pagloom::kInnerPages), 1);
    QCOMPARE(u.text(pagloom::kTemplateNameBox), g("乙模板"));
    QCOMPARE(u.text(pagloom::kHeadBox), g("<头>"));
    QCOMPARE(u.text(pagloom::kLoopBox), g("<项>\r\n"));
    QCOMPARE(u.current_address(pagloom::kPreviewViewer),
             pagloom::to_gbk(templates_folder() + QStringLiteral("/乙模板/效果预览.htm")));

    QTest::mouseClick(find<QRadioButton>("单选框2"), Qt::LeftButton);
    QCOMPARE(u.page(pagloom::kInnerPages), 3);
    // The preview page raises no message, so the count stays at one.
    QCOMPARE(messages_.size(), 1);

    // The conversion tab reloads the member centre of the service host;
    // going back does nothing, and the inner page is kept.
    auto* tabs = find<QTabWidget>("选择夹1");
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
    QCOMPARE(u.page(pagloom::kTopTabs), 1);
    QCOMPARE(u.current_address(pagloom::kLoginViewer), endpoints_.service_host + "/membersvc/index.htm");
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(0).center());
    // Going back to the generation tab loads nothing, so the login viewer keeps the service host's
    // address.
    QCOMPARE(u.current_address(pagloom::kLoginViewer), endpoints_.service_host + "/membersvc/index.htm");
    QCOMPARE(u.page(pagloom::kInnerPages), 3);
  }

  void navigate_keepsGbkBytesOfAnAddress() {
    // QUrl would read raw GBK bytes as UTF-8 and lose them.
    const Text address = endpoints_.marketplace_host + g("/search?q=连衣裙 夏");
    controls().navigate(pagloom::kPreviewViewer, address);
    // The address must come back exactly as wire_address encodes the GBK bytes, each byte
    // percent-encoded and the space as %20.
    QCOMPARE(controls().current_address(pagloom::kPreviewViewer), pagloom::wire_address(address));
    QCOMPARE(controls().current_address(pagloom::kPreviewViewer),
             endpoints_.marketplace_host + "/search?q=%C1%AC%D2%C2%C8%B9%20%CF%C4");
  }

  void stopAndHyperlinks_actAtOnce() {
    window_->context().state.stop_requested = 0;
    QTest::mouseClick(find<QPushButton>("按钮5"), Qt::LeftButton);
    // The stop button sets the flag as soon as it is clicked, without waiting for a command to
    // return.
    QCOMPARE(window_->context().state.stop_requested, 1);

    QTest::mouseClick(find<QLabel>("超级链接框1"), Qt::LeftButton);
    QCOMPARE(opened_.size(), 1);
    // The hyperlink label opens the download page through the hook.
    QCOMPARE(opened_[0].toString().toStdString(), endpoints_.download_page);
  }

  void openFolderButton_opensTheSelectedTemplatesFolder() {
    find<QTabWidget>("选择夹1")->setCurrentIndex(0);
    auto* list = find<QListWidget>("列表框1");
    const QList<QListWidgetItem*> items = list->findItems(QStringLiteral("乙模板"), Qt::MatchExactly);
    QCOMPARE(items.size(), 1);
    // Selects by the row where 乙模板 is found, not by a fixed index.
    controls().list_select(pagloom::kTemplateList, list->row(items[0]));
    QTest::mouseClick(find<QPushButton>("按钮11"), Qt::LeftButton);
    // 按钮11 opens the selected template's own folder as a local file address, and raises no
    // message.
    QCOMPARE(opened_, QList<QUrl>{QUrl::fromLocalFile(templates_folder() + QStringLiteral("/乙模板"))});
    QVERIFY(messages_.isEmpty());
  }

  void radioButtons_followThePageShown() {
    pagloom::Controls& u = controls();
    const char* radios[] = {"单选框1", "单选框2", "单选框3", "单选框4"};
    const auto ticked = [&]() {
      QString names;
      for (const char* name : radios) {
        if (find<QRadioButton>(name)->isChecked()) names += QString::fromUtf8(name);
      }
      return names;
    };

    // A generation run shows the log page itself (here it stops at once, as
    // no keyword is given): the preview's button must not stay ticked.
    QTest::mouseClick(find<QRadioButton>("单选框2"), Qt::LeftButton);
    QCOMPARE(ticked(), QStringLiteral("单选框2"));
    u.set_text(pagloom::kKeywordBox, Text());
    QTest::mouseClick(find<QPushButton>("按钮1"), Qt::LeftButton);
    QCOMPARE(u.page(pagloom::kInnerPages), 2);
    QCOMPARE(ticked(), QStringLiteral("单选框4"));

    // Every page, however it is made current; the login and result pages
    // have no button of their own.
    const struct {
      int page;
      const char* radio;
    } cases[] = {{0, ""}, {4, "单选框1"}, {3, "单选框2"}, {1, "单选框3"}, {5, ""}, {2, "单选框4"}, {0, ""}};
    for (const auto& c : cases) {
      u.set_page(pagloom::kInnerPages, c.page);
      QCOMPARE(ticked(), QString::fromUtf8(c.radio));
    }

    // Ticking still works by hand after all buttons were cleared.
    QTest::mouseClick(find<QRadioButton>("单选框1"), Qt::LeftButton);
    QCOMPARE(u.page(pagloom::kInnerPages), 4);
    QCOMPARE(ticked(), QStringLiteral("单选框1"));
  }

  void qtOwnTexts_areChinese() {
    // Qt's translations for the buttons of message boxes and file dialogs.
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("信息："), QStringLiteral("x"), QMessageBox::Ok);
    QCOMPARE(box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
    // Runs once for an open dialog and once for a save dialog. Qt's own dialog is used, so that
    // its button box can be found and read.
    for (const bool save : {false, true}) {
      QFileDialog dialog;
      dialog.setOption(QFileDialog::DontUseNativeDialog);
      dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
      auto* buttons = dialog.findChild<QDialogButtonBox*>();
      QVERIFY2(buttons, "the dialog has no button box");
      QVERIFY2(buttons->button(QDialogButtonBox::Cancel)->text().startsWith(QStringLiteral("取消")),
               qPrintable(buttons->button(QDialogButtonBox::Cancel)->text()));
      const QString accept = buttons->button(save ? QDialogButtonBox::Save : QDialogButtonBox::Open)->text();
      QVERIFY2(accept.startsWith(save ? QStringLiteral("保存") : QStringLiteral("打开")), qPrintable(accept));
    }
    // The folder type name comes from Qt's translations too.
    QCOMPARE(QAbstractFileIconProvider().type(QFileInfo(run_.path())), QStringLiteral("文件夹"));
    // The browser asks the services for Chinese pages.
    QWebEngineProfile* profile = find<QWebEngineView>("超文本浏览框1")->page()->profile();
    QVERIFY2(profile->httpAcceptLanguage().startsWith(QStringLiteral("zh-CN")),
             qPrintable(profile->httpAcceptLanguage()));
  }

  void countBox_refusesTypedNonDigits() {
    auto* box = find<QLineEdit>("编辑框7");
    box->clear();
    box->setFocus();
    // Letters and spaces are refused, and so is a full-width 9, while ASCII digits and '-' pass,
    // giving "12-3".
    QTest::keyClicks(box, QStringLiteral("12a-b3 "));
    QTest::sendKeyEvent(QTest::Click, box, Qt::Key_9, QStringLiteral("９"), Qt::NoModifier);  // full-width
    QCOMPARE(box->text(), QStringLiteral("12-3"));
    // Backspace removes '3'. Left then moves the cursor before '-', and Delete removes it, leaving
    // "12".
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClick(box, Qt::Key_Left);
    QTest::keyClick(box, Qt::Key_Delete);
    QCOMPARE(box->text(), QStringLiteral("12"));
    // Pasted text is not filtered.
    QApplication::clipboard()->setText(QStringLiteral("x9"));
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    // The paste lands at the cursor after "12" and is kept unfiltered: "12x9".
    QCOMPARE(box->text(), QStringLiteral("12x9"));
  }

  void texts_roundTripByteForByte() {
    pagloom::Controls& u = controls();
    // A GBK byte with no character (0x80 alone) and mixed line breaks.
    const Text odd = g("头部\r\n第二行\n") + "\x81\x30" + g("\r") + g("尾");
    const pagloom::TextControl controls[] = {pagloom::kHeadBox, pagloom::kTemplateNameBox,
                                             pagloom::kStatusLabel, pagloom::kReloadTemplateButton};
    for (const pagloom::TextControl control : controls) {
      u.set_text(control, odd);
      QCOMPARE(u.text(control), odd);
    }

    // The user's own typing reads back with "\r\n" line breaks.
    auto* head = find<QPlainTextEdit>("编辑框3");
    u.set_text(pagloom::kHeadBox, g("甲\r\n乙"));
    head->setFocus();
    head->moveCursor(QTextCursor::End);
    // Return typed by the user reads back as "\r\n", just like the line breaks set through
    // Controls.
    QTest::keyClick(head, Qt::Key_Return);
    QTest::keyClicks(head, QStringLiteral("c"));
    QCOMPARE(u.text(pagloom::kHeadBox), g("甲\r\n乙\r\nc"));

    // The log keeps exactly what was appended and shows the end.
    u.set_text(pagloom::kLogBox, Text());
    // The last piece has no line break, so the next round's first piece joins its line. After 60
    // rounds of 4 appends, the text read back must equal the concatenation byte for byte.
    const Text pieces[] = {g("开始\r\n"), g("第"), g("二行\r\n"), g("没有换行的结尾")};
    Text all;
    for (int i = 0; i < 60; ++i) {
      for (const Text& piece : pieces) {
        u.append(pagloom::kLogBox, piece);
        all += piece;
      }
    }
    QCOMPARE(u.text(pagloom::kLogBox), all);
    auto* log = find<QPlainTextEdit>("编辑框8");
    // The widget itself shows plain "\n" breaks.
    QVERIFY(log->toPlainText().endsWith(QStringLiteral("第二行\n没有换行的结尾")));
    // characterCount() counts the closing paragraph separator, so count minus one is the position
    // after the last character, which means the view is scrolled to the end.
    QCOMPARE(log->textCursor().position(), log->document()->characterCount() - 1);
  }

  void listsAndCombo_handleEdgesQuietly() {
    pagloom::Controls& u = controls();
    const pagloom::ReportList list = pagloom::kWorkingList;
    u.rows_clear(list);
    // insert_row appends a row and returns its index: 0, then 1.
    QCOMPARE(u.insert_row(list), 0);
    QCOMPARE(u.insert_row(list), 1);
    u.set_cell(list, 1, 2, g("掌柜"));
    // Writes beyond the last column or past the last row are dropped without error, and reads
    // there return empty text.
    u.set_cell(list, 1, 3, "beyond the last column");
    u.set_cell(list, 5, 0, "no such row");
    QCOMPARE(u.row_count(list), 2);
    QCOMPARE(u.cell(list, 1, 2), g("掌柜"));
    QCOMPARE(u.cell(list, 1, 3), Text());
    QCOMPARE(u.cell(list, 0, 0), Text());
    QCOMPARE(u.cell(list, 7, 0), Text());
    QVERIFY(!find<QTreeWidget>("超级列表框1")->isVisibleTo(window_.get()));

    // Index 3 is the combo's empty entry.
    u.set_combo_index(pagloom::kSortOrderBox, 3);
    QCOMPARE(u.combo_index(pagloom::kSortOrderBox), 3);
    QCOMPARE(u.combo_item(pagloom::kSortOrderBox, 3), Text());
    find<QComboBox>("组合框1")->setEditText(QStringLiteral("按销量"));
    // Typed text that matches no entry makes the index -1.
    QCOMPARE(u.combo_index(pagloom::kSortOrderBox), -1);
    u.set_combo_index(pagloom::kSortOrderBox, 0);
    QCOMPARE(u.combo_index(pagloom::kSortOrderBox), 0);

    // set_page keeps the page within 0 to 5: -3 gives 0 and 9 gives 5.
    u.set_page(pagloom::kInnerPages, -3);
    QCOMPARE(u.page(pagloom::kInnerPages), 0);
    u.set_page(pagloom::kInnerPages, 9);
    QCOMPARE(u.page(pagloom::kInnerPages), 5);

    // Selecting through Controls is no user selection: nothing loads.
    u.set_text(pagloom::kTemplateNameBox, Text());
    u.list_select(pagloom::kTemplateList, 1);
    QCOMPARE(u.list_selected(pagloom::kTemplateList), 1);
    QCOMPARE(u.text(pagloom::kTemplateNameBox), Text());
    // Index 2 is past the end, so the selection stays at 1. list_item past the end is empty.
    u.list_select(pagloom::kTemplateList, 2);
    QCOMPARE(u.list_selected(pagloom::kTemplateList), 1);
    QCOMPARE(u.list_item(pagloom::kTemplateList, 0), g("甲模板"));
    QCOMPARE(u.list_item(pagloom::kTemplateList, 2), Text());
  }

  void waits_delayRunsClicksAndSleepKeepsTheWindowAlive() {
    bool ran = false;
    QTimer::singleShot(0, [&ran] { ran = true; });
    // A delay of zero or less, and a sleep of zero or less, return without processing events, so
    // the zero-time timer has not run yet.
    clock().delay(0);
    clock().delay(-5);
    clock().sleep(-5);
    QVERIFY2(!ran, "delay(0) processed events");

    window_->context().state.stop_requested = 0;
    // The click comes 50 ms into a 200 ms delay. The delay processes events, so the click takes
    // effect before the delay returns.
    QTimer::singleShot(50, [this] { QTest::mouseClick(find<QPushButton>("按钮5"), Qt::LeftButton); });
    QElapsedTimer elapsed;
    elapsed.start();
    clock().delay(200);
    QVERIFY2(elapsed.elapsed() > 200, qPrintable(QString::number(elapsed.elapsed())));
    QCOMPARE(window_->context().state.stop_requested, 1);

    // A sleep keeps the window alive: its timers run (and it repaints).
    ran = false;
    QTimer::singleShot(0, [&ran] { ran = true; });
    elapsed.restart();
    // sleep also processes events, so the zero-time timer queued before it runs during the 60 ms.
    clock().sleep(60);
    QVERIFY(elapsed.elapsed() >= 60);
    QVERIFY2(ran, "sleep held the window's timers");
  }

  void dialogs_answerFromTheirSeams() {
    // Answers are consumed in order: the open dialog gets the file name, and the save dialog gets
    // the cancel.
    pagloom::FileDialogs::set_next_file_name(QStringLiteral("/tmp/链接.txt"));
    pagloom::FileDialogs::set_next_cancel();
    QCOMPARE(dialogs().choose_open_file(g("/运行"), "*.txt"), std::optional<Text>(g("/tmp/链接.txt")));
    QCOMPARE(dialogs().choose_save_file(g("/运行"), "*.txt"), std::optional<Text>());
    // Each dialog call is recorded with its kind, its folder decoded from GBK, and its filter.
    const auto& requests = pagloom::FileDialogs::requests();
    QCOMPARE(requests.size(), std::size_t(2));
    QVERIFY(!requests[0].save);
    QVERIFY(requests[1].save);
    QCOMPARE(requests[0].folder, QStringLiteral("/运行"));
    QCOMPARE(requests[0].filter, QStringLiteral("*.txt"));

    dialogs().message(g("保存模板成功"));
    QCOMPARE(messages_, QStringList{QStringLiteral("保存模板成功")});
  }

  void dialogs_realOnesAreModalAndNamed() {
    // Without a seam answer the real dialogs come up: note what shows and
    // close it from a timer (always, so that a wrong dialog cannot hang).
    QString title, filters, text;
    bool native = true;
    int buttons = 0;
    // Parented to the test object; it is stopped before the test returns, while its lambda still
    // refers to the locals.
    auto* poll = new QTimer(this);
    // Every 20 ms, records what the active modal dialog shows, then rejects it. Rejecting even an
    // unexpected dialog keeps the test from hanging on it.
    connect(poll, &QTimer::timeout, this, [&] {
      auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!modal) return;
      title = modal->objectName() + QLatin1Char('|') + modal->windowTitle();
      if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
        native = !dialog->testOption(QFileDialog::DontUseNativeDialog);
        filters = dialog->nameFilters().join(QLatin1Char(';'));
      }
      if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        text = box->text();
        buttons = static_cast<int>(box->buttons().size());
        native = box->parentWidget() != nullptr;  // owned by no window
      }
      modal->reject();
    });
    poll->start(20);

    QCOMPARE(dialogs().choose_open_file(pagloom::to_gbk(run_.path()), "*.txt"), std::optional<Text>());
    QVERIFY2(title.startsWith(QStringLiteral("通用对话框1|")), qPrintable(title));
    // The file dialog is Qt's own, not the platform's.
    QVERIFY(!native);
    QCOMPARE(filters, QStringLiteral("*.txt"));

    // Without the auto answer the real message box comes up. The scope guard puts the recording
    // hook back, even when a check fails.
    pagloom::MessageBoxes::clear_auto_answer();
    const auto restore = qScopeGuard([this] {
      pagloom::MessageBoxes::set_auto_answer([this](const QString& message) { messages_ << message; });
    });
    // Reset here, so that only the message box can clear it.
    native = true;
    dialogs().message(g("保存模板成功"));
    poll->stop();
    QVERIFY2(title.endsWith(QStringLiteral("|信息：")), qPrintable(title));
    QCOMPARE(text, QStringLiteral("保存模板成功"));
    QCOMPARE(buttons, 1);
    QVERIFY(!native);
  }

  void skins_parseAndUnknownNumbersChangeNothing() {
    // Any warning that mentions a style sheet fails the test, which catches a sheet that does not
    // parse.
    QTest::failOnWarning(
        QRegularExpression(QStringLiteral("style ?sheet"), QRegularExpression::CaseInsensitiveOption));
    for (int n : {3, 7, 12}) {
      pagloom::install_skin(n);
      QVERIFY(qApp->styleSheet().contains(QStringLiteral("Skin %1,").arg(n)));
      // A '@' left in the sheet is a colour field that was not filled in.
      QVERIFY2(!qApp->styleSheet().contains(QLatin1Char('@')), "a colour field left unfilled");
    }
    QVERIFY(pagloom::skin_style_sheet(99).isEmpty());
    const QString before = qApp->styleSheet();
    pagloom::install_skin(99);
    pagloom::install_skin(0);
    // Unknown numbers, 99 and 0, leave the installed sheet exactly as it was.
    QCOMPARE(qApp->styleSheet(), before);
  }

  void close_duringADelayWaitsForTheCommand() {
    auto w = make_window();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    bool visible_after_close = false;
    w->run_command([&](pagloom::Context& ctx) {
      // The timer closes the window 30 ms into the command's 200 ms delay.
      QTimer::singleShot(30, w.get(), [&] { w->close(); });
      ctx.clock.delay(200);
      // The close must wait for the command: the window is still visible here, and the stop flag
      // is raised.
      visible_after_close = w->isVisible();
      ctx.clock.delay(20);  // the window still works
    });
    QVERIFY2(visible_after_close, "the window closed under a waiting command");
    QCOMPARE(w->context().state.stop_requested, 1);
    // Once the command has returned, the close that was held back takes effect.
    QVERIFY(!w->isVisible());

    // Idle, it closes at once.
    auto idle = make_window();
    // With no command running, close succeeds and the window hides at once.
    QVERIFY(idle->close());
    QVERIFY(!idle->isVisible());
  }
};

int main(int argc, char** argv) {
  // Runnable by hand as well as under ctest.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS")) {
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu --disable-logging");
  }
  // Qt WebEngine needs shared OpenGL contexts, set before the QApplication is created.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  // Loads the translations that qtOwnTexts_areChinese checks.
  pagloom::load_translations(app);  // as the program does
  MainWindowTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "main_window_test.moc"
