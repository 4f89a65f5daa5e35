// Draws the main window offscreen on each top tab and each inner page, with
// the local stand-in of the services behind its viewers, then the open-file,
// save-file and message dialogs, and saves the pictures as PNG files. Used by
// scripts/screenshots.
//
//   pagloom-screenshots RUN_FOLDER OUTPUT_FOLDER

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QTimer>
#include <cstdio>

#include "app/main_window.h"
#include "app/process_setup.h"
#include "generation/generation_run.h"
#include "mock/mock_services.h"
#include "qt/dialogs.h"
#include "qt/gbk.h"
#include "shell/shell_commands.h"
#include "templates/template_commands.h"

namespace {

void settle(int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) {
    QApplication::processEvents(QEventLoop::AllEvents, 50);
    QThread::msleep(10);
  }
}

pagloom::Text gbk(const char* utf8) { return pagloom::to_gbk(QString::fromUtf8(utf8)); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s RUN_FOLDER OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  pagloom::prepare_process();
  QApplication app(argc, argv);
  pagloom::load_translations(app);
  const QString out = QString::fromLocal8Bit(argv[2]);
  QDir().mkpath(out);

  pagloom::testing::MockServices services;
  if (!services.start()) {
    std::fprintf(stderr, "cannot start the local services\n");
    return 1;
  }
  pagloom::MainWindow window(services.endpoints(), std::filesystem::path(argv[1]));
  window.show();
  settle(2500);

  pagloom::Context& ctx = window.context();
  pagloom::Controls& controls = ctx.controls;
  // Some content, so that the lists and boxes show how they fill.
  controls.set_text(pagloom::kKeywordBox, gbk("连衣裙\r\n男士衬衫\r\n"));
  controls.set_text(pagloom::kProductCountBox, "40");
  controls.append(pagloom::kLogBox,
                  gbk("开始生成关键词：连衣裙\r\n正在读取推广列表……\r\n已生成：连衣裙.htm\r\n"));
  controls.set_text(pagloom::kStatusLabel, gbk("正在转换，请稍候……"));
  controls.set_text(pagloom::kSingleLinkBox, "http://item.taobao.com/item.htm?id=12345678901");
  window.findChild<QCheckBox*>(QStringLiteral("选择框跳过今天"))->setChecked(true);
  for (int i = 0; i < 3; ++i) {
    const int row = controls.insert_row(pagloom::kLinkList);
    controls.set_cell(pagloom::kLinkList, row, 0,
                      "http://item.taobao.com/item.htm?id=1234567890" + std::to_string(i));
    controls.set_cell(pagloom::kLinkList, row, 1, gbk("夏季新款雪纺连衣裙"));
    const int converted = controls.insert_row(pagloom::kConvertedList);
    controls.set_cell(pagloom::kConvertedList, converted, 0,
                      "http://s.click.example/t?e=" + std::to_string(i));
    controls.set_cell(pagloom::kConvertedList, converted, 1, gbk("夏季新款雪纺连衣裙"));
  }

  const char* names[] = {"login", "editor", "log", "preview", "instructions", "results"};
  int failures = 0;
  const auto save = [&](const QString& name, QWidget* shown = nullptr) {
    const QString path = out + QLatin1Char('/') + name + QStringLiteral(".png");
    if (!(shown ? shown : &window)->grab().save(path)) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
      ++failures;
    } else {
      std::printf("%s\n", qPrintable(path));
    }
  };

  for (int page = 0; page < 6; ++page) {
    if (page == 0) window.run_command(pagloom::open_login_page);
    controls.set_page(pagloom::kInnerPages, page);
    if (page == 3)
      controls.navigate(pagloom::kPreviewViewer, ctx.run_directory + gbk("/单页生成/模板/") +
                                                     controls.list_item(pagloom::kTemplateList, 0) +
                                                     gbk("/效果预览.htm"));
    if (page == 1) {
      pagloom::MessageBoxes::set_auto_answer([](const QString&) {});  // a missing template only says so
      window.run_command(pagloom::show_template_editor);
    }
    settle(page == 0 || page == 3 ? 2000 : 600);
    save(QStringLiteral("tab0-page%1-%2").arg(page).arg(QLatin1String(names[page])));
  }
  controls.set_page(pagloom::kInnerPages, 4);
  controls.set_page(pagloom::kTopTabs, 1);
  settle(600);
  save(QStringLiteral("tab1-conversion"));

  // A larger window, as maximised on a 1280x960 screen: the boxes, lists and
  // pages take the room.
  window.resize(1280, 960);
  settle(800);
  save(QStringLiteral("large-tab1-conversion"));
  controls.set_page(pagloom::kTopTabs, 0);
  controls.set_page(pagloom::kInnerPages, 2);
  settle(800);
  save(QStringLiteral("large-tab0-log"));
  controls.set_page(pagloom::kInnerPages, 1);
  settle(600);
  save(QStringLiteral("large-tab0-editor"));
  window.resize(743, 629);

  // A generation run under way, logged into the stand-in: the status bar
  // with its progress and stop button, then the same mid-run
  // as maximised on a 1280x960 screen.
  controls.navigate(pagloom::kLoginViewer,
                    pagloom::to_gbk(services.url(QStringLiteral("/login.do?user=demo"))));
  settle(2500);
  controls.set_text(pagloom::kKeywordBox, gbk("连衣裙\r\n男士衬衫\r\n保温杯\r\n"));
  controls.set_text(pagloom::kProductCountBox, "4");
  QTimer::singleShot(6500, &app, [&] { save(QStringLiteral("status-bar-mid-run")); });
  QTimer::singleShot(7000, &app, [&] { window.resize(1280, 960); });
  QTimer::singleShot(8500, &app, [&] { save(QStringLiteral("large-status-bar-mid-run")); });
  window.run_command(pagloom::start_generation);
  window.resize(743, 629);
  controls.set_page(pagloom::kInnerPages, 4);
  controls.set_page(pagloom::kTopTabs, 1);
  settle(600);

  // The modal dialogs, as the commands open them: each is drawn once it has
  // shown for a while, then closed.
  const auto save_next_dialog = [&](const QString& name) {
    QTimer::singleShot(1500, &app, [&, name] {
      QWidget* dialog = QApplication::activeModalWidget();
      if (!dialog) {
        std::fprintf(stderr, "no dialog for %s\n", qPrintable(name));
        ++failures;
        return;
      }
      save(name, dialog);
      dialog->close();
    });
  };
  save_next_dialog(QStringLiteral("dialog-open-file"));
  (void)ctx.dialogs.choose_open_file(ctx.run_directory, "*.txt");
  save_next_dialog(QStringLiteral("dialog-save-file"));
  (void)ctx.dialogs.choose_save_file(ctx.run_directory, "*.txt");
  pagloom::MessageBoxes::clear_auto_answer();
  save_next_dialog(QStringLiteral("dialog-message"));
  ctx.dialogs.message(gbk("保存模板成功"));
  return failures == 0 ? 0 : 1;
}
