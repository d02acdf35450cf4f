#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace quorvel {

// One field of a row an editor changes: as the editor loaded it, as it is
// stored now, and as the editor holds it, each in the one text its save
// writes (an amount "12345.5", a date "2025-03-01") so equal values compare
// equal.
struct FieldChange
{
    QString column;
    QString base;
    QString theirs;
    QString mine;

    bool mineChanged() const { return mine != base; }
    bool theirsChanged() const { return theirs != base; }
    // Both changed it, and not to the same value.
    bool conflict() const { return mineChanged() && theirsChanged() && mine != theirs; }
    // What "Save mine anyway" writes: mine where this user changed the
    // field, the other user's value everywhere else.
    const QString& kept() const { return mineChanged() ? mine : theirs; }
};

// The fields of one editor's row, in the editor's order.
class FieldChanges final
{
public:
    void add(const QString& column, const QString& base, const QString& theirs, const QString& mine)
    {
        m_fields.append({column, base, theirs, mine});
    }
    // Another user's changes to a row this user only read (a delete asked
    // about it): column and value as read then, and as stored now.
    static FieldChanges since(const QList<QPair<QString, QString>>& base,
                              const QList<QPair<QString, QString>>& now)
    {
        FieldChanges c;
        for (const auto& [column, value] : base) {
            QString current;
            for (const auto& n : now)
                if (n.first == column)
                    current = n.second;
            c.add(column, value, current, value);
        }
        return c;
    }
    const QList<FieldChange>& fields() const { return m_fields; }
    // The kept value of `column`; empty for a column not added.
    QString kept(const QString& column) const
    {
        for (const FieldChange& f : m_fields)
            if (f.column == column)
                return f.kept();
        return {};
    }

private:
    QList<FieldChange> m_fields;
};

} // namespace quorvel
