#include "QuarterClosingBar.h"

#include "ButtonGuard.h"
#include "DataConn.h"
#include "ErrorGuard.h"
#include "MessageBoxes.h"
#include "ReopenQuarter_form.h"
#include "Session.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// The year, quarter and office the report query last read its rows for.
std::optional<QuarterChoice> choiceOf(const TQuery& report)
{
    const QDate yearDate = QDate::fromString(report.param(QStringLiteral("value")).toString(), Qt::ISODate);
    bool officeOk = false;
    const qint64 officeid = report.param(QStringLiteral("officeid")).toString().toLongLong(&officeOk);
    const QString quarter = report.param(QStringLiteral("value1")).toString();
    if (!yearDate.isValid() || !officeOk || quarter.isEmpty())
        return std::nullopt;
    return QuarterChoice{yearDate.year(), quarter, officeid};
}

QString choiceText(const QuarterChoice& c)
{
    return DataCon
        ->exec(QStringLiteral("SELECT quorvel_closed_quarter_text($1, $2, $3) AS t"),
               {c.year, c.quarter, c.officeid})
        .text(QStringLiteral("t"));
}

} // namespace

QuarterClosingBar::QuarterClosingBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("quarterClosingBar"));
    m_stateLabel = new QLabel(this);
    m_stateLabel->setObjectName(QStringLiteral("closedLabel"));
    QFont bold = m_stateLabel->font();
    bold.setBold(true);
    m_stateLabel->setFont(bold);
    m_closeButton = new QPushButton(QStringLiteral("Close this quarter"), this);
    m_closeButton->setObjectName(QStringLiteral("closeQuarterButton"));
    m_closeButton->setAccessibleName(QStringLiteral("Close this quarter"));
    m_closeButton->setToolTip(
        QStringLiteral("Lock the rows of this report once it is signed: no one can change them afterwards."));
    m_reopenButton = new QPushButton(QStringLiteral("Reopen this quarter"), this);
    m_reopenButton->setObjectName(QStringLiteral("reopenQuarterButton"));
    m_reopenButton->setAccessibleName(QStringLiteral("Reopen this quarter"));
    m_warningLabel = new QLabel(this);
    m_warningLabel->setObjectName(QStringLiteral("fingerprintWarning"));
    m_warningLabel->setWordWrap(true);
    m_warningLabel->setFont(bold);
    // Plain to see on any skin: dark red text on a pale ground.
    m_warningLabel->setStyleSheet(QStringLiteral(
        "QLabel { color: #8b0000; background: #fff0f0; border: 1px solid #8b0000; padding: 3px; }"));
    m_warningLabel->setAccessibleName(QStringLiteral("Closed quarter warning"));

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(m_stateLabel, 1);
    top->addWidget(m_closeButton);
    top->addWidget(m_reopenButton);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(4);
    outer->addLayout(top);
    outer->addWidget(m_warningLabel);

    connect(m_closeButton, &QPushButton::clicked, this, [this] {
        const ButtonGuard busy(m_closeButton);
        guarded(this, [this] { onCloseClicked(); });
    });
    connect(m_reopenButton, &QPushButton::clicked, this, [this] {
        const ButtonGuard busy(m_reopenButton);
        guarded(this, [this] { onReopenClicked(); });
    });
    hide();
}

void QuarterClosingBar::showForReport(const TQuery& report, bool complete)
{
    if (report.openSerial() != m_rowsSerial && report.result().columnCount() > 0) {
        m_rowsSerial = report.openSerial();
        m_rowsFor = choiceOf(report);
        m_shownFingerprint = QuarterClosing::fingerprint(report.result());
    }
    m_choice = complete ? m_rowsFor : std::nullopt;
    refresh();
}

void QuarterClosingBar::refresh()
{
    const bool wasVisible = !isHidden();
    const QString before = m_stateLabel->text() + m_warningLabel->text();
    if (!m_choice || !DataCon) {
        hide();
    } else {
        std::optional<QuarterClosingState> state;
        const QuarterClosing::Proof proof =
            QuarterClosing::prove(*DataCon, *m_choice, m_shownFingerprint, &state);
        const bool level1 = QuarterClosing::mayClose(*DataCon, session().officeid);
        m_stateLabel->setText(state ? QuarterClosing::closedText(*state) : QString());
        m_closeButton->setVisible(level1 && !state);
        m_reopenButton->setVisible(level1 && state);
        const bool differs = proof == QuarterClosing::Proof::Differs;
        m_warningLabel->setText(differs ? QuarterClosing::differsText(*m_choice, *state) : QString());
        m_warningLabel->setVisible(differs);
        setVisible(state || level1);
    }
    if (wasVisible != !isHidden() || before != m_stateLabel->text() + m_warningLabel->text())
        emit changed();
}

int QuarterClosingBar::heightFor(int width) const
{
    if (isHidden())
        return 0;
    int h = std::max({m_stateLabel->sizeHint().height(), m_closeButton->sizeHint().height()});
    if (!m_warningLabel->isHidden())
        h += 4 + m_warningLabel->heightForWidth(width);
    return h;
}

void QuarterClosingBar::onCloseClicked()
{
    if (!m_choice)
        return;
    const QString what = choiceText(*m_choice);
    // "... is closed for ..." names what will be: ask before it is.
    if (!Msg::question(this, QStringLiteral("Close this quarter? %1 Its rows can then no longer be changed, "
                                            "deleted or added to until it is reopened.")
                                 .arg(QString(what).replace(QLatin1String(" is closed for "),
                                                            QLatin1String(" will be closed for ")))))
        return;
    const QuarterClosing::Outcome outcome =
        QuarterClosing::close(*DataCon, *m_choice, session().officeid, m_shownFingerprint);
    if (outcome != QuarterClosing::Outcome::Done)
        Msg::warning(this, QuarterClosing::outcomeText(outcome));
    refresh();
}

void QuarterClosingBar::onReopenClicked()
{
    if (!m_choice)
        return;
    ReopenQuarter_form ask(choiceText(*m_choice), this);
    if (ask.exec() != QDialog::Accepted)
        return;
    const QuarterClosing::Outcome outcome =
        QuarterClosing::reopen(*DataCon, *m_choice, session().officeid, ask.reason());
    if (outcome != QuarterClosing::Outcome::Done)
        Msg::warning(this, QuarterClosing::outcomeText(outcome));
    refresh();
}

} // namespace quorvel
