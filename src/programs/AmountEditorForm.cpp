#include "AmountEditorForm.h"

#include "AmountEdit.h"
#include "ButtonGuard.h"
#include "ErrorGuard.h"
#include "FormPlacement.h"
#include "MainShell.h"
#include "MessageBoxes.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel {

namespace {
AmountEdit* amountRow(QGridLayout* grid, int row, const char* name, const QString& caption)
{
    auto* box = new AmountEdit;
    box->setObjectName(QLatin1String(name));
    box->setAccessibleName(caption.trimmed().chopped(1).trimmed());
    auto* label = new QLabel(caption);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setBuddy(box);
    grid->addWidget(label, row, 0);
    grid->addWidget(box, row, 1);
    return box;
}
} // namespace

AmountEditorForm::AmountEditorForm(const QString& caption1, const QString& caption2, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QString());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* grid = new QGridLayout;
    m_firstAmount = amountRow(grid, 0, "sEdit1", caption1);
    if (!caption2.isEmpty())
        m_secondAmount = amountRow(grid, 1, "sEdit2", caption2);
    m_saveButton = new QPushButton(QStringLiteral("Save"));
    m_saveButton->setObjectName(QStringLiteral("sButton1"));
    m_saveButton->setAccessibleName(QStringLiteral("Save"));
    m_saveButton->setCursor(Qt::PointingHandCursor);
    m_saveButton->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_saveButton);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    outer->addStretch();
    outer->addLayout(buttons);
    if (m_secondAmount)
        setTabOrder(m_firstAmount, m_secondAmount);
    setTabOrder(m_secondAmount ? static_cast<QWidget*>(m_secondAmount) : m_firstAmount, m_saveButton);
    resize(306, m_secondAmount ? 123 : 94);
    connect(m_saveButton, &QPushButton::clicked, this, [this] { onSaveClicked(); });
}

void AmountEditorForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Loaded once: after the question box answered No the typed figures stay.
    if (m_loaded)
        return;
    m_loaded = true;
    centreOnMainWindow(this);
    FormActivate();
}

void AmountEditorForm::FormActivate()
{
    setEnabled(false);
    guarded(this, [&] { load(); });
    setEnabled(true);
}

void AmountEditorForm::onSaveClicked()
{
    const ButtonGuard busy(m_saveButton);
    guarded(this, [&] {
        if (!Msg::question(this, QStringLiteral("Are you sure you want to save?")))
            return;
        save();
        close();
        refreshTransactions();
    });
}

} // namespace quorvel
