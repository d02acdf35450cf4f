/*
 * Shows the current skin's name on a tool button whose menu, rebuilt on every opening, holds a
 * grid of preview tiles, four per row. The embedded skins come first, then the external ones
 * sorted case-insensitively. Each preview is a hidden sample dialog drawn with that skin's sheet,
 * grabbed once and cached by name. Clicking a tile, or pressing Enter or Space on it, closes the
 * menu and sets the skin through the manager. Arrow keys move between tiles through the event
 * filter, and the tile of the skin in use takes focus when the menu opens.
 */
#include "SkinSelector.h"

#include "ErrorGuard.h"
#include "SkinManager.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <algorithm>

namespace quorvel {

namespace {
constexpr int kColumns = 4;
const QSize kPreviewSize(150, 96);
} // namespace

TSkinSelector::TSkinSelector(TSkinManager* manager, QWidget* parent)
    : QWidget(parent), m_manager(manager), m_button(new QToolButton(this)), m_menu(new QMenu(this))
{
    setObjectName(QStringLiteral("sSkinSelector1"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* label = new QLabel(QStringLiteral("Skin name :"), this);
    label->setObjectName(QStringLiteral("SkinNameLabel"));
    label->setBuddy(m_button);
    layout->addWidget(label);
    m_button->setObjectName(QStringLiteral("SkinChooser"));
    m_button->setAccessibleName(QStringLiteral("Skin name"));
    m_button->setPopupMode(QToolButton::InstantPopup);
    m_button->setMenu(m_menu);
    m_button->setMinimumWidth(170);
    m_button->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(m_button);
    m_menu->setObjectName(QStringLiteral("SkinPreviews"));
    // Rebuilding on each opening picks up skins added to the folder since the last opening; the
    // work runs inside guarded.
    connect(m_menu, &QMenu::aboutToShow, this, [this] { guarded(this, [&] { fillPreviews(); }); });
    refresh();
}

void TSkinSelector::refresh()
{
    m_button->setText(m_manager->SkinName());
}

QPixmap TSkinSelector::preview(const QString& name)
{
    // Previews stay cached for the selector's lifetime, so a sheet edited on disk keeps its first
    // preview.
    const auto known = m_previews.constFind(name);
    if (known != m_previews.constEnd())
        return *known;
    // A small window drawn with the skin, never shown.
    QDialog sample;
    sample.setAttribute(Qt::WA_DontShowOnScreen);
    auto* v = new QVBoxLayout(&sample);
    v->setContentsMargins(6, 4, 6, 6);
    v->setSpacing(4);
    auto* tabs = new QTabBar(&sample);
    tabs->addTab(QStringLiteral("Library"));
    tabs->addTab(QStringLiteral("Report"));
    tabs->setDrawBase(false);
    v->addWidget(tabs);
    auto* row = new QHBoxLayout;
    auto* edit = new QLineEdit(QStringLiteral("Program"), &sample);
    row->addWidget(edit);
    row->addWidget(new QPushButton(QStringLiteral("Save"), &sample));
    v->addLayout(row);
    auto* grid = new QTableWidget(3, 2, &sample);
    grid->setHorizontalHeaderLabels({QStringLiteral("Office"), QStringLiteral("Status")});
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setItem(0, 0, new QTableWidgetItem(QStringLiteral("Engineering")));
    grid->setItem(0, 1, new QTableWidgetItem(QStringLiteral("Ongoing")));
    v->addWidget(grid);
    // Only the sample gets the sheet, and a name with no sheet yields the unstyled look.
    sample.setStyleSheet(m_manager->styleSheetOf(name));
    sample.resize(300, 192);
    // Kept at twice the tile size so it stays sharp when scaled up.
    const QPixmap shot = sample.grab();
    m_previews.insert(name, shot);
    return shot;
}

void TSkinSelector::fillPreviews()
{
    m_menu->clear();
    m_tiles.clear();
    QStringList names = TSkinManager::embeddedSkinNames();
    QStringList external;
    m_manager->GetExternalSkinNames(external);
    std::sort(external.begin(), external.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    names += external;

    auto* panel = new QWidget(m_menu);
    panel->setObjectName(QStringLiteral("SkinPreviewPanel"));
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setSpacing(6);
    for (int i = 0; i < names.size(); ++i) {
        const QString name = names.at(i);
        auto* b = new QToolButton(panel);
        b->setObjectName(QStringLiteral("SkinPreview"));
        // The '&' is doubled so it shows as itself in a name instead of marking a shortcut letter.
        b->setText(QString(name).replace(QLatin1Char('&'), QStringLiteral("&&")));
        b->setAccessibleName(name);
        b->setToolTip(name);
        b->setIcon(QIcon(preview(name)));
        b->setIconSize(kPreviewSize);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setCheckable(true);
        b->setChecked(name == m_manager->SkinName());
        b->setFocusPolicy(Qt::StrongFocus);
        connect(b, &QToolButton::clicked, this, [this, name] {
            m_menu->hide();
            // The menu is hidden before the skin change restyles the application, and name is
            // captured by value so it outlives the loop.
            guarded(this, [&] { m_manager->setSkinName(name); });
        });
        b->installEventFilter(this);
        // Tiles are placed row by row: tile 6 sits at row 1, column 2.
        grid->addWidget(b, i / kColumns, i % kColumns);
        m_tiles << b;
        // The first tile is the focus proxy until the checked tile, when there is one, takes over.
        if (b->isChecked() || !panel->focusProxy())
            panel->setFocusProxy(b);
    }
    auto* holder = new QWidgetAction(m_menu);
    holder->setDefaultWidget(panel);
    m_menu->addAction(holder);
    // The menu does not pass the keyboard on by itself: the opened panel
    // takes it, on the skin in use.
    panel->setFocusPolicy(Qt::StrongFocus);
    // With the panel as context, the call is dropped if the panel is deleted first; the visibility
    // check skips it when the menu has already closed.
    QTimer::singleShot(0, panel, [panel] {
        if (panel->isVisible() && panel->focusProxy())
            panel->focusProxy()->setFocus(Qt::PopupFocusReason);
    });
}

// Arrow keys walk the tiles, Enter or Space chooses one.
bool TSkinSelector::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int i = m_tiles.indexOf(static_cast<QToolButton*>(watched));
    if (i < 0)
        return false;
    // The tile list is walked linearly, so Left from the first tile of a row goes to the last tile
    // of the row above, and Up from tile 5 goes to tile 1. A move past either end is dropped, but
    // the key is still consumed.
    int to = i;
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Left:
        to = i - 1;
        break;
    case Qt::Key_Right:
        to = i + 1;
        break;
    case Qt::Key_Up:
        to = i - kColumns;
        break;
    case Qt::Key_Down:
        to = i + kColumns;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        m_tiles.at(i)->click();
        return true;
    default:
        return false;
    }
    if (to >= 0 && to < m_tiles.size())
        m_tiles.at(to)->setFocus(Qt::TabFocusReason);
    return true;
}

} // namespace quorvel
