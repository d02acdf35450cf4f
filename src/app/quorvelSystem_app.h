#pragma once

#include "CustomInfoFrames.h"
#include "MainShell.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>

class QLabel;
class QMenu;
class QTabWidget;
class QToolButton;

namespace quorvel {

class ClockTask;
class TPopupScalings;
class TSkinManager;
class TSkinMenus;
class TSkinSelector;

// Skin choice as stored in the settings file.
struct SkinSettings
{
    QString SkinDirectory;
    QString SkinName;
    bool SkinActive = true;
};

// The main window: a tab strip whose buttons swap a content frame, a status
// bar with the clock and the greeting, and the main menu.
class TMainForm final : public QMainWindow, public MainShell
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TMainForm)
public:
    static const QString kCaption;

    // `iniName` overrides the settings file the install layout names (command line, tests).
    explicit TMainForm(QWidget* parent = nullptr, const QString& iniName = {});
    ~TMainForm() override;

    // Replaces the content frame by a new instance of `frameClass`, a
    // TCustomInfoFrame subclass with a Q_INVOKABLE (QWidget*) constructor.
    void CreateNewFrame(const QMetaObject* frameClass, QObject* sender);
    void UpdateFrame(QObject* sender);
    void UpdateFrameControls();
    TCustomInfoFrame* CurrentFrame() const { return m_currentFrame; }

    // The tab strip and its pages: 0 "Menu    ", 1 "Library", 2 "Encode", 3 "Report".
    QTabWidget* tabStrip() const { return m_tabs; }
    void setTabStripShown(bool shown);
    QToolButton* officeButton() const { return m_officeButton; }
    QToolButton* transactionButton() const { return m_transactionButton; }
    QToolButton* reportButton() const { return m_reportButton; }
    // Panels 1 to 4 of the status bar.
    QLabel* statusPanel(int number) const;
    QMenu* mainMenu() const { return m_menu; }
    // Top-right corner over the tab strip, for the skin selector and "Change DPI".
    QWidget* cornerBox() const { return m_cornerBox; }
    QWidget* contentArea() const { return m_content; }
    ClockTask* timedTask() const { return m_timedTask; }

    SkinSettings& skinSettings() { return m_skin; }

    // Skins and display scaling: the skin manager, the two skin sub-menus,
    // the skin chooser and the "Change DPI" button with its popup (made on
    // first use).
    TSkinManager* skinManager() const { return m_skinManager; }
    TSkinMenus* skinMenus() const { return m_skinMenus; }
    TSkinSelector* skinSelector() const { return m_skinSelector; }
    QToolButton* changeDpiButton() const { return m_dpiButton; }
    TPopupScalings* popupScalings() const { return m_popupScalings; }
    void onDpiClicked();

    // A tab-strip button opens a fresh frame of this class: the button is
    // disabled while the frame is made.
    void connectFrameButton(QToolButton* button, const QMetaObject* frameClass);

    // Clock message: trims memory, then shows the text in panel 1.
    void MSGNewData(const QString& date);

    // Ends the run without storing placement or skin ("Exit", the sign-in's "X").
    // A second start's request: shown, restored from the task bar to the
    // state it had (maximised stays maximised), raised and active.
    void bringForward();

    static void terminateApplication();
    static bool terminating();
    // Tests see the request to end instead of the event loop ending.
    static void setTerminateHookForTests(std::function<void()> hook);

    // MainShell: what the sign-in changes here.
    void setTabShown(Tab tab, bool shown) override;
    void setTabStripVisible(bool visible) override;
    void setTabStripEnabled(bool enabled) override;
    void refreshTabStrip() override;
    void setGreeting(const QString& text) override;
    void endProgram() override { terminateApplication(); }
    QWidget* shellWindow() override { return this; }
    void openProgramList(const QString& officeName) override;

signals:
    void changePasswordRequested();
    void activatedFirstTime();

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void firstActivation();
    void buildTabStrip();
    void buildStatusBar();
    void readSettings();
    void writeSettings();
    void tabChanged(int index);
    void buildSkinControls();
    void onBeforeSkinChange();
    void onAfterSkinChange();

    QTabWidget* m_tabs = nullptr;
    QToolButton* m_officeButton = nullptr;
    QToolButton* m_transactionButton = nullptr;
    QToolButton* m_reportButton = nullptr;
    QToolButton* m_dashboardButton = nullptr;
    QToolButton* m_accountsButton = nullptr;
    QWidget* m_content = nullptr;
    QWidget* m_cornerBox = nullptr;
    QLabel* m_logo = nullptr;
    QLabel* m_panels[4] = {};
    QMenu* m_menu = nullptr;
    ClockTask* m_timedTask = nullptr;
    QPointer<TCustomInfoFrame> m_currentFrame;
    QPointer<TCustomInfoFrame> m_oldFrame;
    SkinSettings m_skin;
    TSkinManager* m_skinManager = nullptr;
    TSkinMenus* m_skinMenus = nullptr;
    TSkinSelector* m_skinSelector = nullptr;
    QToolButton* m_dpiButton = nullptr;
    TPopupScalings* m_popupScalings = nullptr;
    int m_lastTab = 1;
    bool m_switchingTab = false;
    bool m_activatedOnce = false;
    bool m_shownOnce = false;
};

} // namespace quorvel
