#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace quorvel {

// Asks why a closed quarter is reopened; "Reopen" stays greyed until a
// reason is typed.
class ReopenQuarter_form final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReopenQuarter_form)
public:
    explicit ReopenQuarter_form(const QString& what, QWidget* parent = nullptr);

    QString reason() const;

private:
    QPlainTextEdit* m_reasonMemo = nullptr;
    QPushButton* m_reopenButton = nullptr;
};

} // namespace quorvel
