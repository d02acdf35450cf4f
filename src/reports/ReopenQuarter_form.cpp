/*
 * A modal dialog that asks for the reason a closed quarter is being reopened. The label shows the
 * caller's `what` text above a plain text box. "Reopen" is enabled only while the trimmed reason
 * is non-empty, and the accepted handler checks this again before closing. Callers read reason()
 * once exec() returns Accepted; it gives the trimmed text, so a reason of only spaces counts as
 * none.
 */
#include "ReopenQuarter_form.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel {

ReopenQuarter_form::ReopenQuarter_form(const QString& what, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ReopenQuarter_form"));
    setWindowTitle(QStringLiteral("Reopen a closed quarter"));
    auto* label = new QLabel(
        QStringLiteral("%1\nWhy is it reopened? The reason is kept in the change history.").arg(what));
    label->setWordWrap(true);
    m_reasonMemo = new QPlainTextEdit;
    m_reasonMemo->setObjectName(QStringLiteral("reasonMemo"));
    m_reasonMemo->setAccessibleName(QStringLiteral("Reason for reopening"));
    // Tab moves focus to the buttons instead of inserting a tab character into the reason.
    m_reasonMemo->setTabChangesFocus(true);
    label->setBuddy(m_reasonMemo);
    auto* buttons = new QDialogButtonBox;
    m_reopenButton = buttons->addButton(QStringLiteral("Reopen"), QDialogButtonBox::AcceptRole);
    m_reopenButton->setObjectName(QStringLiteral("reopenButton"));
    m_reopenButton->setAccessibleName(QStringLiteral("Reopen"));
    // Starts disabled because the box starts empty; the textChanged handler below switches it.
    m_reopenButton->setEnabled(false);
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_reasonMemo);
    layout->addWidget(buttons);
    resize(420, 220);

    connect(m_reasonMemo, &QPlainTextEdit::textChanged, this,
            [this] { m_reopenButton->setEnabled(!reason().isEmpty()); });
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // Checked again so that accepting by any path, such as a default-button Enter, cannot
        // close with an empty reason.
        if (!reason().isEmpty())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QString ReopenQuarter_form::reason() const
{
    return m_reasonMemo->toPlainText().trimmed();
}

} // namespace quorvel
