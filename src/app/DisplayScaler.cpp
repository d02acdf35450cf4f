#include "DisplayScaler.h"

#include "DisplayScale.h"
#include "ScaledStyle.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QLayout>
#include <QPixmap>
#include <QScreen>
#include <QStyleFactory>
#include <QWidget>
#include <cmath>

namespace quorvel {

namespace {
// Design values are kept on the widget itself.
const char* const kDesignMin = "_q_designMin";
const char* const kDesignMax = "_q_designMax";
const char* const kDesignFont = "_q_designFontPt";
const char* const kDesignFontPixels = "_q_designFontPx";
const char* const kDesignIcon = "_q_designIcon";
const char* const kDesignGeometry = "_q_designGeometry";
const char* const kColourIcon = "_q_colourIcon";
const char* const kDesignSection = "_q_designSection";
const char* const kDesignWindowSize = "_q_designWindowSize";
const char* const kSetWindowSize = "_q_setWindowSize";

constexpr int kUnbounded = QWIDGETSIZE_MAX;

int scaled(int v, double f)
{
    if (v <= 0 || v >= kUnbounded)
        return v;
    return qMin(kUnbounded, int(std::lround(v * f)));
}

QSize scaled(QSize s, double f)
{
    return {scaled(s.width(), f), scaled(s.height(), f)};
}
} // namespace

TDisplayScaler::TDisplayScaler(QObject* parent) : QObject(parent)
{
    qApp->installEventFilter(this);
}

TDisplayScaler::~TDisplayScaler()
{
    if (!qApp)
        return;
    qApp->removeEventFilter(this);
    // Windows that outlive the scaler return to their design sizes.
    setFactor(1.0);
}

void TDisplayScaler::ensureStyle()
{
    if (m_style)
        return;
    // Wrap a fresh copy of the platform style; the application owns it.
    QStyle* base = QStyleFactory::create(QApplication::style()->name());
    m_style = new TScaledStyle(base);
    QApplication::setStyle(m_style);
}

void TDisplayScaler::setFactor(double factor)
{
    if (qFuzzyCompare(factor, m_factor))
        return;
    const double previous = m_factor;
    if (!m_fontKnown) {
        m_designFont = QApplication::font();
        m_fontKnown = true;
    }
    m_factor = factor;
    qApp->setProperty(kScaleFactorProperty, factor);
    ensureStyle();
    m_style->setFactor(factor);
    QFont f = m_designFont;
    if (m_designFont.pointSizeF() > 0)
        f.setPointSizeF(m_designFont.pointSizeF() * factor);
    else if (m_designFont.pixelSize() > 0)
        f.setPixelSize(scaled(m_designFont.pixelSize(), factor));
    QApplication::setFont(f);

    // A window's size in design units is taken before its minimum grows with
    // the new factor, and kept while the user does not resize it, so that going
    // back to the design factor gives back exactly the size it had.
    struct Sized
    {
        QPointer<QWidget> window;
        QSize design;
    };
    QList<Sized> windows;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w->isMaximized() || w->isFullScreen() || w->windowType() == Qt::Popup)
            continue;
        if (w->minimumSize() == w->maximumSize())
            continue;
        QSize design = w->property(kDesignWindowSize).toSize();
        if (!design.isValid() || w->size() != w->property(kSetWindowSize).toSize())
            design = scaled(w->size(), 1.0 / previous);
        windows.append({w, design});
    }

    const auto all = QApplication::allWidgets();
    for (QWidget* w : all)
        scaleWidget(w);
    for (const Sized& s : windows) {
        if (!s.window)
            continue;
        QSize target = scaled(s.design, factor);
        // Never larger than the screen it is on (nor stored so at closing).
        if (const QScreen* screen = s.window->screen()) {
            const QRect area = screen->availableGeometry();
            const QSize frame = s.window->frameGeometry().size() - s.window->size();
            target = target.boundedTo(area.size() - frame);
        }
        s.window->resize(target.expandedTo(s.window->minimumSize()));
        s.window->setProperty(kDesignWindowSize, s.design);
        s.window->setProperty(kSetWindowSize, s.window->size());
    }
    // Sizes hinted by the style changed for every widget.
    for (QWidget* w : all) {
        if (w->layout())
            w->layout()->invalidate();
        w->updateGeometry();
        w->update();
    }
}

void TDisplayScaler::setDiscoloredGlyphs(bool on)
{
    m_discolored = on;
    if (on) {
        for (QWidget* w : QApplication::allWidgets())
            discolorWidget(w);
    }
}

QIcon TDisplayScaler::discolored(const QIcon& icon)
{
    if (icon.isNull())
        return icon;
    QIcon grey;
    QList<QSize> sizes = icon.availableSizes();
    if (sizes.isEmpty())
        sizes = {QSize(16, 16), QSize(32, 32), QSize(48, 48)};
    for (const QSize& s : sizes) {
        QImage img = icon.pixmap(s).toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < img.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x) {
                const int g = qGray(line[x]);
                line[x] = qRgba(g, g, g, qAlpha(line[x]));
            }
        }
        grey.addPixmap(QPixmap::fromImage(img));
    }
    return grey;
}

