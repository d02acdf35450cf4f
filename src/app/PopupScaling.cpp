#include "PopupScaling.h"

#include "ErrorGuard.h"
#include "ScaleTrackBar.h"
#include "ScalingRules.h"
#include "SkinManager.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

namespace quorvel {

namespace {
QIcon checkImage(bool checked)
{
    // Drawn large so it stays sharp when the buttons are scaled up.
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(3, 3);
    p.setPen(QPen(QColor(90, 90, 90), 1.2));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(2.5, 2.5, 11, 11));
    if (checked) {
        p.setPen(QPen(QColor(30, 120, 40), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(4.5, 8), QPointF(7, 11), QPointF(12, 4.5)}));
    }
    return QIcon(pm);
}

QPushButton* choiceButton(const QString& caption, const QString& name, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAccessibleName(caption);
    b->setFlat(true);
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(9);
    f.setBold(true);
    b->setFont(f);
    // Text from the left with a small margin, whatever the skin.
    b->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding-left: 8px; }"));
    return b;
}
} // namespace

TPopupScalings::TPopupScalings(TSkinManager* manager, QToolButton* dpiButton, QWidget* parent)
    : QFrame(parent, Qt::Popup), m_manager(manager), m_dpiButton(dpiButton)
{
    setObjectName(QStringLiteral("PopupScalings"));
    setAccessibleName(QStringLiteral("Change DPI"));
    setFrameShape(QFrame::StyledPanel);
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(8);
    setFont(f);
    setFixedSize(317, 113);

    m_auto = choiceButton(QStringLiteral("Auto scaling"), QStringLiteral("sSpeedButton1"), this);
    m_auto->setGeometry(0, 0, 317, 29);
    auto* bevel = new QFrame(this);
    bevel->setObjectName(QStringLiteral("sBevel1"));
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    bevel->setGeometry(0, 29, 317, 11);
    m_custom =
        choiceButton(QStringLiteral("Custom PixelsPerInch value"), QStringLiteral("sSpeedButton2"), this);
    m_custom->setGeometry(0, 40, 317, 29);
    m_track = new TScaleTrackBar(this);
    m_track->setObjectName(QStringLiteral("sTrackBar1"));
    m_track->setAccessibleName(QStringLiteral("Custom PixelsPerInch value"));
    m_track->setGeometry(48, 79, 241, 33);

    m_auto->setIcon(checkImage(false));
    m_custom->setIcon(checkImage(false));
    setTabOrder(m_auto, m_custom);
    setTabOrder(m_custom, m_track);

    connect(m_auto, &QPushButton::clicked, this, [this] { guarded(this, [&] { onChoiceClicked(m_auto); }); });
    connect(m_custom, &QPushButton::clicked, this,
            [this] { guarded(this, [&] { onChoiceClicked(m_custom); }); });
    connect(m_track, &QSlider::sliderMoved, this, [this](int pos) { onSliderMoved(pos); });
    connect(m_track, &TScaleTrackBar::userChanged, this,
            [this] { guarded(this, [&] { onSliderReleased(); }); });
}

void TPopupScalings::showAt(const QPoint& point)
{
    // At the point asked for, but whole on its screen: at a large scale the
    // button's corner may lie near or past the screen's edge.
    QPoint place = point;
    if (const QScreen* screen = QGuiApplication::screenAt(point) ? QGuiApplication::screenAt(point)
                                                                 : QGuiApplication::primaryScreen()) {
        const QRect room = screen->availableGeometry();
        place.setX(qMax(room.left(), qMin(place.x(), room.right() + 1 - width())));
        place.setY(qMax(room.top(), qMin(place.y(), room.bottom() + 1 - height())));
    }
    move(place);
    show();
    m_track->setFocus(Qt::PopupFocusReason);
}

void TPopupScalings::showEvent(QShowEvent* e)
{
    QFrame::showEvent(e);
    FormShow();
}

void TPopupScalings::FormShow()
{
    const int ppi = m_manager->currentPPI();
    m_track->setValue(ppi);
    m_custom->setText(ScalingRules::customButtonCaption(ppi));
}

void TPopupScalings::markChosen(bool customChosen)
{
    const auto mark = [](QPushButton* b, bool chosen) {
        QFont f = b->font();
        f.setBold(chosen);
        b->setFont(f);
        b->setIcon(checkImage(chosen));
    };
    mark(m_auto, !customChosen);
    mark(m_custom, customChosen);
}

void TPopupScalings::onChoiceClicked(QPushButton* sender)
{
    if (sender == m_auto) {
        hide();
        m_manager->setScaleMode(ScaleMode::smVCL);
        m_dpiButton->setText(ScalingRules::autoCaption(m_manager->currentPPI()));
        markChosen(false);
        return;
    }
    m_track->setValue(m_manager->currentPPI());
    m_manager->setPixelsPerInch(m_track->value());
    m_dpiButton->setText(ScalingRules::customCaption(m_manager->PixelsPerInch()));
    m_manager->setScaleMode(ScaleMode::smCustomPPI);
    markChosen(true);
}

void TPopupScalings::onSliderMoved(int position)
{
    if (!isVisible())
        return;
    const int snapped = ScalingRules::snap(position);
    if (snapped != position)
        m_track->setSliderPosition(snapped);
}

void TPopupScalings::onSliderReleased()
{
    hide();
    if (m_manager->scaleMode() != ScaleMode::smCustomPPI) {
        // Custom mode at the value in force first, so the switch shows nothing.
        m_manager->setPixelsPerInch(m_manager->currentPPI());
        m_manager->setScaleMode(ScaleMode::smCustomPPI);
        QCoreApplication::processEvents();
    }
    markChosen(true);
    const int value = m_track->value();
    m_dpiButton->setText(ScalingRules::customCaption(value));
    m_custom->setText(ScalingRules::customButtonCaption(value));
    m_manager->animatedRescale(value);
}

} // namespace quorvel
