#include "Conflict_form.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quorvel {

namespace {
QList<TConflict_forms::Choice> g_queued;
QList<TConflict_forms::Asked> g_asked;
} // namespace

void TConflict_forms::queueChoices(const QList<Choice>& choices)
{
    g_queued = choices;
    g_asked.clear();
}

QList<TConflict_forms::Asked> TConflict_forms::takeAsked()
{
    QList<Asked> asked;
    asked.swap(g_asked);
    return asked;
}

QString TConflict_forms::Field::changedBy() const
{
    if (mineChanged && theirsChanged)
        return conflict() ? QStringLiteral("Both: conflict") : QStringLiteral("Both, same value");
    if (mineChanged)
        return QStringLiteral("You");
    return theirsChanged ? QStringLiteral("Other user") : QString();
}

QList<TConflict_forms::Field>
TConflict_forms::fields(const QString& table, const FieldChanges& changes,
                        const std::function<QString(const QString&, const QString&)>& shown)
{
    const auto show = [&](const QString& column, const QString& value) {
        return shown ? shown(column, value) : ChangeHistory::formatValue(table, column, value);
    };
    QList<Field> out;
    for (const FieldChange& c : changes.fields())
        out << Field{ChangeHistory::caption(table, c.column),
                     show(c.column, c.theirs),
                     show(c.column, c.mine),
                     show(c.column, c.base),
                     c.mineChanged(),
                     c.theirsChanged()};
    return out;
}

QString TConflict_forms::message(const ChangeHistory::LastChange& last, bool deleted)
{
    const QString who = last.user.isEmpty() ? QStringLiteral("another user") : last.user;
    const QString when = last.when.isEmpty() ? QString() : QStringLiteral(" on ") + last.when;
    return deleted ? QStringLiteral(
                         "This record was deleted by %1%2 while you were editing it. Nothing was saved.")
                         .arg(who, when)
                   : QStringLiteral("This record was changed by %1%2 while you were editing it. Nothing was "
                                    "saved yet.")
                         .arg(who, when);
}

QList<TConflict_forms::Field> TConflict_forms::changed(const QList<Field>& fields)
{
    QList<Field> out;
    for (const Field& f : fields)
        if (f.mineChanged || f.theirsChanged)
            out << f;
    return out;
}

TConflict_forms::Choice TConflict_forms::ask(QWidget* parent, const ChangeHistory::LastChange& last,
                                             const QList<Field>& fields, bool deleted)
{
    return askAbout(parent, last, fields, deleted ? Kind::RowDeleted : Kind::Save);
}

TConflict_forms::Choice TConflict_forms::askDelete(QWidget* parent, const ChangeHistory::LastChange& last,
                                                   const QList<Field>& fields)
{
    return askAbout(parent, last, fields, Kind::Delete);
}

TConflict_forms::Choice TConflict_forms::askAbout(QWidget* parent, const ChangeHistory::LastChange& last,
                                                  const QList<Field>& fields, Kind kind)
{
    const bool deleted = kind == Kind::RowDeleted;
    const QString text = message(last, deleted);
    const QList<Field> shown = deleted ? QList<Field>() : changed(fields);
    if (!g_queued.isEmpty()) {
        g_asked << Asked{text, shown, deleted};
        return g_queued.takeFirst();
    }
    TConflict_forms dialog(text, shown, kind, parent);
    dialog.exec();
    return dialog.m_choice;
}

TConflict_forms::TConflict_forms(const QString& text, const QList<Field>& fields, Kind kind, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TConflict_forms"));
    setWindowTitle(QString());
    setAccessibleName(QStringLiteral("Edit conflict"));
    auto* label = new QLabel(text, this);
    label->setWordWrap(true);
    label->setObjectName(QStringLiteral("conflictText"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    if (kind == Kind::Save) {
        auto* hint = new QLabel(QStringLiteral("\u201cSave mine anyway\u201d writes only the fields you "
                                               "changed; the other user's changes to the rest stay."),
                                this);
        hint->setWordWrap(true);
        hint->setObjectName(QStringLiteral("conflictHint"));
        layout->addWidget(hint);
    }
    if (!fields.isEmpty()) {
        // A delete has no values of this user's: the row goes as it is now.
        const bool withMine = kind != Kind::Delete;
        QStringList headers{QStringLiteral("Field"), QStringLiteral("Before"), QStringLiteral("Theirs")};
        if (withMine)
            headers << QStringLiteral("Yours") << QStringLiteral("Changed by");
        auto* table =
            new QTableWidget(static_cast<int>(fields.size()), static_cast<int>(headers.size()), this);
        table->setObjectName(QStringLiteral("conflictFields"));
        table->setAccessibleName(kind == Kind::Delete ? QStringLiteral("What the other user changed")
                                                      : QStringLiteral("Their values and yours"));
        table->setHorizontalHeaderLabels(headers);
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table->verticalHeader()->hide();
        table->horizontalHeader()->setStretchLastSection(true);
        for (int r = 0; r < fields.size(); ++r) {
            const Field& f = fields[r];
            QStringList cells{f.caption, f.base, f.theirs};
            if (withMine)
                cells << f.mine << f.changedBy();
            for (int c = 0; c < cells.size(); ++c) {
                auto* item = new QTableWidgetItem(cells[c]);
                // The real conflicts stand out: both changed, to different values.
                if (f.conflict()) {
                    QFont bold = item->font();
                    bold.setBold(true);
                    item->setFont(bold);
                }
                table->setItem(r, c, item);
            }
        }
        table->resizeColumnsToContents();
        layout->addWidget(table, 1);
    }

    auto* reload = new QPushButton(QStringLiteral("Reload"), this);
    reload->setObjectName(QStringLiteral("reloadButton"));
    reload->setAccessibleDescription(QStringLiteral("Discard your changes and show theirs"));
    auto* saveMine = new QPushButton(
        kind == Kind::Delete ? QStringLiteral("Delete anyway") : QStringLiteral("Save mine anyway"), this);
    saveMine->setObjectName(QStringLiteral("saveMineButton"));
    saveMine->setVisible(kind != Kind::RowDeleted);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(reload);
    buttons->addWidget(saveMine);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(reload, &QPushButton::clicked, this, [this] {
        m_choice = Choice::Reload;
        accept();
    });
    connect(saveMine, &QPushButton::clicked, this, [this] {
        m_choice = Choice::SaveMine;
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, [this] {
        m_choice = Choice::Cancel;
        reject();
    });
    resize(640, fields.isEmpty() ? 140 : 320);
}

bool TConflict_forms::saveSettled(QWidget* editor, const std::function<SaveOutcome(bool overTheirs)>& save,
                                  const std::function<ChangeHistory::LastChange()>& last,
                                  const std::function<QList<Field>()>& compare,
                                  const std::function<void()>& reload)
{
    bool overTheirs = false;
    for (;;) {
        const SaveOutcome outcome = save(overTheirs);
        if (outcome == SaveOutcome::Saved)
            return true;
        // Another client was first: nothing is written until the user chooses.
        const bool deleted = outcome == SaveOutcome::Deleted;
        const Choice choice = ask(editor, last(), deleted ? QList<Field>() : compare(), deleted);
        if (choice == Choice::Cancel)
            return false;
        if (choice == Choice::Reload) {
            if (deleted)
                return true; // nothing left to edit: the editor goes, the list shows the row gone
            reload();
            return false;
        }
        overTheirs = true; // "Save mine anyway"
    }
}

} // namespace quorvel
