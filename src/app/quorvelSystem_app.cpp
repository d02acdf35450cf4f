#include "quorvelSystem_app.h"

#include "AccessibleTabs.h"
#include "Accounts_frame.h"
#include "AdjustColumnWidths.h"
#include "ButtonGuard.h"
#include "ClockTask.h"
#include "Dashboard_frame.h"
#include "DataConn.h"
#include "ErrorGuard.h"
#include "Errors.h"
#include "Home_frame.h"
#include "IniFiles.h"
#include "InstallLayout.h"
#include "MemoryTrim.h"
#include "Office_frame.h"
#include "PopupScaling.h"
#include "Report20_frame.h"
#include "ScalingRules.h"
#include "Session.h"
#include "SkinManager.h"
#include "SkinMenus.h"
#include "SkinSelector.h"
#include "Transaction_frame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvel {

const QString TMainForm::kCaption = QStringLiteral("Orlena City Project Monitoring and Evaluation System");

namespace {
bool g_terminating = false;

QPixmap logoPicture()
{
    // Drawn at twice its size: it stays sharp when the display is scaled up.
    QPixmap pm(90 * 2, 90 * 2);
    pm.setDevicePixelRatio(2);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(30, 70, 110), 3));
    p.setBrush(QColor(235, 240, 248));
    p.drawEllipse(QRectF(3, 3, 84, 84));
    p.setPen(QPen(QColor(30, 70, 110), 1.5));
    p.drawEllipse(QRectF(12, 12, 66, 66));
    QFont f(QStringLiteral("Liberation Sans"), 14, QFont::Bold);
    p.setFont(f);
    p.drawText(QRectF(0, 0, 90, 90), Qt::AlignCenter, QStringLiteral("20%"));
    return pm;
}

QToolButton* largeButton(const QString& caption, QStyle::StandardPixmap icon, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setText(caption);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setIconSize(QSize(32, 32));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setCursor(Qt::PointingHandCursor);
    b->setAutoRaise(true);
    b->setMinimumSize(110, 64);
    b->setAccessibleName(caption);
    return b;
}
} // namespace

TMainForm::TMainForm(QWidget* parent, const QString& iniName) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(kCaption);
    installAccessibleTabs();
    setMinimumSize(889, 542);
    resize(873, 506);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setCentralWidget(central);

    buildTabStrip();
    layout->addWidget(m_tabs);
    connectFrameButton(m_officeButton, &TOffice_frames::staticMetaObject);
    connectFrameButton(m_transactionButton, &TTransaction_frames::staticMetaObject);
    connectFrameButton(m_reportButton, &TReport20_frames::staticMetaObject);
    connectFrameButton(m_dashboardButton, &TDashboard_frames::staticMetaObject);
    connectFrameButton(m_accountsButton, &TAccounts_frames::staticMetaObject);
    m_content = new QWidget(central);
    m_content->setObjectName(QStringLiteral("ContentArea"));
    auto* contentLayout = new QVBoxLayout(m_content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    auto* contentHolder = new QWidget(central);
    auto* holderLayout = new QVBoxLayout(contentHolder);
    holderLayout->setContentsMargins(0, 8, 0, 8);
    holderLayout->addWidget(m_content);
    layout->addWidget(contentHolder, 1);

    m_cornerBox = new QWidget(central);
    m_cornerBox->setObjectName(QStringLiteral("CornerBox"));
    auto* cornerLayout = new QHBoxLayout(m_cornerBox);
    cornerLayout->setContentsMargins(0, 2, 6, 0);
    m_cornerBox->raise();

    buildStatusBar();

    // The logo sits at the right end of the status bar: floating over the
    // window's corner it covered grid cells and the report's pages.
    m_logo = new QLabel(this);
    m_logo->setObjectName(QStringLiteral("Logo"));
    m_logo->setPixmap(logoPicture());
    m_logo->setScaledContents(true); // grows with the window under custom scaling
    m_logo->setFixedSize(22, 22);
    m_logo->setAttribute(Qt::WA_TransparentForMouseEvents);
    statusBar()->addPermanentWidget(m_logo);
    auto* fade = new QGraphicsOpacityEffect(m_logo);
    fade->setOpacity(150.0 / 255.0);
    m_logo->setGraphicsEffect(fade);

    // 2. The clock, first tick at once.
    m_timedTask = new ClockTask(this);
    connect(m_timedTask, &ClockTask::newData, this, &TMainForm::MSGNewData);
    m_timedTask->start();

    // 3. Settings file: beside the executable in a build tree, the user's own once installed.
    session().IniName =
        iniName.isEmpty() ? InstallLayout::settingsFile(InstallLayout::currentSources()) : iniName;

    // 4. Default skin folder and start skin.
    m_skin.SkinDirectory = InstallLayout::skinDirectory(QCoreApplication::applicationDirPath());
    m_skin.SkinName = TSkinManager::kStartSkin;
    m_skinManager = new TSkinManager(this);
    m_skinManager->setObjectName(QStringLiteral("sSkinManager1"));

    // 5. "/acpreview" draws button images without colour.
    if (ScalingRules::previewSwitch(QCoreApplication::arguments()))
        m_skinManager->setDiscoloredGlyphs(true);

    // 6. Placement and skin.
    readSettings();
    m_skinManager->setSkinDirectory(m_skin.SkinDirectory);
    m_skinManager->setActive(m_skin.SkinActive);
    buildSkinControls();
    m_skinManager->setSkinName(m_skin.SkinName);

    setMainShell(this);
}

