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

QList<TConflict_forms::Field> TConflict_forms::differing(const QList<Field>& fields)
{
    QList<Field> out;
    for (const Field& f : fields)
        if (f.theirs != f.mine)
            out << f;
    return out;
}

TConflict_forms::Choice TConflict_forms::ask(QWidget* parent, const ChangeHistory::LastChange& last,
                                             const QList<Field>& fields, bool deleted,
                                             const QString& mineCaption)
{
    const QString text = message(last, deleted);
    const QList<Field> shown = differing(fields);
    if (!g_queued.isEmpty()) {
        g_asked << Asked{text, shown, deleted};
        return g_queued.takeFirst();
    }
    TConflict_forms dialog(text, shown, deleted, mineCaption, parent);
    dialog.exec();
    return dialog.m_choice;
}

TConflict_forms::TConflict_forms(const QString& text, const QList<Field>& fields, bool deleted,
                                 const QString& mineCaption, QWidget* parent)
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
    if (!fields.isEmpty()) {
        auto* table = new QTableWidget(static_cast<int>(fields.size()), 3, this);
        table->setObjectName(QStringLiteral("conflictFields"));
        table->setAccessibleName(QStringLiteral("Their values and yours"));
        table->setHorizontalHeaderLabels(
            {QStringLiteral("Field"), QStringLiteral("Theirs"), QStringLiteral("Yours")});
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table->verticalHeader()->hide();
        table->horizontalHeader()->setStretchLastSection(true);
        for (int r = 0; r < fields.size(); ++r) {
            table->setItem(r, 0, new QTableWidgetItem(fields[r].caption));
            table->setItem(r, 1, new QTableWidgetItem(fields[r].theirs));
            table->setItem(r, 2, new QTableWidgetItem(fields[r].mine));
        }
        table->resizeColumnsToContents();
        layout->addWidget(table, 1);
    }

    auto* reload = new QPushButton(QStringLiteral("Reload"), this);
    reload->setObjectName(QStringLiteral("reloadButton"));
    reload->setAccessibleDescription(QStringLiteral("Discard your changes and show theirs"));
    auto* saveMine = new QPushButton(mineCaption, this);
    saveMine->setObjectName(QStringLiteral("saveMineButton"));
    saveMine->setVisible(!deleted);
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
    resize(560, fields.isEmpty() ? 140 : 320);
}

bool TConflict_forms::saveSettled(QWidget* editor, const std::function<SaveOutcome(bool overwrite)>& save,
                                  const std::function<ChangeHistory::LastChange()>& last,
                                  const std::function<QList<Field>()>& compare,
                                  const std::function<void()>& reload)
{
    bool overwrite = false;
    for (;;) {
        const SaveOutcome outcome = save(overwrite);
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
        overwrite = true; // "Save mine anyway"
    }
}

} // namespace quorvel
