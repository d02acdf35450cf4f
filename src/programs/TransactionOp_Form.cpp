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
    sSpeedButton1 = flatButton("sSpeedButton1", QStringLiteral("Add amount details"));
    sSpeedButton2 = flatButton("sSpeedButton2", QStringLiteral("Add more details"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(sSpeedButton1);
    layout->addWidget(sSpeedButton2);
    setFixedSize(136, 82);
    connect(sSpeedButton1, &QToolButton::clicked, this, [this] { sSpeedButton1Click(); });
    connect(sSpeedButton2, &QToolButton::clicked, this, [this] { sSpeedButton2Click(); });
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
    if (sSpeedButton1->isEnabled())
        sSpeedButton1->setFocus();
    else if (sSpeedButton2->isEnabled())
        sSpeedButton2->setFocus();
}

void TTransactionOp_Forms::sSpeedButton1Click()
{
    const ButtonGuard busy(sSpeedButton1);
    hide();
    guarded(nullptr, [&] {
        const QString key = id;
        if (oper_id == QLatin1String("2"))
            openEditor<TBudgetDetail_Forms>([&](TBudgetDetail_Forms* f) { f->ids = key; });
        else if (oper_id == QLatin1String("3"))
            openEditor<TAccountingDetail_Forms>([&](TAccountingDetail_Forms* f) { f->ids = key; });
    });
}

void TTransactionOp_Forms::sSpeedButton2Click()
{
    const ButtonGuard busy(sSpeedButton2);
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