void TMainForm::buildSkinControls()
{
    m_skinMenus = new TSkinMenus(m_skinManager, m_menu->findChild<QMenu*>(QStringLiteral("EmbeddedSkins")),
                                 m_menu->findChild<QMenu*>(QStringLiteral("ExternalSkins")), this);
    connect(m_menu, &QMenu::aboutToShow, this,
            [this] { guarded(this, [&] { m_skinMenus->PopupMenu1Popup(); }); });
    connect(m_skinManager, &TSkinManager::BeforeChange, this, &TMainForm::onBeforeSkinChange);
    connect(m_skinManager, &TSkinManager::AfterChange, this, &TMainForm::onAfterSkinChange);

    // Skins give the corner its own ground so it reads with or without the tab strip.
    m_cornerBox->setAttribute(Qt::WA_StyledBackground);
    m_skinSelector = new TSkinSelector(m_skinManager, m_cornerBox);
    m_cornerBox->layout()->addWidget(m_skinSelector);
    m_dpiButton = new QToolButton(m_cornerBox);
    m_dpiButton->setObjectName(QStringLiteral("sSpeedButton1"));
    m_dpiButton->setText(QStringLiteral("Change DPI"));
    // No fixed accessible name: it reads what the button shows ("Custom PPI: 144").
    m_dpiButton->setArrowType(Qt::DownArrow);
    m_dpiButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_dpiButton->setFocusPolicy(Qt::StrongFocus);
    m_cornerBox->layout()->addWidget(m_dpiButton);
    connect(m_dpiButton, &QToolButton::clicked, this, [this] { guarded(this, [&] { onDpiClicked(); }); });
    connect(m_skinManager, &TSkinManager::scaleChanged, this, [this] {
        m_cornerBox->adjustSize();
        m_cornerBox->move(centralWidget()->width() - m_cornerBox->width(), 0);
    });
}

void TMainForm::onDpiClicked()
{
    if (!m_popupScalings)
        m_popupScalings = new TPopupScalings(m_skinManager, m_dpiButton, this);
    m_popupScalings->showAt(m_dpiButton->mapToGlobal(m_dpiButton->rect().bottomLeft()));
}

void TMainForm::onBeforeSkinChange()
{
    if (m_currentFrame)
        m_currentFrame->BeforeSkinChange();
}

void TMainForm::onAfterSkinChange()
{
    if (m_currentFrame)
        m_currentFrame->AfterSkinChange();
    // The marks follow the skin in use whether or not a frame is shown.
    m_skinMenus->markCurrent(m_skinManager->SkinName());
    m_skinSelector->refresh();
    m_skin.SkinName = m_skinManager->SkinName();
    m_cornerBox->adjustSize();
    m_cornerBox->move(centralWidget()->width() - m_cornerBox->width(), 0);
    trimMemory();
}

TMainForm::~TMainForm()
{
    if (mainShell() == this)
        setMainShell(nullptr);
    if (m_timedTask)
        m_timedTask->stop();
    // Skin and scale are undone while every window is still whole.
    delete m_skinManager;
    m_skinManager = nullptr;
}

