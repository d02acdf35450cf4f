#include "TransactionOp_Form.h"

#include "AccountingDetail_Form.h"
#include "BudgetDetail_Form.h"
#include "ButtonGuard.h"
#include "ErrorGuard.h"
#include "MoreDetail_Form.h"

#include <QApplication>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

namespace quorvel {

TTransactionOp_Forms* TransactionOp_Forms = nullptr;

namespace {
QToolButton* flatButton(const char* name, const QString& caption)
{
    auto* b = new QToolButton;
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    b->setAccessibleName(caption);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedHeight(41);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return b;
}

// Opens an editor for one use, modally; it frees itself when it closes.
template <class Form> void openEditor(const std::function<void(Form*)>& fill)
{
    auto* form = new Form;
    form->setAttribute(Qt::WA_DeleteOnClose);
    fill(form);
    form->exec();
}
} // namespace

TTransactionOp_Forms::TTransactionOp_Forms(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TTransactionOp_Forms"));
    // A popup closes by itself when the user clicks elsewhere or switches away.
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    setAccessibleName(QStringLiteral("Actions"));
    m_amountDetailsButton = flatButton("sSpeedButton1", QStringLiteral("Add amount details"));
    m_moreDetailsButton = flatButton("sSpeedButton2", QStringLiteral("Add more details"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_amountDetailsButton);
    layout->addWidget(m_moreDetailsButton);
    setFixedSize(136, 82);
    connect(m_amountDetailsButton, &QToolButton::clicked, this, [this] { onAmountDetailsClicked(); });
    connect(m_moreDetailsButton, &QToolButton::clicked, this, [this] { onMoreDetailsClicked(); });
}

void TTransactionOp_Forms::setChoicesEnabled(bool amountDetails, bool moreDetails)
{
    m_amountDetailsButton->setEnabled(amountDetails);
    m_moreDetailsButton->setEnabled(moreDetails);
}

void TTransactionOp_Forms::popupAt(const QPoint& globalPos)
{
    QPoint p = globalPos;
    // Kept on the screen under the mouse.
    if (const QScreen* s = QGuiApplication::screenAt(globalPos)) {
        const QRect a = s->availableGeometry();
        p.setX(qBound(a.left(), p.x(), qMax(a.left(), a.right() - width())));
        p.setY(qBound(a.top(), p.y(), qMax(a.top(), a.bottom() - height())));
    }
    move(p);
    show();
    raise();
    activateWindow();
    // Keyboard users start on the first action they may use.
    if (m_amountDetailsButton->isEnabled())
        m_amountDetailsButton->setFocus();
    else if (m_moreDetailsButton->isEnabled())
        m_moreDetailsButton->setFocus();
}

void TTransactionOp_Forms::onAmountDetailsClicked()
{
    const ButtonGuard busy(m_amountDetailsButton);
    hide();
    guarded(nullptr, [&] {
        const QString key = id;
        if (oper_id == QLatin1String("2"))
            openEditor<TBudgetDetail_Forms>([&](TBudgetDetail_Forms* f) { f->ids = key; });
        else if (oper_id == QLatin1String("3"))
            openEditor<TAccountingDetail_Forms>([&](TAccountingDetail_Forms* f) { f->ids = key; });
    });
}

void TTransactionOp_Forms::onMoreDetailsClicked()
{
    const ButtonGuard busy(m_moreDetailsButton);
    hide();
    guarded(nullptr, [&] {
        const QString year = ex_year, key = id, chain = sub_id;
        openEditor<TMoreDetail_Forms>([&](TMoreDetail_Forms* f) {
            f->ex_years = year;
            f->ids = key;
            f->sub_ids = chain;
        });
    });
}

} // namespace quorvel
