#include "demo/Unit1/message_boxes.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>

namespace {

const QString kInformation = QStringLiteral("Information");

// One line of the summary's details: line breaks of the report shown as
// the blank they stand for there.
QString OneLine(QString text) {
  text.replace(u'\r', u' ').replace(u'\n', u' ');
  return text;
}

// The text with a zero-width space after every 40 characters that hold no
// blank or line break: a label wraps only where a line may break, so a long
// name would otherwise widen the box past the screen.
QString WithSoftBreaks(const QString& text) {
  constexpr int kRun = 40;
  QString out;
  int run = 0;
  for (const QChar c : text) {
    out += c;
    run = c.isSpace() ? 0 : run + 1;
    if (run == kRun) {
      out += QChar(0x200B);
      run = 0;
    }
  }
  return out;
}

// A message box centred on the screen, its frame included. Qt centres a
// dialog allowing for the frame it sees on the other windows, and where no
// window manager draws frames it assumes 10 by 40 pixels, which puts the
// box that far up and to the left; here the other windows' frames are used
// as they are, none included.
class CentredMessageBox final : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);  // gives the box its size
    if (event->spontaneous()) return;
    QMargins frame;
    for (const QWidget* window : QApplication::topLevelWidgets()) {
      if (window != this && window->isVisible() && window->windowHandle() != nullptr) {
        frame = window->windowHandle()->frameMargins();
        break;
      }
    }
    QRect placed(QPoint(), size().grownBy(frame));
    placed.moveCenter(screen()->availableGeometry().center());
    move(placed.topLeft());  // a window's position is that of its frame
  }
};

}  // namespace

void ShowMessageBox(QMessageBox::Icon icon, const QString& caption, const QString& text) {
  CentredMessageBox box(icon, caption, QString(), QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  if (text.size() > kShownCharacters) {
    box.setText(WithSoftBreaks(text.left(kShownCharacters) + QChar(0x2026)));
    // The details are a plain-text editor, where only '\n' breaks a line.
    box.setDetailedText(QString(text).replace(u'\r', u'\n'));
  } else {
    box.setText(WithSoftBreaks(text));
  }
  box.button(QMessageBox::Ok)->setText(QStringLiteral("&OK"));
  box.exec();
}

void ErrorReportBoxes::Start() { *this = ErrorReportBoxes(); }

void ErrorReportBoxes::Report(const QString& text) {
  if (shown_ < kBoxesPerClick) {
    ++shown_;
    ShowMessageBox(QMessageBox::Information, kInformation, text);
    return;
  }
  ++gathered_;
  if (detail_characters_ >= kDetailCharacters) return;
  QString line = OneLine(text);
  if (line.size() > kDetailCharacters - detail_characters_) {
    line = line.left(kDetailCharacters - detail_characters_) + QChar(0x2026);
  }
  detail_characters_ += static_cast<int>(line.size());
  details_ << line;
  ++listed_;
}

void ErrorReportBoxes::Finish() {
  if (gathered_ == 0) return;
  QString details = details_.join(u'\n');
  if (listed_ < gathered_) {
    details += QStringLiteral("\n... and %1 more").arg(gathered_ - listed_);
  }
  CentredMessageBox box(
      QMessageBox::Information, kInformation,
      QStringLiteral("Tallix reported %1 more error(s); see the details.").arg(gathered_),
      QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  box.setDetailedText(details);
  box.button(QMessageBox::Ok)->setText(QStringLiteral("&OK"));
  *this = ErrorReportBoxes();
  box.exec();
}
