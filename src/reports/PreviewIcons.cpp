#include "PreviewIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace quorvel {

namespace {

void page(QPainter& p, const QRectF& r)
{
    p.setBrush(Qt::white);
    p.drawRect(r);
}

void triangle(QPainter& p, double x, bool left)
{
    QPolygonF t;
    if (left)
        t << QPointF(x + 6, 3) << QPointF(x, 8) << QPointF(x + 6, 13);
    else
        t << QPointF(x, 3) << QPointF(x + 6, 8) << QPointF(x, 13);
    p.setBrush(p.pen().color());
    p.drawPolygon(t);
}

QPixmap draw(PreviewIcon kind, const QColor& ink)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ink, 1));
    switch (kind) {
    case PreviewIcon::Print:
        page(p, QRectF(4.5, 1.5, 7, 5));
        p.setBrush(ink.lighter(250));
        p.drawRoundedRect(QRectF(1.5, 6.5, 13, 6), 1, 1);
        page(p, QRectF(4.5, 10.5, 7, 4));
        break;
    case PreviewIcon::WholePage:
        page(p, QRectF(2.5, 3.5, 11, 9));
        p.drawLine(QPointF(4.5, 6), QPointF(11.5, 6));
        p.drawLine(QPointF(4.5, 8.5), QPointF(11.5, 8.5));
        break;
    case PreviewIcon::PageWidth:
        page(p, QRectF(3.5, 1.5, 9, 13));
        p.drawLine(QPointF(1, 8), QPointF(15, 8));
        triangle(p, 0.5, true);
        triangle(p, 9.5, false);
        break;
    case PreviewIcon::Zoom100: {
        // On a page like the other zoom icons, so it reads on a pressed button in a dark skin.
        page(p, QRectF(0.5, 2.5, 15, 11));
        QFont f = p.font();
        f.setPixelSize(8);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("1:1"));
        break;
    }
    case PreviewIcon::First:
        p.setBrush(ink);
        p.drawRect(QRectF(3, 3, 1.5, 10));
        triangle(p, 6, true);
        break;
    case PreviewIcon::Prior:
        triangle(p, 5, true);
        break;
    case PreviewIcon::Next:
        triangle(p, 5, false);
        break;
    case PreviewIcon::Last:
        triangle(p, 4, false);
        p.setBrush(ink);
        p.drawRect(QRectF(11.5, 3, 1.5, 10));
        break;
    case PreviewIcon::SavePdf: {
        page(p, QRectF(2.5, 0.5, 11, 15));
        QFont f = p.font();
        f.setPixelSize(6);
        f.setBold(true);
        p.setFont(f);
        p.setPen(QColor(180, 20, 20));
        p.drawText(QRectF(2, 4, 12, 8), Qt::AlignCenter, QStringLiteral("PDF"));
        break;
    }
    }
    return pm;
}

} // namespace

QIcon previewIcon(PreviewIcon kind)
{
    QIcon icon;
    icon.addPixmap(draw(kind, QColor(40, 40, 40)), QIcon::Normal);
    icon.addPixmap(draw(kind, QColor(160, 160, 160)), QIcon::Disabled);
    return icon;
}

} // namespace quorvel
