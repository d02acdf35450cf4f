/*
 * Builds and keeps the two skin sub-menus. Embedded skins appear as plain checkable menu items,
 * and external skins as actions shown through a TSkinColumns grid inside the external menu. Each
 * item is a checkable action in a QActionGroup; its trigger passes the skin's name, recovered from
 * the caption, to the skin manager. markCurrent later reticks and rebolds both lists by name. The
 * embedded sub-menu's own entry is restyled bold and larger at construction and on every
 * scaleChanged.
 */
#include "SkinMenus.h"

#include "ErrorGuard.h"
#include "ScalingRules.h"
#include "SkinColumns.h"
#include "SkinManager.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCollator>
#include <QMenu>
#include <QWidgetAction>
#include <algorithm>

namespace quorvel {

namespace {
// Only the weight is set, so the item keeps the menu's size at any scale.
void setBold(QAction* a, bool bold)
{
    if (a->font().bold() == bold)
        return;
    QFont f;
    if (bold)
        f.setBold(true);
    a->setFont(f);
}
} // namespace

TSkinMenus::TSkinMenus(TSkinManager* manager, QMenu* embedded, QMenu* external, QObject* parent)
    : QObject(parent), m_manager(manager), m_embedded(embedded), m_external(external)
{
    updateEmbeddedEntryFont();
    connect(m_manager, &TSkinManager::scaleChanged, this, &TSkinMenus::updateEmbeddedEntryFont);
    m_embedded->setAccessibleName(QStringLiteral("Embedded skins"));
    m_external->setAccessibleName(QStringLiteral("External skins"));
}

void TSkinMenus::updateEmbeddedEntryFont()
{
    // The "Embedded skins" entry stands out: bold, two points larger (at the
    // scale in force).
    QFont f = QApplication::font(m_embedded);
    f.setBold(true);
    // The size grows by two points times the scale factor: a 9 pt font at factor 1.5 becomes 12 pt
    // bold.
    f.setPointSizeF(f.pointSizeF() + 2 * m_manager->scaleFactor());
    m_embedded->menuAction()->setFont(f);
}

TSkinColumns* TSkinMenus::columns() const
{
    return m_columns;
}

void TSkinMenus::PopupMenu1Popup()
{
    // The lists are built once, and later openings reuse them until GenerateSkinsList is called
    // again.
    if (m_embedded->isEmpty() && m_external->isEmpty())
        GenerateSkinsList();
}

QAction* TSkinMenus::addItem(const QString& name, QActionGroup* group)
{
    auto* a = new QAction(ScalingRules::nameToCaption(name), group);
    a->setCheckable(true);
    a->setChecked(name == m_manager->SkinName());
    connect(a, &QAction::triggered, this, [this, a] { SkinMenuClick(a); });
    return a;
}

void TSkinMenus::GenerateSkinsList()
{
    m_embedded->clear();
    // The menu is cleared first so the old actions leave it before they are deleted.
    qDeleteAll(m_embeddedActions);
    m_embeddedActions.clear();
    auto* embeddedGroup = new QActionGroup(m_embedded);
    for (const QString& name : TSkinManager::embeddedSkinNames()) {
        QAction* a = addItem(name, embeddedGroup);
        m_embedded->addAction(a);
        m_embeddedActions << a;
    }

    m_external->clear();
    qDeleteAll(m_externalActions);
    m_externalActions.clear();
    QStringList names;
    m_manager->GetExternalSkinNames(names);
    if (names.isEmpty())
        return;
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    auto* externalGroup = new QActionGroup(m_external);
    for (const QString& name : names) {
        QAction* a = addItem(name, externalGroup);
        // Embedded items show only their tick, while external ones are also bold on the skin in
        // use.
        setBold(a, a->isChecked());
        m_externalActions << a;
    }
    // A widget lays the items out in columns of twenty; the actions stay the
    // items' state.
    auto* holder = new QWidgetAction(m_external);
    m_columns = new TSkinColumns(m_externalActions, m_external);
    connect(m_columns, &TSkinColumns::chosen, this, [this] {
        QMenu* top = m_external;
        // Walks up the parents to the outermost menu, so the whole menu chain closes and not just
        // this sub-menu.
        for (QWidget* w = m_external; w; w = w->parentWidget()) {
            if (auto* m = qobject_cast<QMenu*>(w))
                top = m;
        }
        m_external->hide();
        top->hide();
    });
    holder->setDefaultWidget(m_columns);
    m_external->addAction(holder);
}

void TSkinMenus::SkinMenuClick(QAction* item)
{
    guarded(m_external->parentWidget(),
            [&] { m_manager->setSkinName(ScalingRules::captionToName(item->text())); });
}

void TSkinMenus::markCurrent(const QString& name)
{
    for (const auto* list : {&m_embeddedActions, &m_externalActions}) {
        for (QAction* a : *list) {
            const bool current = ScalingRules::captionToName(a->text()) == name;
            a->setChecked(current);
            setBold(a, current);
        }
    }
}

} // namespace quorvel