void TMainForm::buildTabStrip()
{
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("sPageControl1"));
    m_tabs->setFixedHeight(107);
    m_tabs->setDocumentMode(true);
    m_tabs->addTab(new QWidget(m_tabs), QStringLiteral("Menu    "));

    const auto page = [this](const QString& caption, QToolButton*& button, const QString& buttonCaption,
                             QStyle::StandardPixmap icon) {
        auto* w = new QWidget(m_tabs);
        auto* l = new QHBoxLayout(w);
        l->setContentsMargins(8, 4, 8, 4);
        button = largeButton(buttonCaption, icon, w);
        l->addWidget(button);
        l->addStretch(1);
        m_tabs->addTab(w, caption);
    };
    page(QStringLiteral("Library"), m_officeButton, QStringLiteral("Office"), QStyle::SP_DirHomeIcon);
    page(QStringLiteral("Encode"), m_transactionButton, QStringLiteral("Transaction"),
         QStyle::SP_FileDialogDetailedView);
    page(QStringLiteral("Report"), m_reportButton, QStringLiteral("20% Development"),
         QStyle::SP_FileDialogContentsView);
    m_officeButton->setObjectName(QStringLiteral("OfficeButton"));
    m_transactionButton->setObjectName(QStringLiteral("TransactionButton"));
    m_reportButton->setObjectName(QStringLiteral("ReportButton"));
    // The dashboard sits beside the report, for the levels that see the Report tab.
    m_dashboardButton = largeButton(QStringLiteral("Dashboard"), QStyle::SP_FileDialogInfoView,
                                    m_reportButton->parentWidget());
    m_dashboardButton->setObjectName(QStringLiteral("DashboardButton"));
    static_cast<QHBoxLayout*>(m_reportButton->parentWidget()->layout())->insertWidget(1, m_dashboardButton);
    // The accounts list sits beside the office register, for level 1.
    m_accountsButton =
        largeButton(QStringLiteral("Accounts"), QStyle::SP_DialogApplyButton, m_officeButton->parentWidget());
    m_accountsButton->setObjectName(QStringLiteral("AccountsButton"));
    static_cast<QHBoxLayout*>(m_officeButton->parentWidget()->layout())->insertWidget(1, m_accountsButton);
    m_tabs->setCurrentIndex(1);
    m_tabs->setVisible(false);
    m_tabs->setEnabled(false);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("MainMenu"));
    QMenu* embedded = m_menu->addMenu(QStringLiteral("Embedded skins"));
    embedded->setObjectName(QStringLiteral("EmbeddedSkins"));
    QMenu* external = m_menu->addMenu(QStringLiteral("External skins"));
    external->setObjectName(QStringLiteral("ExternalSkins"));
    QMenu* settings = m_menu->addMenu(QStringLiteral("Settings"));
    QAction* change = settings->addAction(QStringLiteral("Change Password"));
    change->setObjectName(QStringLiteral("ChangePassword"));
    connect(change, &QAction::triggered, this, &TMainForm::changePasswordRequested);
    m_menu->addSeparator();
    QAction* exitAction = m_menu->addAction(QStringLiteral("Exit"));
    exitAction->setObjectName(QStringLiteral("Exit"));
    connect(exitAction, &QAction::triggered, this, [] { TMainForm::terminateApplication(); });

    // The menu tab opens the menu; it never becomes the page shown.
    connect(m_tabs->tabBar(), &QTabBar::tabBarClicked, this, [this](int index) {
        if (index != 0)
            return;
        const QRect r = m_tabs->tabBar()->tabRect(0);
        m_menu->popup(m_tabs->tabBar()->mapToGlobal(r.bottomLeft()));
    });
    connect(m_tabs, &QTabWidget::currentChanged, this, &TMainForm::tabChanged);
}

void TMainForm::tabChanged(int index)
{
    if (m_switchingTab)
        return;
    if (index == 0) {
        m_switchingTab = true;
        m_tabs->setCurrentIndex(m_lastTab);
        m_switchingTab = false;
        // Reached by the keyboard (a click has opened it already): the menu
        // is the only way to "Exit", "Change Password" and the skin lists.
        if (!m_menu->isVisible()) {
            const QRect r = m_tabs->tabBar()->tabRect(0);
            m_menu->popup(m_tabs->tabBar()->mapToGlobal(r.bottomLeft()));
        }
        return;
    }
    m_lastTab = index;
    // Another tab always shows the home frame first.
    guarded(this, [&] { CreateNewFrame(&THome_frames::staticMetaObject, m_tabs); });
}

void TMainForm::buildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("sStatusBar1"));
    const int widths[4] = {220, 250, 150, 150};
    for (int i = 0; i < 4; ++i) {
        m_panels[i] = new QLabel(bar);
        m_panels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i + 1));
        m_panels[i]->setFixedWidth(widths[i]);
        bar->addWidget(m_panels[i]);
    }
    // Read by their text (the time, the greeting); what they are is the description.
    m_panels[0]->setAccessibleDescription(QStringLiteral("Clock"));
    m_panels[1]->setAccessibleDescription(QStringLiteral("Signed-in user"));
    m_panels[3]->setText(QStringLiteral("Orlena City · CPDO"));
    m_panels[3]->setAccessibleName(m_panels[3]->text());
}

