#include <QApplication>

#include "Unit1/Unit1.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  TForm1 Form1;
  Form1.show();
  // Ends, with 0, when the last window (the form) is closed.
  return application.exec();
}
