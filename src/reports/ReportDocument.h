#pragma once

#include "ReportLayout.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace quorvel {

class DbResult;

// The fields the detail band prints, in the report query's order.
const QStringList& reportFields();

// One row of the report query: a value per field of reportFields(), null
// where the server sent NULL.
struct ReportRow
{
    std::vector<QString> values;
};

std::vector<ReportRow> reportRows(const DbResult& result);

// The part of a row that lies on one page: its top (mm from the top of the
// printable area), its height, and the memo lines it shows.
struct RowFragment
{
    int row = 0;
    double top = 0;
    double height = 0;
    bool first = true;                          // field texts print with the row's first part only
    std::vector<std::pair<int, int>> memoLines; // per memo: [from, to)
};

struct ReportPage
{
    bool blank = false;
    std::vector<RowFragment> rows;
    bool summary = false;
    double summaryTop = 0;
};

// A laid-out report: every page's bands are placed once, here; drawing a
// page (ReportRenderer) reads this and may happen in any order, any number
// of times, on any device.
class ReportDocument final
{
public:
    struct PreparedRow
    {
        std::vector<QString> texts;     // per detail field element: the text printed
        std::vector<QStringList> memos; // per memo slot: wrapped lines
    };

    ReportDocument(std::vector<ReportRow> rows, QString quarterLine, const QLocale& locale = QLocale(),
                   const ReportTemplate& layout = Dep20Layout());

    const ReportTemplate& layout() const { return m_layout; }
    const QString& quarterLine() const { return m_quarterLine; }
    int pageCount() const { return int(m_pages.size()); }
    const ReportPage& page(int index) const { return m_pages.at(size_t(index)); }
    const std::vector<ReportPage>& pages() const { return m_pages; }
    int rowCount() const { return int(m_rows.size()); }
    const PreparedRow& row(int index) const { return m_rows.at(size_t(index)); }

    // Detail elements that print a field, and which of them are memos.
    const std::vector<int>& fieldElements() const { return m_fieldElements; }
    const std::vector<int>& memoElements() const { return m_memoElements; }
    // Height of a memo of `lines` lines, and of a row part showing these lines.
    double memoHeight(int memoSlot, int lines) const;
    double rowHeight(const std::vector<int>& linesPerMemo) const;
    double memoLineSpacing() const { return m_lineSpacing; }

private:
    void prepare(std::vector<ReportRow> rows, const QLocale& locale);
    void paginate();

    const ReportTemplate& m_layout;
    QString m_quarterLine;
    std::vector<int> m_fieldElements;
    std::vector<int> m_fieldColumn; // per field element: index into reportFields()
    std::vector<int> m_memoElements;
    std::vector<PreparedRow> m_rows;
    std::vector<ReportPage> m_pages;
    double m_lineSpacing = 0;
    double m_belowMemos = 0; // from the lowest memo's bottom to the band's bottom
};

} // namespace quorvel
