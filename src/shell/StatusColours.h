#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

namespace quorvel {

// The colours of a program's quarterly status, shared by the program list's
// rows and the dashboard's counts so that a status looks the same in both.
struct StatusColours
{
    QColor background;
    QColor text; // invalid: the view's own text colour
};

// The statuses that have colours, in the order they are counted and shown.
inline const QStringList& colouredStatuses()
{
    static const QStringList statuses = {QStringLiteral("Completed"), QStringLiteral("Partial"),
                                         QStringLiteral("Initial"), QStringLiteral("No implementation")};
    return statuses;
}

// Exact comparison: "completed" in other letter cases has no colour. Both
// colours invalid for any other status ("Reverted", none).
inline StatusColours statusColours(const QString& status)
{
    if (status == QLatin1String("Completed"))
        return {QColor(0, 128, 0), QColor(255, 255, 255)};
    if (status == QLatin1String("Partial"))
        return {QColor(255, 255, 0), QColor()};
    if (status == QLatin1String("Initial"))
        return {QColor(255, 0, 0), QColor(255, 255, 255)};
    if (status == QLatin1String("No implementation"))
        return {QColor(160, 160, 164), QColor(0, 0, 0)};
    return {};
}

} // namespace quorvel
