#pragma once

#include "ChangeHistory.h"

#include <QDialog>
#include <vector>

class QTableWidget;

namespace quorvel {

// The change history of a program chain or an office, or the deleted
// programs: one line per changed field, newest first. Opened modally for
// one use; it frees itself when it closes.
class THistory_forms final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(THistory_forms)
public:
    enum class View { Chain, Office, DeletedPrograms };

    // Reads the history of `subject` (a chain id, or a row's key before it
    // has one; an office's key) in one statement and fills the window.
    THistory_forms(View view, qint64 subject, QWidget* parent = nullptr);

    static void open(View view, qint64 subject, QWidget* parent);

    int lineCount() const;
    // The text of a cell as shown (tests, accessibility).
    QString cellText(int line, int column) const;
    static QStringList columnTitles(View view);

private:
    void fill(View view, const std::vector<HistoryLine>& lines);

    QTableWidget* m_lines = nullptr;
};

} // namespace quorvel
