// Drives the demo window as a user would: types into the input box, clicks
// the button, reads the output box, and answers every message box, recording
// what each one showed.

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

#include "demo/Unit1/Unit1.h"

namespace {

// One shown message box, as a line that reads at a glance in a failed
// comparison: icon | caption | text (a carriage return as \r) | buttons |
// lines of text shown | how it was shown, and for a box with details, how
// many lines they hold and whether the box fits on the screen.
QString Describe(QMessageBox* box) {
  static const QHash<int, QString> kIcons = {{QMessageBox::NoIcon, "none"},
                                             {QMessageBox::Information, "information"},
                                             {QMessageBox::Warning, "warning"},
                                             {QMessageBox::Critical, "critical"},
                                             {QMessageBox::Question, "question"}};
  QStringList buttons;
  for (QAbstractButton* button : box->buttons()) buttons << button->text();
  const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  const int lines = label == nullptr ? 0 : label->height() / label->fontMetrics().lineSpacing();
  const QPoint off_centre =
      box->frameGeometry().center() - box->screen()->availableGeometry().center();
  QStringList how;
  if (box->textFormat() == Qt::PlainText) how << "plain";
  if (box->windowModality() == Qt::ApplicationModal) how << "application-modal";
  if (off_centre.manhattanLength() <= 2) how << "centred";
  QString text = box->text();
  text.remove(QChar(0x200B));  // where a long word may wrap
  text.replace(u'\r', QStringLiteral("\\r")).replace(u'\n', QStringLiteral("\\n"));
  QStringList parts{kIcons.value(box->icon()),
                    box->windowTitle(),
                    text,
                    buttons.join(','),
                    QStringLiteral("%1 line(s)").arg(lines),
                    how.join(' ')};
  if (!box->detailedText().isEmpty()) {
    parts << QStringLiteral("details of %1 line(s)").arg(box->detailedText().count(u'\n') + 1);
    const bool fits = box->screen()->availableGeometry().contains(box->frameGeometry());
    parts << (fits ? QStringLiteral("on screen") : QStringLiteral("off screen"));
  }
  return parts.join(QStringLiteral(" | "));
}

QString InformationBox(const QString& text) {
  return QStringLiteral("information | Information | ") + text +
         QStringLiteral(" | &OK | 2 line(s) | plain application-modal centred");
}

QString ErrorBox(const QString& text) {
  return QStringLiteral("critical | ") + QApplication::applicationDisplayName() +
         QStringLiteral(" | ") + text +
         QStringLiteral(" | &OK | 1 line(s) | plain application-modal centred");
}

// Answers each message box that opens by clicking its button, after
// recording it and running `while_open`.
class BoxAnswerer : public QObject {
 public:
  BoxAnswerer() {
    timer_.setInterval(5);
    connect(&timer_, &QTimer::timeout, this, &BoxAnswerer::Poll);
    timer_.start();
  }

  QStringList boxes;
  QStringList details;  // the detailed text of each box that has one
  std::function<void()> while_open;

 private:
  void Poll() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || box == answered_ || !box->windowHandle() ||
        !box->windowHandle()->isExposed())
      return;
    answered_ = box;
    boxes << Describe(box);
    if (!box->detailedText().isEmpty()) details << box->detailedText();
    if (while_open) while_open();
    QTest::mouseClick(box->buttons().value(0), Qt::LeftButton);
  }

  QTimer timer_;
  QPointer<QMessageBox> answered_;
};

}  // namespace

class DemoTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void click_data();
  void click();
  void longInputPassesWhole();
  void windowAsStored();
  void tabOrderAndAccessKeys();
  void formOwnsTallix1WithItsStoredProperties();
  void exceptionIsShownAndTheWindowGoesOn();
  void hookRunsPendingEvents();
  void clickDuringCalculationIsIgnored();
  void clickWhileBoxIsOpenIsBlocked();
  void manyReportsGatherIntoOneSummary();
  void longReportIsCutInTheBoxAndWholeInItsDetails();

 private:
  QLineEdit* Edit1() const { return form_->findChild<QLineEdit*>(QStringLiteral("Edit1")); }
  QLineEdit* Edit2() const { return form_->findChild<QLineEdit*>(QStringLiteral("Edit2")); }
  QPushButton* Button1() const { return form_->findChild<QPushButton*>(QStringLiteral("Button1")); }
  tallix::TTallix* Tallix1() const {
    return form_->ComponentCount() == 1 ? dynamic_cast<tallix::TTallix*>(form_->Components(0))
                                        : nullptr;
  }

  std::unique_ptr<TForm1> form_;
  std::unique_ptr<BoxAnswerer> answerer_;
};

