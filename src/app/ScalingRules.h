#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <array>

namespace quorvel {

// The decisions of skins and display scaling, kept free of widgets so they
// can be checked on their own.
struct ScalingRules final
{
    // Snap values of the track bar, in the order they are tried.
    static constexpr std::array<int, 4> ArrowArray{96, 120, 144, 192};
    static constexpr int MinPPI = 72;
    static constexpr int MaxPPI = 288;
    static constexpr int PageStep = 24;
    static constexpr int DesignPPI = 96;
    // A new column of the external skins menu after this many items.
    static constexpr int ItemsPerColumn = 20;

    // Position of the thumb after a drag step: the first snap value 1 or 2
    // away from it, else the position itself.
    static int snap(int position);

    // Centre of the mark of `value` under a channel.
    static int markCentre(int channelLeft, int channelWidth, int value);

    static QString autoCaption(int ppi) { return QStringLiteral("Auto PPI: ") + QString::number(ppi); }
    static QString customCaption(int ppi) { return QStringLiteral("Custom PPI: ") + QString::number(ppi); }
    static QString customButtonCaption(int ppi)
    {
        return QStringLiteral("Custom PixelsPerInch value: ") + QString::number(ppi);
    }

    // True when the first argument after the program name is exactly
    // "/acpreview" (case matters).
    static bool previewSwitch(const QStringList& arguments);

    // Sizes of the columns of a menu of `count` items.
    static QList<int> columnSizes(int count);

    // A menu caption as a skin name: shortcut marks removed, a doubled
    // ampersand read as the one the name holds.
    static QString captionToName(const QString& caption);
    // A skin name as a menu caption that shows it unchanged.
    static QString nameToCaption(QString name)
    {
        return name.replace(QLatin1Char('&'), QStringLiteral("&&"));
    }

    // Every px and pt length of a style sheet multiplied by `factor`.
    static QString scaleStyleSheet(const QString& sheet, double factor);
};

} // namespace quorvel
