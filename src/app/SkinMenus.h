#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QAction;
class QActionGroup;
class QMenu;

namespace quorvel {

class TSkinManager;
class TSkinColumns;

// The "Embedded skins" and "External skins" sub-menus of the main menu:
// one radio item per skin, ticked on the skin in use.
class TSkinMenus final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TSkinMenus)
public:
    TSkinMenus(TSkinManager* manager, QMenu* embedded, QMenu* external, QObject* parent = nullptr);

    // Fills both sub-menus unless they are filled already.
    void PopupMenu1Popup();
    void GenerateSkinsList();
    // Ticks and bolds the items of `name`, clears all others.
    void markCurrent(const QString& name);

    QList<QAction*> embeddedActions() const { return m_embeddedActions; }
    QList<QAction*> externalActions() const { return m_externalActions; }
    TSkinColumns* columns() const;
    // Font of the "Embedded skins" entry, again after every rescale.
    void updateEmbeddedEntryFont();

private:
    void SkinMenuClick(QAction* item);
    QAction* addItem(const QString& name, QActionGroup* group);

    TSkinManager* m_manager;
    QMenu* m_embedded;
    QMenu* m_external;
    QList<QAction*> m_embeddedActions;
    QList<QAction*> m_externalActions;
    QPointer<TSkinColumns> m_columns;
};

} // namespace quorvel