void DemoTest::init() {
  tallix::SetRegionalSettings({'.', ','});
  form_ = std::make_unique<TForm1>();
  form_->show();
  form_->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(form_.get()));
  answerer_ = std::make_unique<BoxAnswerer>();
}

void DemoTest::cleanup() {
  answerer_.reset();
  form_.reset();
}

void DemoTest::click_data() {
  QTest::addColumn<QString>("input");
  QTest::addColumn<char>("decimal_separator");
  QTest::addColumn<char>("thousands_separator");
  QTest::addColumn<QString>("shown");
  QTest::addColumn<QStringList>("boxes");

  // Edit2 holds "earlier" before each click.
  QTest::newRow("empty input shows 0, no box") << "" << '.' << ',' << "0" << QStringList{};
  QTest::newRow("A is 100") << "A" << '.' << ',' << "100" << QStringList{};
  QTest::newRow("A*2") << "A*2" << '.' << ',' << "200" << QStringList{};
  QTest::newRow("1/3 in 12 digits") << "1/3" << '.' << ',' << "0.333333333333" << QStringList{};
  QTest::newRow("2^40 in scientific notation")
      << "2^40" << '.' << ',' << "1.09951162778E12" << QStringList{};
  QTest::newRow("names are case-sensitive")
      << "a" << '.' << ',' << "0"
      << QStringList{InformationBox("Tallix error: 3\\rUnrecognized Variable a")};
  QTest::newRow("unbalanced parentheses")
      << "(1+2" << '.' << ',' << "0"
      << QStringList{InformationBox("Tallix error: 2\\rUnbalanced parentheses")};
  QTest::newRow("one box per report, in order")
      << "(1/0)*/2" << '.' << ',' << "0"
      << QStringList{InformationBox("Tallix error: 1\\rDivide by Zero"),
                     InformationBox("Tallix error: 6\\rMissing Operator")};
  // Exceptions that leave the calculator: the application's error box, and
  // the output box keeps its text.
  QTest::newRow("number beyond the Real range")
      << "1e99" << '.' << ',' << "earlier" << QStringList{ErrorBox("Floating point overflow.")};
  QTest::newRow("remainder by zero")
      << "7%0" << '.' << ',' << "earlier" << QStringList{ErrorBox("Division by zero.")};
  // Only the display uses the user's decimal separator.
  QTest::newRow("decimal comma") << "1/2" << ',' << '.' << "0,5" << QStringList{};
  QTest::newRow("thousands dot is removed from the input")
      << "2.5" << ',' << '.' << "25" << QStringList{};
}

void DemoTest::click() {
  QFETCH(QString, input);
  QFETCH(char, decimal_separator);
  QFETCH(char, thousands_separator);
  QFETCH(QString, shown);
  QFETCH(QStringList, boxes);
  tallix::SetRegionalSettings({decimal_separator, thousands_separator});

  QTest::keyClicks(Edit2(), QStringLiteral("earlier"));
  QTest::keyClicks(Edit1(), input);
  QTest::mouseClick(Button1(), Qt::LeftButton);

  QCOMPARE(answerer_->boxes, boxes);
  QCOMPARE(Edit2()->text(), shown);
}

void DemoTest::longInputPassesWhole() {
  // Far beyond both 255 characters and Qt's default limit of 32767: the
  // blanks go, and the number at the very end is what remains.
  const QString input = QString(40000, u' ') + u'7';
  QApplication::clipboard()->setText(input);
  Edit1()->setFocus();
  QTest::keySequence(Edit1(), QKeySequence::Paste);
  QCOMPARE(Edit1()->text().size(), input.size());

  QTest::mouseClick(Button1(), Qt::LeftButton);

  QCOMPARE(answerer_->boxes, QStringList{});
  QCOMPARE(Edit2()->text(), QStringLiteral("7"));
}

