#pragma once

#include "QuarterClosing.h"

#include <QWidget>
#include <optional>

class QLabel;
class QPushButton;

namespace quorvel {

class TQuery;

// Above the report's preview: whether the shown quarter is closed ("Closed
// by <user> on <date>"), "Close this quarter" and "Reopen this quarter" for
// users of control level 1, and a plain warning when a closed quarter's rows
// are not those that were closed. The rules are QuarterClosing's.
class QuarterClosingBar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuarterClosingBar)
public:
    explicit QuarterClosingBar(QWidget* parent = nullptr);

    // Follows the report about to be shown: `report` holds its rows and the
    // year, quarter and office they were read for; `complete` is false while
    // a choice is missing (nothing is said then). Called before the report
    // document takes the rows over (it releases the query's result); a
    // result already taken is the one seen last.
    void showForReport(const TQuery& report, bool complete);

    void onCloseClicked();
    void onReopenClicked();

    // Height the bar needs at `width` (0 when hidden).
    int heightFor(int width) const;

signals:
    // What the bar shows changed: its owner places it again.
    void changed();

private:
    void refresh();

    QLabel* m_stateLabel = nullptr;
    QPushButton* m_closeButton = nullptr;
    QPushButton* m_reopenButton = nullptr;
    QLabel* m_warningLabel = nullptr;

    std::optional<QuarterChoice> m_choice;  // the report shown
    std::optional<QuarterChoice> m_rowsFor; // the year, quarter and office of the rows seen last
    QString m_shownFingerprint;             // of those rows
    quint64 m_rowsSerial = 0;               // their opening of the query
};

} // namespace quorvel
