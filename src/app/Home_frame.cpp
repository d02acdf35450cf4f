#include "Home_frame.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>

namespace quorvel {
namespace {
QPixmap homePicture()
{
    // Drawn at twice its size: it stays sharp when the display is scaled up.
    QPixmap pm(801 * 2, 201 * 2);
    pm.setDevicePixelRatio(2);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 201);
    g.setColorAt(0, QColor(38, 84, 124, 220));
    g.setColorAt(1, QColor(22, 52, 80, 220));
    p.setBrush(g);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(4, 4, 793, 193), 18, 18);
    p.setPen(QColor(255, 255, 255));
    QFont f(QStringLiteral("Liberation Sans"), 26, QFont::Bold);
    p.setFont(f);
    p.drawText(QRectF(0, 30, 801, 60), Qt::AlignCenter, QStringLiteral("Orlena City"));
    f.setPointSize(15);
    f.setBold(false);
    p.setFont(f);
    p.drawText(QRectF(0, 95, 801, 40), Qt::AlignCenter,
               QStringLiteral("Project Monitoring and Evaluation System"));
    f.setPointSize(11);
    f.setItalic(true);
    p.setFont(f);
    p.drawText(QRectF(0, 140, 801, 30), Qt::AlignCenter, QStringLiteral("20% Development Fund"));
    return pm;
}
} // namespace

THome_frames::THome_frames(QWidget* parent) : TCustomInfoFrame(parent), m_picture(new QLabel(this))
{
    setObjectName(QStringLiteral("Home_frames"));
    m_picture->setObjectName(QStringLiteral("Image1"));
    m_picture->setPixmap(homePicture());
    // The picture grows with the frame's controls under custom scaling.
    m_picture->setScaledContents(true);
    m_picture->resize(801, 201);
    m_picture->setAccessibleName(QStringLiteral("Orlena City Project Monitoring and Evaluation System"));
}

void THome_frames::resizeEvent(QResizeEvent* e)
{
    TCustomInfoFrame::resizeEvent(e);
    // Centre with integer division, as the picture was always placed.
    m_picture->move(width() / 2 - m_picture->width() / 2, height() / 2 - m_picture->height() / 2);
}

} // namespace quorvel
