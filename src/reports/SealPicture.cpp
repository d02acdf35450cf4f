/*
 * Paints the report header's seal once, onto a transparent 180-pixel square with its origin moved
 * to the centre: a navy ring edged with gold dots, ring lettering, and a clipped shield scene.
 * citySeal keeps the result in a function-local static, so every caller shares one image, and a
 * seal is drawn only once, on the first call.
 */
#include "SealPicture.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace quorvel {

namespace {

QImage drawSeal()
{
    constexpr int kSize = 180;
    QImage img(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(kSize / 2.0, kSize / 2.0);

    const QColor navy(22, 47, 110);
    const QColor gold(214, 170, 44);
    const QColor green(40, 120, 60);

    // Outer ring with a dotted border.
    p.setPen(Qt::NoPen);
    p.setBrush(navy);
    p.drawEllipse(QPointF(0, 0), 89, 89);
    p.setBrush(gold);
    // 48 gold dots spaced evenly at radius 84, between the white disc's edge at 62 and the ring's
    // edge at 89.
    for (int i = 0; i < 48; ++i) {
        const double a = i * 2 * M_PI / 48;
        p.drawEllipse(QPointF(84 * std::cos(a), 84 * std::sin(a)), 2.2, 2.2);
    }
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(0, 0), 62, 62);
    p.setPen(QPen(gold, 3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(0, 0), 62, 62);

    // Ring text.
    p.setPen(Qt::white);
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(13);
    f.setBold(true);
    p.setFont(f);
    // "CITY GOVERNMENT" over the top, "SEAL OF THE CITY" under the bottom,
    // both read from left to right.
    const auto arcText = [&p](const QString& text, bool top) {
        // Centring the letters around the vertical axis: 15 letters span 14 * 10.5 = 147 degrees,
        // i.e. -73.5 to +73.5.
        constexpr double kStep = 10.5; // degrees per letter
        const double start = -kStep * (text.size() - 1) / 2;
        for (int i = 0; i < text.size(); ++i) {
            p.save();
            if (top) {
                p.rotate(start + i * kStep);
                p.translate(0, -71);
            } else {
                // The bottom text rotates the other way and hangs below the centre, so it too
                // reads left to right with the letters upright.
                p.rotate(-(start + i * kStep));
                p.translate(0, 71);
            }
            p.drawText(QRectF(-7, -8, 14, 16), Qt::AlignCenter, text.mid(i, 1));
            p.restore();
        }
    };
    arcText(QStringLiteral("CITY GOVERNMENT"), true);
    arcText(QStringLiteral("SEAL OF THE CITY"), false);
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    // Two small dots at the ends of the horizontal axis separate the top text from the bottom
    // text.
    p.drawEllipse(QPointF(-74, 0), 2.5, 2.5);
    p.drawEllipse(QPointF(74, 0), 2.5, 2.5);

    // Shield: hills, a sun and a town hall.
    QPainterPath shield;
    shield.moveTo(-38, -40);
    shield.lineTo(38, -40);
    shield.lineTo(38, 5);
    shield.cubicTo(38, 30, 15, 45, 0, 52);
    shield.cubicTo(-15, 45, -38, 30, -38, 5);
    shield.closeSubpath();
    p.setPen(QPen(navy, 3));
    p.setBrush(QColor(205, 228, 245));
    p.drawPath(shield);
    p.save();
    // The sun and hills are clipped to the shield; restore() drops the clip before the outline is
    // drawn again over their edges.
    p.setClipPath(shield);
    p.setPen(Qt::NoPen);
    p.setBrush(gold);
    p.drawEllipse(QPointF(0, -8), 20, 20);
    p.setBrush(green);
    p.drawEllipse(QPointF(-30, 40), 45, 30);
    p.drawEllipse(QPointF(32, 42), 45, 28);
    p.setBrush(Qt::white);
    p.setPen(QPen(navy, 1.5));
    p.drawRect(QRectF(-18, 2, 36, 22));
    QPolygonF roof;
    roof << QPointF(-22, 2) << QPointF(0, -12) << QPointF(22, 2);
    p.drawPolygon(roof);
    for (int c = -12; c <= 12; c += 8)
        p.drawLine(QPointF(c, 6), QPointF(c, 24));
    p.restore();
    p.setPen(QPen(navy, 3));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shield);
    // The painter is ended before the image is returned, so all drawing is finished on it.
    p.end();
    return img;
}

} // namespace

const QImage& citySeal()
{
    // Built on the first call only; the static lives for the rest of the run, so the returned
    // reference stays valid.
    static const QImage seal = drawSeal();
    return seal;
}

} // namespace quorvel
