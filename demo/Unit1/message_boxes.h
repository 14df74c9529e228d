#ifndef TALLIX_DEMO_UNIT1_MESSAGE_BOXES_H_
#define TALLIX_DEMO_UNIT1_MESSAGE_BOXES_H_

#include <QMessageBox>
#include <QString>
#include <QStringList>

// Shows a modal box centred on the screen, like the platform's message
// dialogs; texts are never read as markup. A text longer than
// kShownCharacters is cut there in the box, with an ellipsis, and shown whole
// in the box's details; long runs without a blank may wrap. So the box and
// its button stay on the screen.
void ShowMessageBox(QMessageBox::Icon icon, const QString& caption, const QString& text);

inline constexpr int kShownCharacters = 200;

// The error reports of one click: the first kBoxesPerClick open a box each
// at once, as they arrive; the rest are gathered into one summary box that
// Finish shows, so that a text which reports thousands of errors does not
// hold the user at thousands of boxes.
class ErrorReportBoxes {
 public:
  static constexpr int kBoxesPerClick = 3;
  // The details of the summary list the gathered reports up to this many
  // characters, then say how many more there were.
  static constexpr int kDetailCharacters = 100'000;

  // Forgets the reports of the last click.
  void Start();
  // Shows `text` in an information box, or gathers it.
  void Report(const QString& text);
  // Shows the summary box if any report was gathered.
  void Finish();

 private:
  int shown_ = 0;
  long long gathered_ = 0;
  long long listed_ = 0;
  QStringList details_;
  int detail_characters_ = 0;
};

#endif  // TALLIX_DEMO_UNIT1_MESSAGE_BOXES_H_
