#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace quorvel {

// The decisions of the report frame, apart from its widgets.
class Report20Rules final
{
public:
    static const QStringList& quarters();
    // The quarter line for a quarter text ("1 Quarter" ...) and a year text;
    // empty when the quarter text is none of the four (exact comparison).
    static QString quarterCaption(const QString& quarter, const QString& year);
    // The zoom box: its digits, none meaning 100; the viewer keeps 25 ... 250.
    static int zoomFromText(const QString& text);
    static int clampZoom(int percent);

    // Years stamped on some program row, newest first.
    static QStringList years();
    // Implementing offices by name.
    static QStringList implementingOffices();
    // The office whose name matches (ILIKE, the first row wins), if any.
    static std::optional<QString> officeIdFor(const QString& officeName);

    // Parameters of the report query, kept in the data module for the run.
    static void setYearParam(const QString& year);
    static void setQuarterParam(const QString& quarter);
    static void setOfficeParam(const QString& officeid);
    static void openReportQuery();
};

} // namespace quorvel
