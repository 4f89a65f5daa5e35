#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QTextStream>
#include <filesystem>

#include "app/main_window.h"
#include "app/process_setup.h"
#include "ports/endpoints.h"
#include "qt/run_folder.h"

int main(int, char** argv) {
  // The program reads no command line: Qt sees the program name alone.
  int qt_argc = 1;
  char* qt_argv[] = {argv[0], nullptr};

  pagloom::prepare_process();
  QApplication app(qt_argc, qt_argv);
  // The installed menu entry and icon (a window in the build tree has none).
  QGuiApplication::setDesktopFileName(QStringLiteral("io.github.pagloom.Pagloom"));
  QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("pagloom")));
  pagloom::load_translations(app);
  const pagloom::RunFolder run = pagloom::choose_run_folder(QCoreApplication::applicationDirPath(),
                                                            pagloom::data_home_from_environment());
  if (!run.note.isEmpty()) QTextStream(stderr) << "pagloom: " << run.note << Qt::endl;
  pagloom::MainWindow window(pagloom::Endpoints::defaults(),
                             std::filesystem::path(QFile::encodeName(run.path).toStdString()));
  window.show();
  return QApplication::exec();
}
