#pragma once

#include <QHash>
#include <QPixmap>
#include <QWidget>

class QMenu;
class QToolButton;

namespace quorvel {

class TSkinManager;

// The skin chooser over the tab strip: the label "Skin name :" and a button
// with the skin in use that opens previews of every skin, four to a row.
class TSkinSelector final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TSkinSelector)
public:
    explicit TSkinSelector(TSkinManager* manager, QWidget* parent = nullptr);

    QToolButton* button() const { return m_button; }
    QMenu* previewMenu() const { return m_menu; }
    // Shows the name of the skin in use.
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillPreviews();
    QPixmap preview(const QString& name);

    TSkinManager* m_manager;
    QToolButton* m_button;
    QMenu* m_menu;
    QHash<QString, QPixmap> m_previews;
    QList<QToolButton*> m_tiles;
};

} // namespace quorvel