QLabel* TMainForm::statusPanel(int number) const
{
    return (number >= 1 && number <= 4) ? m_panels[number - 1] : nullptr;
}

void TMainForm::setTabStripShown(bool shown)
{
    m_tabs->setVisible(shown);
    m_tabs->setEnabled(shown);
    m_cornerBox->raise();
}

void TMainForm::setTabShown(Tab tab, bool shown)
{
    const int page = tab == Tab::Library ? 1 : tab == Tab::Encode ? 2 : 3;
    // Not the user's choice: no home frame, no menu.
    m_switchingTab = true;
    m_tabs->setTabVisible(page, shown);
    // The page shown is always one of the visible pages (never the menu
    // tab's empty one), so the signed-in user sees its button at once.
    const int current = m_tabs->currentIndex();
    if (current <= 0 || !m_tabs->isTabVisible(current)) {
        for (int i = 1; i <= 3; ++i) {
            if (m_tabs->isTabVisible(i)) {
                m_tabs->setCurrentIndex(i);
                m_lastTab = i;
                break;
            }
        }
    }
    m_switchingTab = false;
}

void TMainForm::setTabStripVisible(bool visible)
{
    m_tabs->setVisible(visible);
    m_cornerBox->raise();
}

void TMainForm::setTabStripEnabled(bool enabled)
{
    m_tabs->setEnabled(enabled);
}

void TMainForm::refreshTabStrip()
{
    m_tabs->update();
}

void TMainForm::setGreeting(const QString& text)
{
    m_panels[1]->setText(text);
}

void TMainForm::connectFrameButton(QToolButton* button, const QMetaObject* frameClass)
{
    connect(button, &QToolButton::clicked, this, [this, button, frameClass] {
        ButtonGuard busy(button);
        guarded(this, [&] { CreateNewFrame(frameClass, button); });
    });
}

void TMainForm::CreateNewFrame(const QMetaObject* frameClass, QObject* sender)
{
    m_oldFrame = m_currentFrame;
    m_currentFrame = nullptr;
    // A frame of the same class goes at once, without BeforeDestruct.
    if (m_oldFrame && m_oldFrame->metaObject()->inherits(frameClass)) {
        delete m_oldFrame.data();
        m_oldFrame = nullptr;
    }
    QObject* made = frameClass->newInstance(Q_ARG(QWidget*, nullptr));
    auto* frame = qobject_cast<TCustomInfoFrame*>(made);
    if (!frame) {
        delete made;
        throw QuorvelError(
            QStringLiteral("Cannot create frame %1").arg(QLatin1String(frameClass->className())));
    }
    frame->setParent(m_content);
    m_currentFrame = frame;
    UpdateFrame(sender);
}

void TMainForm::UpdateFrame(QObject* sender)
{
    if (!m_currentFrame)
        return;
    TCustomInfoFrame* frame = m_currentFrame;
    const bool fromTabStrip = sender && qobject_cast<QToolButton*>(sender) &&
                              (sender == m_officeButton || sender == m_transactionButton ||
                               sender == m_reportButton || sender == m_dashboardButton);
    if (fromTabStrip)
        frame->hide();
    m_content->layout()->addWidget(frame);
    UpdateFrameControls();
    if (m_oldFrame)
        m_oldFrame->hide();
    frame->show();
    if (m_oldFrame) {
        TCustomInfoFrame* old = m_oldFrame;
        m_oldFrame = nullptr;
        old->BeforeDestruct();
        delete old;
    }
}

void TMainForm::openProgramList(const QString& officeName)
{
    // The name may belong to the frame the new one replaces (and deletes).
    const QString office = officeName;
    // As if the user pressed "Transaction" on the "Encode" tab and chose the office.
    if (!m_tabs->isTabVisible(2))
        return;
    m_switchingTab = true;
    m_tabs->setCurrentIndex(2);
    m_lastTab = 2;
    m_switchingTab = false;
    CreateNewFrame(&TTransaction_frames::staticMetaObject, m_transactionButton);
    if (auto* list = qobject_cast<TTransaction_frames*>(m_currentFrame.data()))
        list->chooseOffice(office);
}

void TMainForm::UpdateFrameControls()
{
    if (m_currentFrame)
        m_currentFrame->AfterCreation();
}

void TMainForm::MSGNewData(const QString& date)
{
    trimMemory();
    m_panels[0]->setText(date);
}

namespace {
std::function<void()>& terminateHook()
{
    static std::function<void()> hook;
    return hook;
}
} // namespace

