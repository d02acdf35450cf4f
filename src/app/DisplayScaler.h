#pragma once

#include <QFont>
#include <QObject>
#include <QPointer>

class QWidget;
class QIcon;

namespace quorvel {

class TScaledStyle;

// Custom display scaling while the program runs: the program font, the
// style's sizes, and every widget's fixed sizes, fonts, icon sizes and
// hand-set places follow one factor. Each widget keeps its design values
// (those its code gave it at 96 pixels per inch) and is scaled from them,
// so going back and forth never drifts. Also draws button images without
// colour when asked to.
class TDisplayScaler final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TDisplayScaler)
public:
    explicit TDisplayScaler(QObject* parent = nullptr);
    ~TDisplayScaler() override;

    double factor() const { return m_factor; }
    // Rescales every window now; new windows follow when they are first shown.
    void setFactor(double factor);

    bool discoloredGlyphs() const { return m_discolored; }
    void setDiscoloredGlyphs(bool on);

    // A copy of the icon in shades of grey.
    static QIcon discolored(const QIcon& icon);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ensureStyle();
    void scaleWidget(QWidget* w);
    void discolorWidget(QWidget* w);

    double m_factor = 1.0;
    bool m_discolored = false;
    bool m_fontKnown = false;
    QFont m_designFont;
    QPointer<TScaledStyle> m_style;
};

} // namespace quorvel
