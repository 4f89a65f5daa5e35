// WindowUi resolves every control role once, when it is built, and refuses a
// window whose control for a role is missing or of another kind, naming the
// role and the object name.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QWebEngineView>
#include <memory>
#include <string>

#include "ports/controls.h"
#include "qt/gbk.h"
#include "qt/window_ui.h"

namespace pagloom::testing {
namespace {

// A control of `kind`.
QWidget* make_control(RoleKind kind, QWidget* parent) {
  switch (kind) {
    case RoleKind::EditBox:
      return new QLineEdit(parent);
    case RoleKind::MultiLineBox:
      return new QPlainTextEdit(parent);
    case RoleKind::Label:
    case RoleKind::Hyperlink:
      return new QLabel(parent);
    case RoleKind::Button:
      return new QPushButton(parent);
    case RoleKind::TickBox:
      return new QCheckBox(parent);
    case RoleKind::ComboBox:
      return new QComboBox(parent);
    case RoleKind::ListBox:
      return new QListWidget(parent);
    case RoleKind::ReportList:
      return new QTreeWidget(parent);
    case RoleKind::Pages:
      return new QStackedWidget(parent);
    case RoleKind::Viewer:
      return new QWebEngineView(parent);
  }
  return nullptr;
}

struct Fault {
  const char* name;
  RoleId role;  // its control is left out or made a QListWidget
  bool wrong_kind;
  const char* expected;  // in the message, UTF-8
};

// A window with one control per role, of the role's kind, and the status
// bar, except as `fault` says; nullptr fault: complete.
std::unique_ptr<QWidget> window_with(const Fault* fault) {
  auto window = std::make_unique<QWidget>();
  for (const RoleRow& row : control_roles()) {
    QWidget* w = nullptr;
    if (fault && fault->role == row.id) {
      if (!fault->wrong_kind) continue;
      w = new QListWidget(window.get());
    } else {
      w = make_control(row.kind, window.get());
    }
    w->setObjectName(from_gbk(row.object_name));
  }
  auto* status = new QFrame(window.get());
  status->setObjectName(QStringLiteral("状态栏1"));
  (new QProgressBar(status))->setObjectName(QStringLiteral("进度条1"));
  (new QLabel(status))->setObjectName(QStringLiteral("标签进度"));
  return window;
}

TEST(WindowUi, ResolvesEveryRoleOfACompleteWindow) {
  const auto window = window_with(nullptr);
  const WindowUi ui(*window);
  for (const RoleRow& row : control_roles()) {
    ASSERT_NE(ui.widget(row.id), nullptr) << row.role;
    EXPECT_EQ(ui.widget(row.id)->objectName(), from_gbk(row.object_name)) << row.role;
  }
}

TEST(WindowUi, RefusesAWindowWithoutARolesControlOrWithOneOfAnotherKind) {
  const Fault faults[] = {
      {"log box missing", RoleId::LogBox, false,
       "control role kLogBox: the window has no control named 编辑框8"},
      {"edit box a list", RoleId::ProductCountBox, true,
       "control role kProductCountBox: 编辑框7 is a QListWidget, not a QLineEdit"},
      {"viewer a list", RoleId::HelpViewer, true,
       "control role kHelpViewer: 超文本浏览框3 is a QListWidget, not a QWebEngineView"},
      {"button missing", RoleId::StartButton, false,
       "control role kStartButton: the window has no control named 按钮1"},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.name);
    const auto window = window_with(&fault);
    try {
      const WindowUi ui(*window);
      ADD_FAILURE() << "built without a sound control for the role";
    } catch (const MissingControl& e) {
      EXPECT_EQ(std::string(e.what()), fault.expected);
    }
  }
}

TEST(WindowUi, RefusesAWindowWithoutItsStatusBar) {
  const auto window = window_with(nullptr);
  delete window->findChild<QProgressBar*>(QStringLiteral("进度条1"));
  EXPECT_THROW(WindowUi ui(*window), MissingControl);
}

}  // namespace
}  // namespace pagloom::testing
