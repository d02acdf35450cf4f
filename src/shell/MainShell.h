#pragma once

#include <QString>

class QWidget;

namespace quorvel {

// What the account windows may change in the main window. The accounts
// library cannot see the main window itself; the main window implements this
// and registers itself for the run.
class MainShell
{
public:
    // The pages of the tab strip that depend on the user's control level.
    enum class Tab { Library, Encode, Report };

    virtual ~MainShell() = default;

    virtual void setTabShown(Tab tab, bool shown) = 0;
    virtual void setTabStripVisible(bool visible) = 0;
    virtual void setTabStripEnabled(bool enabled) = 0;
    virtual void refreshTabStrip() = 0;
    // Status panel 2.
    virtual void setGreeting(const QString& text) = 0;
    // Ends the run without storing window placement or skin.
    virtual void endProgram() = 0;
    // The window the dialogs are centred on.
    virtual QWidget* shellWindow() = 0;
    // The program list, narrowed to the office of that name where the
    // user's level offers the office choice (the dashboard's click-through).
    virtual void openProgramList(const QString& officeName) = 0;

protected:
    MainShell() = default;
    MainShell(const MainShell&) = default;
    MainShell& operator=(const MainShell&) = default;
};

// The main window of the run, or null (before it exists, in tests without one).
MainShell* mainShell();
void setMainShell(MainShell* shell);

// Moves a window to the middle of the main window (where there is one).
void centreOnMainWindow(QWidget* window);

} // namespace quorvel
