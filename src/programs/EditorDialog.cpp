#include "EditorDialog.h"

#include "DataConn.h"
#include "ErrorGuard.h"
#include "Errors.h"
#include "FormPlacement.h"
#include "MainShell.h"
#include "QuarterLock.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace quorvel {

EditorDialog::EditorDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QString());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
}

void EditorDialog::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (m_loaded)
        return;
    m_loaded = true;
    centreOnMainWindow(this);
    FormActivate();
    guarded(this, [this] { lockIfQuarterClosed(); });
    guarded(this, [this] { loadEditedProgram(); });
}

void EditorDialog::reload()
{
    FormActivate();
    guarded(this, [this] { loadEditedProgram(); });
}

void EditorDialog::loadEditedProgram()
{
    const qint64 key = rowKey();
    if (key == 0 || !DataCon || !m_editedLabel)
        return;
    m_edited = EditedProgram::load(*DataCon, key);
    const QString text = m_edited.found ? m_edited.lines().join(QLatin1Char('\n')) : QString();
    m_editedLabel->setText(text);
    m_editedLabel->setAccessibleName(text);
    m_editedLabel->setVisible(!text.isEmpty());
    // A long title wraps: the window grows to show it whole.
    if (layout() && layout()->hasHeightForWidth()) {
        layout()->activate();
        const int needed = layout()->totalHeightForWidth(width());
        if (needed > height())
            resize(width(), needed);
    }
}

void EditorDialog::lockIfQuarterClosed()
{
    const qint64 key = rowKey();
    if (key == 0 || !DataCon || !m_save)
        return;
    const QString why = QuarterLock::rowClosedText(*DataCon, key);
    if (why.isEmpty())
        return;
    for (QWidget* w : findChildren<QWidget*>()) {
        if (auto* line = qobject_cast<QLineEdit*>(w))
            line->setReadOnly(true);
        else if (auto* memo = qobject_cast<QPlainTextEdit*>(w))
            memo->setReadOnly(true);
        else if (qobject_cast<QComboBox*>(w))
            w->setEnabled(false); // a list has no read-only state
        else
            continue;
        // Without a skin the ground says it is read-only.
        QPalette p = w->palette();
        p.setColor(QPalette::Base, p.color(QPalette::Window));
        w->setPalette(p);
        w->style()->unpolish(w);
        w->style()->polish(w);
    }
    m_save->setEnabled(false);
    m_reason->setText(why + QStringLiteral(" This row can only be read."));
}

QLabel* EditorDialog::captionLabel(const QString& text, QWidget* buddy)
{
    auto* label = new QLabel(text);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setBuddy(buddy);
    return label;
}

void EditorDialog::addRow(QGridLayout* grid, int row, const QString& caption, QWidget* box,
                          Qt::Alignment boxAlignment)
{
    grid->addWidget(captionLabel(caption, box), row, 0);
    grid->addWidget(box, row, 1, boxAlignment);
}

QPushButton* EditorDialog::makeSaveButton()
{
    auto* save = new QPushButton(QStringLiteral("Save"));
    save->setObjectName(QStringLiteral("sButton1"));
    save->setAccessibleName(QStringLiteral("Save"));
    save->setCursor(Qt::PointingHandCursor);
    save->setAutoDefault(false);
    return save;
}

void EditorDialog::layOut(QGridLayout* grid, QPushButton* save, QLabel* reason)
{
    auto* buttons = new QHBoxLayout;
    if (!reason) {
        reason = new QLabel;
        reason->setObjectName(QStringLiteral("reasonLabel"));
        reason->setWordWrap(true);
    }
    m_save = save;
    m_reason = reason;
    buttons->addWidget(reason, 1);
    buttons->addWidget(save);
    m_editedLabel = new QLabel;
    m_editedLabel->setObjectName(QStringLiteral("editedProgramLabel"));
    // Titles are the users' own text, never markup.
    m_editedLabel->setTextFormat(Qt::PlainText);
    m_editedLabel->setWordWrap(true);
    m_editedLabel->setFrameShape(QFrame::StyledPanel);
    m_editedLabel->setMargin(4);
    m_editedLabel->hide();
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(m_editedLabel);
    outer->addLayout(grid);
    outer->addStretch();
    outer->addLayout(buttons);
}

void EditorDialog::setTabChain(const QList<QWidget*>& order)
{
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

bool EditorDialog::saveSettledOrClose(const std::function<SaveOutcome(bool overTheirs)>& save,
                                      const std::function<ChangeHistory::LastChange()>& last,
                                      const std::function<QList<TConflict_forms::Field>()>& compare,
                                      const std::function<void()>& reload)
{
    try {
        return TConflict_forms::saveSettled(this, save, last, compare, reload);
    } catch (const OutcomeUnknownError&) {
        close();
        refreshTransactions();
        throw;
    }
}

} // namespace quorvel