void DemoTest::windowAsStored() {
  QCOMPARE(form_->windowTitle(), QStringLiteral("TTallix Component Demo"));
  QCOMPARE(form_->pos(), QPoint(148, 96));
  QCOMPARE(form_->size(), QSize(435, 300));
  QVERIFY(Edit1()->text().isEmpty());
  QVERIFY(Edit2()->text().isEmpty());
  QVERIFY(!Button1()->isDefault());
  QVERIFY(!Button1()->autoDefault());

  const QFontInfo font(form_->font());
  QCOMPARE(font.pixelSize(), 11);
  QVERIFY(font.bold());
  if (QFontDatabase::hasFamily(QStringLiteral("MS Sans Serif"))) {
    QCOMPARE(font.family(), QStringLiteral("MS Sans Serif"));
  } else {
    QVERIFY2(!font.fixedPitch(), qPrintable(font.family()));
  }
  // The stand-in face must keep each caption inside its stored box.
  for (const char* name : {"Label1", "Label2"}) {
    const auto* label = form_->findChild<QLabel*>(QLatin1String(name));
    QVERIFY(label != nullptr);
    const QString caption = QString(label->text()).remove(u'&');
    QVERIFY2(label->fontMetrics().horizontalAdvance(caption) <= label->width(), name);
    QCOMPARE(QFontInfo(label->font()).family(), font.family());
  }
}

void DemoTest::tabOrderAndAccessKeys() {
  Edit1()->setFocus();
  QCOMPARE(QApplication::focusWidget(), Edit1());
  QTest::keyClick(form_.get(), Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), Button1());
  QTest::keyClick(form_.get(), Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), Edit2());
  QTest::keyClick(form_.get(), Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), Edit1());

  // Label1's access key has no focus control to move to.
  QTest::keyClick(Edit1(), Qt::Key_M, Qt::AltModifier);
  QCOMPARE(QApplication::focusWidget(), Edit1());
  QCOMPARE(Edit1()->text(), QString());

  QSignalSpy clicked(Button1(), &QPushButton::clicked);
  QTest::keyClick(Edit1(), Qt::Key_E, Qt::AltModifier);
  QTRY_COMPARE(clicked.count(), 1);
  QCOMPARE(Edit2()->text(), QStringLiteral("0"));
}

void DemoTest::formOwnsTallix1WithItsStoredProperties() {
  tallix::TTallix* tallix = Tallix1();
  QVERIFY(tallix != nullptr);
  QCOMPARE(tallix->Owner(), static_cast<tallix::TComponent*>(form_.get()));
  QCOMPARE(QString::fromStdString(tallix->Name()), QStringLiteral("Tallix1"));
  QCOMPARE(tallix->interval, 50);
  QVERIFY(tallix->OnGetVariable);
  QVERIFY(tallix->OnError);
}

void DemoTest::exceptionIsShownAndTheWindowGoesOn() {
  // Whatever throws inside the calculation, here the handlers, the exception
  // leaves the calculator and reaches the window.
  tallix::TTallix* tallix = Tallix1();
  QVERIFY(tallix != nullptr);
  tallix->OnGetVariable = [](std::string, tallix::Real&, bool&) { throw tallix::EDivByZero(); };
  tallix->OnError = [](int, std::string) { throw tallix::EDivByZero(); };
  QTest::keyClicks(Edit2(), QStringLiteral("earlier"));
  QTest::keyClicks(Edit1(), QStringLiteral("x"));

  QTest::mouseClick(Button1(), Qt::LeftButton);
  QCOMPARE(answerer_->boxes, QStringList{ErrorBox("Division by zero.")});
  QCOMPARE(Edit2()->text(), QStringLiteral("earlier"));

  // The next click calculates again.
  QTest::mouseClick(Button1(), Qt::LeftButton);
  QCOMPARE(answerer_->boxes.size(), 2);
}

void DemoTest::hookRunsPendingEvents() {
  bool ran = false;
  QMetaObject::invokeMethod(
      form_.get(), [&ran] { ran = true; }, Qt::QueuedConnection);
  tallix::ProcessMessages();
  QVERIFY(ran);
}

