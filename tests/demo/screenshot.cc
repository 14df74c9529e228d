// Saves a picture of the demo window after a calculation:
//   tallix_demo_screenshot out.png
// Runs on any Qt platform: under a virtual X server or offscreen.

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <cstdio>

#include "demo/Unit1/Unit1.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s out.png\n", argv[0]);
    return 2;
  }
  // Nobody is there to close a message box: each one that opens is answered
  // and named on stderr, so that the picture still comes.
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      std::fprintf(stderr, "message box: %s\n",
                   qPrintable(QString(box->text()).replace(u'\r', u' ')));
      box->done(0);
    }
  });
  answer.start(50);

  TForm1 form;
  form.show();
  if (!QTest::qWaitForWindowExposed(&form)) return 1;
  QTest::keyClicks(form.findChild<QLineEdit*>(QStringLiteral("Edit1")),
                   QStringLiteral("2*(3+4)^2"));
  QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
  if (!form.grab().save(QString::fromLocal8Bit(argv[1]))) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