void TMainForm::terminateApplication()
{
    g_terminating = true;
    if (terminateHook())
        terminateHook()();
    else
        QCoreApplication::exit(0);
}

void TMainForm::setTerminateHookForTests(std::function<void()> hook)
{
    g_terminating = false;
    terminateHook() = std::move(hook);
}

bool TMainForm::terminating()
{
    return g_terminating;
}

bool TMainForm::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate)
        firstActivation();
    return QMainWindow::event(e);
}

void TMainForm::firstActivation()
{
    // Only the first activation counts: coming back from a modal dialog or
    // from the chooser popup must keep the frame the user is working in.
    if (m_activatedOnce)
        return;
    m_activatedOnce = true;
    if (DataCon)
        session().orig_trans = DataCon->Transactions->sql();
    guarded(this, [&] { CreateNewFrame(&THome_frames::staticMetaObject, this); });
    emit activatedFirstTime();
}

void TMainForm::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    if (!m_shownOnce) {
        m_shownOnce = true;
        trimMemory();
        // Without a window manager the window may never be activated.
        QTimer::singleShot(0, this, &TMainForm::firstActivation);
    }
}

void TMainForm::bringForward()
{
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

void TMainForm::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    m_cornerBox->adjustSize();
    m_cornerBox->move(centralWidget()->width() - m_cornerBox->width(), 0);
    m_cornerBox->raise();
}

void TMainForm::closeEvent(QCloseEvent* e)
{
    if (g_terminating) { // "Exit" and the sign-in's "X" store nothing
        e->accept();
        return;
    }
    guarded(this, [&] { CreateNewFrame(&TCustomInfoFrame::staticMetaObject, this); });
    QCoreApplication::quit();
    m_timedTask->stop();
    guarded(this, [&] { writeSettings(); });
    e->accept();
}

void TMainForm::readSettings()
{
    const QString ini = session().IniName;
    const QString c = QStringLiteral("Control");
    const int top = ReadIniInteger(c, QStringLiteral("Top"), -1, ini);
    const int left = ReadIniInteger(c, QStringLiteral("Left"), -1, ini);
    const int width = ReadIniInteger(c, QStringLiteral("Width"), -1, ini);
    const int height = ReadIniInteger(c, QStringLiteral("Height"), -1, ini);
    if (top != -1 && left != -1) {
        move(left, top);
        resize(qMax(width, minimumWidth()), qMax(height, minimumHeight()));
    }
    const QString dir = ReadIniString(c, QStringLiteral("SkinDirectory"), ini);
    if (!dir.isEmpty())
        m_skin.SkinDirectory = dir;
    const QString name = ReadIniString(c, QStringLiteral("SkinName"), ini);
    if (!name.isEmpty())
        m_skin.SkinName = name;
    m_skin.SkinActive = ReadIniInteger(c, QStringLiteral("SkinActive"), 1, ini) == 1;
    for (const QString& list : {QStringLiteral("Transactions"), QStringLiteral("Office_list")})
        restoreColumnWidths(list, ReadIniString(c, QStringLiteral("Columns_") + list, ini));
}

void TMainForm::writeSettings()
{
    m_skin.SkinDirectory = m_skinManager->SkinDirectory();
    m_skin.SkinName = m_skinManager->SkinName();
    m_skin.SkinActive = m_skinManager->Active();
    const QString ini = session().IniName;
    const QString c = QStringLiteral("Control");
    QString firstError;
    const auto write = [&](const QString& key, const QString& value) {
        try {
            WriteIniStr(c, key, value, ini);
        } catch (const QuorvelError& e) {
            if (firstError.isEmpty())
                firstError = e.text();
        }
    };
    if (!isMaximized()) {
        // Position of the frame, size of the client area: read back the same way at start.
        write(QStringLiteral("Top"), QString::number(pos().y()));
        write(QStringLiteral("Left"), QString::number(pos().x()));
        write(QStringLiteral("Width"), QString::number(width()));
        write(QStringLiteral("Height"), QString::number(height()));
    }
    write(QStringLiteral("SkinDirectory"), m_skin.SkinDirectory);
    write(QStringLiteral("SkinName"), m_skin.SkinName);
    write(QStringLiteral("SkinActive"), m_skin.SkinActive ? QStringLiteral("1") : QStringLiteral("0"));
    // Column widths the user set in the lists, with the placement.
    for (const QString& list : listsWithRememberedWidths())
        write(QStringLiteral("Columns_") + list, rememberedColumnWidths(list));
    if (!firstError.isEmpty())
        throw IniWriteError(firstError);
}

} // namespace quorvel