void TDisplayScaler::discolorWidget(QWidget* w)
{
    auto* b = qobject_cast<QAbstractButton*>(w);
    if (!b || b->icon().isNull() || b->property(kColourIcon).isValid())
        return;
    b->setProperty(kColourIcon, QVariant::fromValue(b->icon()));
    b->setIcon(discolored(b->icon()));
}

void TDisplayScaler::scaleWidget(QWidget* w)
{
    const double f = m_factor;
    const bool first = !w->property(kDesignMin).isValid();
    if (first) {
        // A widget first seen while scaled got its sizes from its code in
        // design units; a font it merely copied from the program font is the
        // program font's design size.
        w->setProperty(kDesignMin, w->minimumSize());
        w->setProperty(kDesignMax, w->maximumSize());
        if (w->testAttribute(Qt::WA_SetFont) && w->font().pointSizeF() > 0) {
            double pt = w->font().pointSizeF();
            if (m_fontKnown && qFuzzyCompare(pt, QApplication::font().pointSizeF()))
                pt = m_designFont.pointSizeF();
            w->setProperty(kDesignFont, pt);
        } else if (w->testAttribute(Qt::WA_SetFont) && w->font().pixelSize() > 0) {
            // A font given in pixels ("Press enter to search") scales too.
            w->setProperty(kDesignFontPixels, w->font().pixelSize());
        }
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            const QSize s = b->iconSize();
            const int metric = b->style()->pixelMetric(QStyle::PM_ButtonIconSize, nullptr, b);
            if (s != QSize(metric, metric))
                w->setProperty(kDesignIcon, s);
        } else if (auto* v = qobject_cast<QAbstractItemView*>(w)) {
            if (v->iconSize().isValid())
                w->setProperty(kDesignIcon, v->iconSize());
        }
        // Rows of a grid whose height the code set (the style's own default
        // follows the scaled style by itself).
        if (auto* h = qobject_cast<QHeaderView*>(w)) {
            const QStyle::PixelMetric metric = h->orientation() == Qt::Vertical
                                                   ? QStyle::PM_HeaderDefaultSectionSizeVertical
                                                   : QStyle::PM_HeaderDefaultSectionSizeHorizontal;
            if (h->defaultSectionSize() != h->style()->pixelMetric(metric, nullptr, h))
                w->setProperty(kDesignSection, QSize(h->defaultSectionSize(), h->minimumSectionSize()));
        }
        // Placed by hand in a parent without a layout.
        if (!w->isWindow() && w->parentWidget() && !w->parentWidget()->layout() && !w->isHidden() &&
            !w->parentWidget()->property(kPlacesChildrenProperty).toBool())
            w->setProperty(kDesignGeometry, w->geometry());
    }

    const QSize dmin = w->property(kDesignMin).toSize();
    const QSize dmax = w->property(kDesignMax).toSize();
    QSize minimum = scaled(dmin, f);
    // A window's grown minimum never asks for more than its screen holds
    // (its design minimum stays whatever the screen).
    if (w->isWindow() && w->screen())
        minimum = minimum.boundedTo(w->screen()->availableGeometry().size()).expandedTo(dmin);
    w->setMinimumSize(minimum);
    w->setMaximumSize(scaled(dmax, f));
    const QVariant pt = w->property(kDesignFont);
    if (pt.isValid()) {
        QFont font = w->font();
        font.setPointSizeF(pt.toDouble() * f);
        w->setFont(font);
    }
    const QVariant px = w->property(kDesignFontPixels);
    if (px.isValid()) {
        QFont font = w->font();
        font.setPixelSize(scaled(px.toInt(), f));
        w->setFont(font);
    }
    const QVariant icon = w->property(kDesignIcon);
    if (icon.isValid()) {
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            b->setIconSize(scaled(icon.toSize(), f));
        else if (auto* v = qobject_cast<QAbstractItemView*>(w))
            v->setIconSize(scaled(icon.toSize(), f));
    }
    const QVariant section = w->property(kDesignSection);
    if (section.isValid()) {
        auto* h = static_cast<QHeaderView*>(w);
        const QSize design = section.toSize();
        h->setMinimumSectionSize(scaled(design.height(), f));
        h->setDefaultSectionSize(scaled(design.width(), f));
    }
    const QVariant geo = w->property(kDesignGeometry);
    if (geo.isValid()) {
        const QRect r = geo.toRect();
        w->setGeometry(QRect(QPoint(scaled(r.x(), f), scaled(r.y(), f)), scaled(r.size(), f)));
    }
}

bool TDisplayScaler::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Polish && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        if (!qFuzzyCompare(m_factor, 1.0))
            scaleWidget(w);
        if (m_discolored)
            discolorWidget(w);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace quorvel
