#include "History_form.h"

#include "DataConn.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quorvel {

namespace {

QString actionText(const HistoryLine& l)
{
    if (l.action == QLatin1String("added"))
        return QStringLiteral("added");
    if (l.action == QLatin1String("deleted"))
        return QStringLiteral("deleted");
    if (l.action == QLatin1String("closed") || l.action == QLatin1String("reopened"))
        return l.action;
    return QStringLiteral("changed");
}

} // namespace

QStringList THistory_forms::columnTitles(View view)
{
    QStringList titles = {QStringLiteral("Date and time"), QStringLiteral("User")};
    if (view == View::Office)
        titles << QStringLiteral("Action");
    else
        titles << QStringLiteral("Quarter") << QStringLiteral("Action");
    if (view == View::DeletedPrograms)
        titles << QStringLiteral("Program");
    titles << QStringLiteral("Field") << QStringLiteral("Old → New");
    return titles;
}

THistory_forms::THistory_forms(View view, qint64 subject, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("THistory_forms"));
    const QString title =
        view == View::DeletedPrograms ? QStringLiteral("Deleted programs") : QStringLiteral("History");
    setWindowTitle(title);
    setAccessibleName(title);

    auto* heading = new QLabel(title, this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);

    m_lines = new QTableWidget(this);
    m_lines->setObjectName(QStringLiteral("historyGrid"));
    m_lines->setAccessibleName(title);
    m_lines->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lines->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_lines->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lines->setAlternatingRowColors(true);
    m_lines->verticalHeader()->hide();
    m_lines->horizontalHeader()->setStretchLastSection(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Close"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(m_lines, 1);
    layout->addWidget(buttons);
    resize(900, 480);

    std::vector<HistoryLine> lines;
    switch (view) {
    case View::Chain:
        lines = ChangeHistory::forChain(*DataCon, subject);
        break;
    case View::Office:
        lines = ChangeHistory::forOffice(*DataCon, subject);
        break;
    case View::DeletedPrograms:
        lines = ChangeHistory::deletedPrograms(*DataCon);
        break;
    }
    fill(view, lines);
}

void THistory_forms::open(View view, qint64 subject, QWidget* parent)
{
    auto* form = new THistory_forms(view, subject, parent);
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->exec();
}

void THistory_forms::fill(View view, const std::vector<HistoryLine>& lines)
{
    const QStringList titles = columnTitles(view);
    m_lines->setColumnCount(titles.size());
    m_lines->setHorizontalHeaderLabels(titles);
    m_lines->setRowCount(static_cast<int>(lines.size()));
    int row = 0;
    for (const HistoryLine& l : lines) {
        QStringList cells = {l.when, l.user};
        if (view != View::Office)
            cells << l.quarterRow;
        cells << actionText(l);
        if (view == View::DeletedPrograms)
            cells << l.title;
        cells << (l.field.isEmpty() ? QString() : l.field) << l.changeText();
        for (int c = 0; c < cells.size(); ++c)
            m_lines->setItem(row, c, new QTableWidgetItem(cells[c]));
        ++row;
    }
    m_lines->resizeColumnsToContents();
}

int THistory_forms::lineCount() const
{
    return m_lines->rowCount();
}

QString THistory_forms::cellText(int line, int column) const
{
    const QTableWidgetItem* item = m_lines->item(line, column);
    return item ? item->text() : QString();
}

} // namespace quorvel
