#ifndef TALLIX_DEMO_UNIT1_UNIT1_H_
#define TALLIX_DEMO_UNIT1_UNIT1_H_

#include <QWidget>
#include <string>

#include "demo/Unit1/message_boxes.h"
#include "tallix/tallix.h"
#include "ui_Unit1.h"

// The demo's one window: an input box, a button and an output box around one
// calculator. The form owns the calculator as its component and destroys it
// with itself; every error report of the calculator is shown in a message box.
class TForm1 : public QWidget, public tallix::TComponent {
  Q_OBJECT

 public:
  // Builds the window from its form description, then creates Tallix1 owned
  // by the form with its stored properties, and lets the calculator run the
  // application's pending events while it works.
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

 public slots:
  // Calculates the text of Edit1 and shows the value in Edit2. A click that
  // arrives while a calculation runs the pending events is ignored.
  void Button1Click();
  // Shows one error report in a modal information box; past the first few of
  // a click, gathers it into one summary box shown when the click is done.
  void Tallix1Error(int Errnum, std::string Errtext);
  // Supplies the one variable, A = 100, and refuses every other name.
  void Tallix1GetVariable(std::string VarName, tallix::Real& VarVal, bool& Accpt);

 private:
  Ui::TForm1 ui_;
  tallix::TTallix* Tallix1 = nullptr;  // owned through TComponent
  bool calculating_ = false;
  ErrorReportBoxes reports_;
};

#endif  // TALLIX_DEMO_UNIT1_UNIT1_H_
