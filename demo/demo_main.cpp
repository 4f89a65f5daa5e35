// Starts the local stand-in of the affiliate and marketplace services on a
// free port and opens the main window pointed at it. Log in with any name on
// the login page, then generate pages or convert links as with the real
// services. Opening <services>/logout-all.do in any browser ends the session,
// so that a run can be seen pausing on the login page and resuming after a
// new login; opening <services>/arm-verification.do?searches=3 makes the
// marketplace answer a verification page after three more searches, which the
// run shows in the login viewer and gets past once its button is pressed.
#include <QApplication>
#include <QDir>
#include <cstdio>

#include "app/main_window.h"
#include "app/process_setup.h"
#include "mock/mock_services.h"

int main(int argc, char** argv) {
  pagloom::prepare_process();
  QApplication app(argc, argv);
  pagloom::load_translations(app);

  pagloom::testing::MockServices services;
  if (!services.start()) {
    std::fprintf(stderr, "pagloom-demo: could not start the local services\n");
    return 1;
  }
  std::printf("pagloom-demo: services at %s; run folder %s\n", qPrintable(services.base_url()),
              qPrintable(QDir::toNativeSeparators(QCoreApplication::applicationDirPath())));
  std::printf(
      "pagloom-demo: log in with any name on the login page (登陆阿里妈妈). To end the session during a "
      "run,\n"
      "  open %s in any browser (or: curl %s); the run pauses on the login page and goes on\n"
      "  once you log in again there.\n",
      qPrintable(services.url(QString::fromLatin1(pagloom::testing::MockServices::kEndSessionsPath))),
      qPrintable(services.url(QString::fromLatin1(pagloom::testing::MockServices::kEndSessionsPath))));
  const QString arm =
      services.url(QString::fromLatin1(pagloom::testing::MockServices::kArmVerificationPath)) +
      QStringLiteral("?searches=3");
  std::printf(
      "pagloom-demo: to see a verification page during a run, open %s in any browser\n"
      "  (or: curl '%s'): after 3 more marketplace searches every search is redirected to a\n"
      "  verification page; the run shows it on the login page and goes on once you press its button.\n",
      qPrintable(arm), qPrintable(arm));
  std::fflush(stdout);

  pagloom::MainWindow window(services.endpoints(), QCoreApplication::applicationDirPath().toStdString());
  window.show();
  return app.exec();
}
