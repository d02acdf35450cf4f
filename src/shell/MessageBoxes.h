#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

class QWidget;

namespace quorvel::Msg {

// All of the program's message boxes. Titles are empty unless given.
void warning(QWidget* parent, const QString& text);
void information(QWidget* parent, const QString& text);
// `details` goes under the box's "Show Details..." (the server's own text).
void error(QWidget* parent, const QString& text, const QString& title = {}, const QString& details = {});
// Yes/No with the question icon; true for Yes. `informative`, when given,
// stands under the question (what it is about: the row, the values).
bool question(QWidget* parent, const QString& text, const QString& informative = {});

// Every box opens in the middle of the window it belongs to (`anchor`, or the
// screen without one), whole on that screen. Dialogs use it too.
void centreOn(QWidget* window, QWidget* anchor);

// --- test hook --------------------------------------------------------------
// While answers are queued, no box is shown: each call takes the next answer
// (Yes/No for questions, anything for the others) and is recorded.
struct Shown
{
    QMessageBox::Icon icon;
    QString title;
    QString text;
    QString details;
    QString informative; // the lines under the text
};
void queueAnswers(const QList<QMessageBox::StandardButton>& answers);
void setAutoAnswer(bool on, QMessageBox::StandardButton answer = QMessageBox::Yes);
QList<Shown> takeShown();
void clearTestHook();

} // namespace quorvel::Msg
