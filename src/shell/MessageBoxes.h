#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

class QWidget;

namespace quorvel::Msg {

// All of the program's message boxes. Titles are empty unless given.
void warning(QWidget* parent, const QString& text);
void information(QWidget* parent, const QString& text);
void error(QWidget* parent, const QString& text, const QString& title = {});
// Yes/No with the question icon; true for Yes.
bool question(QWidget* parent, const QString& text);

// --- test hook --------------------------------------------------------------
// While answers are queued, no box is shown: each call takes the next answer
// (Yes/No for questions, anything for the others) and is recorded.
struct Shown
{
    QMessageBox::Icon icon;
    QString title;
    QString text;
};
void queueAnswers(const QList<QMessageBox::StandardButton>& answers);
void setAutoAnswer(bool on, QMessageBox::StandardButton answer = QMessageBox::Yes);
QList<Shown> takeShown();
void clearTestHook();

} // namespace quorvel::Msg
