#include "TransactionOp_Form.h"

#include "AccountingDetail_Form.h"
#include "BudgetDetail_Form.h"
#include "ButtonGuard.h"
#include "ErrorGuard.h"
#include "History_form.h"
#include "MoreDetail_Form.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWindow>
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
    // A borderless tool window, not a Qt popup: assistive tools list no
    // popups among the program's windows, so its buttons could not be
    // reached. It closes itself as a popup would (see eventFilter).
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setAccessibleName(QStringLiteral("Actions"));
    m_amountDetailsButton = flatButton("sSpeedButton1", QStringLiteral("Add amount details"));
    m_moreDetailsButton = flatButton("sSpeedButton2", QStringLiteral("Add more details"));
    m_historyButton = flatButton("historyButton", QStringLiteral("History"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_amountDetailsButton);
    layout->addWidget(m_moreDetailsButton);
    layout->addWidget(m_historyButton);
    setFixedSize(136, 123);
    connect(m_amountDetailsButton, &QToolButton::clicked, this, [this] { onAmountDetailsClicked(); });
    connect(m_moreDetailsButton, &QToolButton::clicked, this, [this] { onMoreDetailsClicked(); });
    connect(m_historyButton, &QToolButton::clicked, this, [this] { onHistoryClicked(); });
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
    qApp->installEventFilter(this);
    show();
    raise();
    activateWindow();
    // Keyboard users start on the first action they may use.
    if (m_amountDetailsButton->isEnabled())
        m_amountDetailsButton->setFocus();
    else if (m_moreDetailsButton->isEnabled())
        m_moreDetailsButton->setFocus();
    else
        m_historyButton->setFocus();
}

bool TTransactionOp_Forms::eventFilter(QObject* watched, QEvent* event)
{
    // A press anywhere outside, another window taking over, or Escape closes it.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::NonClientAreaMouseButtonPress:
        if (auto* w = qobject_cast<QWidget*>(watched); w && w->window() != this)
            hide();
        else if (auto* win = qobject_cast<QWindow*>(watched); win && win != windowHandle())
            hide();
        break;
    case QEvent::WindowDeactivate:
        if (watched == this)
            hide();
        break;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && isVisible()) {
            hide();
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void TTransactionOp_Forms::hideEvent(QHideEvent* event)
{
    qApp->removeEventFilter(this);
    QWidget::hideEvent(event);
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

void TTransactionOp_Forms::onHistoryClicked()
{
    const ButtonGuard busy(m_historyButton);
    hide();
    // A row that never had a status is its own chain so far.
    const qint64 subject = (sub_id.isEmpty() ? id : sub_id).toLongLong();
    if (subject == 0)
        return;
    guarded(nullptr, [&] { THistory_forms::open(THistory_forms::View::Chain, subject, nullptr); });
}

} // namespace quorvel