void DemoTest::clickDuringCalculationIsIgnored() {
  // The second click waits in the queue when the calculator asks for A, and
  // reaches the button when the calculator next runs the pending events.
  tallix::TTallix* tallix = Tallix1();
  QVERIFY(tallix != nullptr);
  int lookups = 0;
  tallix->OnGetVariable = [this, &lookups, ask = tallix->OnGetVariable](
                              std::string VarName, tallix::Real& VarVal, bool& Accpt) {
    if (++lookups == 1) {
      const QPointF at = Button1()->rect().center();
      const QPointF global = Button1()->mapToGlobal(at);
      QCoreApplication::postEvent(
          Button1(), new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                     Qt::LeftButton, Qt::NoModifier));
      QCoreApplication::postEvent(
          Button1(), new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                     Qt::NoButton, Qt::NoModifier));
    }
    ask(std::move(VarName), VarVal, Accpt);
  };
  QSignalSpy clicked(Button1(), &QPushButton::clicked);

  QTest::keyClicks(Edit1(), QStringLiteral("A+1"));
  QTest::mouseClick(Button1(), Qt::LeftButton);
  QCoreApplication::processEvents();

  QCOMPARE(clicked.count(), 2);
  QCOMPARE(lookups, 1);
  QCOMPARE(Edit2()->text(), QStringLiteral("101"));
  QCOMPARE(answerer_->boxes, QStringList{});
}

void DemoTest::clickWhileBoxIsOpenIsBlocked() {
  // An open box blocks the window, so the click cannot reach the button.
  answerer_->while_open = [this] { QTest::mouseClick(Button1(), Qt::LeftButton); };
  QTest::keyClicks(Edit1(), QStringLiteral("(1+2"));
  QTest::mouseClick(Button1(), Qt::LeftButton);
  QCoreApplication::processEvents();

  QCOMPARE(answerer_->boxes.size(), 1);
  QCOMPARE(Edit2()->text(), QStringLiteral("0"));
}

void DemoTest::manyReportsGatherIntoOneSummary() {
  // Every group around a refused B asks for it again: 100,000 reports, of
  // which the first three open their boxes and the rest one summary.
  const int depth = 100000;
  QString input;
  for (int i = 0; i < depth; ++i) input += QStringLiteral("(B+");
  input += u'1' + QString(depth, u')');
  Edit1()->setText(input);
  QTest::mouseClick(Button1(), Qt::LeftButton);

  const QString refused = InformationBox("Tallix error: 3\\rUnrecognized Variable B");
  // Listed whole up to the budget, the last one cut, then a line for the rest.
  const int line =
      static_cast<int>(QStringLiteral("Tallix error: 3 Unrecognized Variable B").size());
  const int listed = (ErrorReportBoxes::kDetailCharacters + line - 1) / line;
  QCOMPARE(answerer_->boxes,
           (QStringList{refused, refused, refused,
                        QStringLiteral("information | Information | Tallix reported %1 more "
                                       "error(s); see the details. | &OK,Show Details... | "
                                       "1 line(s) | plain application-modal centred | "
                                       "details of %2 line(s) | on screen")
                            .arg(depth - 3)
                            .arg(listed + 1)}));
  QVERIFY(answerer_->details.value(0).startsWith(
      QStringLiteral("Tallix error: 3 Unrecognized Variable B\n")));
  QVERIFY(answerer_->details.value(0).endsWith(
      QStringLiteral("... and %1 more").arg(depth - 3 - listed)));
  QCOMPARE(Edit2()->text(), QStringLiteral("0"));
}

void DemoTest::longReportIsCutInTheBoxAndWholeInItsDetails() {
  const QString name(100000, u'B');
  Edit1()->setText(name);
  QTest::mouseClick(Button1(), Qt::LeftButton);

  const QString whole = QStringLiteral("Tallix error: 3\rUnrecognized Variable ") + name;
  QString shown = whole.left(kShownCharacters) + QChar(0x2026);
  shown.replace(u'\r', QStringLiteral("\\r"));
  // The details break the line where the message has its carriage return.
  const QString details = QString(whole).replace(u'\r', u'\n');
  QCOMPARE(answerer_->boxes.size(), 1);
  QVERIFY2(
      answerer_->boxes.value(0).startsWith(QStringLiteral("information | Information | ") + shown +
                                           QStringLiteral(" | &OK,Show Details... | ")),
      qPrintable(answerer_->boxes.value(0).left(400)));
  QVERIFY2(
      answerer_->boxes.value(0).endsWith(QStringLiteral(" | details of 2 line(s) | on screen")),
      qPrintable(answerer_->boxes.value(0).right(200)));
  QCOMPARE(answerer_->details, QStringList{details});
  QCOMPARE(Edit2()->text(), QStringLiteral("0"));
}

QTEST_MAIN(DemoTest)
#include "demo_test.moc"
