#include "Unit1.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QScopedValueRollback>
#include <exception>
#include <functional>
#include <limits>

#include "demo/Unit1/message_boxes.h"

namespace {

// What the application does with an exception that leaves an event handler:
// an error box captioned with the application's title.
void ShowException(const std::exception& e) {
  ShowMessageBox(QMessageBox::Critical, QApplication::applicationDisplayName(),
                 QString::fromStdString(e.what()) + u'.');
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent), tallix::TComponent(nullptr) {
  // The description's stand-in face: where the named one is missing, faces of
  // about its width keep the captions inside their stored boxes, and any
  // sans-serif face comes last.
  QFont::insertSubstitutions(
      QStringLiteral("MS Sans Serif"),
      {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("DejaVu Sans Condensed")});
  ui_.setupUi(this);

  // setupUi takes only the size from the top-level geometry, and the form
  // format keeps font sizes in points; the form's font is 11 pixels on any
  // screen.
  move(148, 96);
  QFont form_font = font();
  form_font.setPixelSize(11);
  form_font.setStyleHint(QFont::SansSerif);
  setFont(form_font);

  // A label shows its '&' as an access key only when it has a buddy. Being
  // its own buddy, which takes no focus, Label1 shows the key and pressing it
  // moves nothing: a caption without a focus control.
  ui_.Label1->setBuddy(ui_.Label1);

  // The platform's edit boxes hold any length of text; Qt's stop at 32767.
  ui_.Edit1->setMaxLength(std::numeric_limits<int>::max());
  ui_.Edit2->setMaxLength(std::numeric_limits<int>::max());

  // Created as the form description stores it: the component, its stored
  // properties in their order, then the notification that loading is done.
  Tallix1 = new tallix::TTallix(this);
  Tallix1->SetName("Tallix1");
  Tallix1->interval = 50;
  Tallix1->OnGetVariable = std::bind_front(&TForm1::Tallix1GetVariable, this);
  Tallix1->OnError = std::bind_front(&TForm1::Tallix1Error, this);
  Tallix1->Loaded();

  tallix::SetProcessMessagesHook([] { QCoreApplication::processEvents(); });
}

TForm1::~TForm1() { tallix::SetProcessMessagesHook({}); }

void TForm1::Button1Click() {
  // The calculator runs pending events in the middle of its work; a click
  // among them would start a second calculation on the same component and
  // reset its state under the first one.
  if (calculating_) return;
  reports_.Start();
  try {
    const QScopedValueRollback busy(calculating_, true);
    Tallix1->Expression = ui_.Edit1->text().toStdString();
    Tallix1->Calculate();
    reports_.Finish();
    ui_.Edit2->setText(QString::fromStdString(tallix::FormatNumber(
        Tallix1->Value(), 12, tallix::CurrentRegionalSettings().decimal_separator)));
  } catch (const std::exception& e) {
    // Nothing may unwind into Qt's event loop; Edit2 keeps its text.
    reports_.Finish();
    ShowException(e);
  }
}

void TForm1::Tallix1Error(int Errnum, std::string Errtext) {
  // A carriage return, as the message is composed; Qt's plain-text message
  // label breaks the line there as the platform's dialog does.
  reports_.Report(QStringLiteral("Tallix error: ") + QString::number(Errnum) + u'\r' +
                  QString::fromStdString(Errtext));
}

void TForm1::Tallix1GetVariable(std::string VarName, tallix::Real& VarVal, bool& Accpt) {
  if (VarName == "A") {
    VarVal = tallix::RealFromDouble(100);
    Accpt = true;
  } else {
    Accpt = false;
  }
}
