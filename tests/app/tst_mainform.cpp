// The main window shell: frame switching, tabs, placement and skin
// settings, column fitting, clock, error display and the start-up failures.
#include "AdjustColumnWidths.h"
#include "ChartClicks.h"
#include "ClockTask.h"
#include "Dashboard_frame.h"
#include "DbFixture.h"
#include "ErrorGuard.h"
#include "Errors.h"
#include "Home_frame.h"
#include "IniFiles.h"
#include "MessageBoxes.h"
#include "ModalHelper.h"
#include "QuorvelApplication.h"
#include "Session.h"
#include "SkinManager.h"
#include "StartUp.h"
#include "TransactionListModel.h"
#include "Transaction_frame.h"
#include "quorvelSystem_app.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace quorvel;

Q_DECLARE_METATYPE(QVector<quorvel::ColumnFit>)

namespace {
struct Counters
{
    int afterCreation = 0;
    int beforeDestruct = 0;
    int destroyed = 0;
};
Counters g_counts;
} // namespace

class FrameA : public TCustomInfoFrame
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit FrameA(QWidget* parent = nullptr) : TCustomInfoFrame(parent) {}
    ~FrameA() override { ++g_counts.destroyed; }
    void AfterCreation() override { ++g_counts.afterCreation; }
    void BeforeDestruct() override { ++g_counts.beforeDestruct; }
};

class FrameB final : public FrameA
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit FrameB(QWidget* parent = nullptr) : FrameA(parent) {}
};

class TestMainForm final : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString iniPath() const { return m_dir.filePath(QStringLiteral("System_Control.ini")); }
    void writeIni(const QByteArray& content)
    {
        QFile f(iniPath());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }

private slots:
    void init()
    {
        QFile::remove(iniPath());
        g_counts = {};
        Msg::clearTestHook();
        TMainForm::setTerminateHookForTests([] {});
    }

    void windowShape()
    {
        TMainForm form(nullptr, iniPath());
        QCOMPARE(form.windowTitle(), QStringLiteral("Orlena City Project Monitoring and Evaluation System"));
        QCOMPARE(form.minimumSize(), QSize(889, 542));
        QVERIFY(!form.tabStrip()->isVisibleTo(&form));
        QVERIFY(!form.tabStrip()->isEnabled());
        QCOMPARE(form.tabStrip()->count(), 4);
        QCOMPARE(form.tabStrip()->tabText(0), QStringLiteral("Menu    "));
        QCOMPARE(form.tabStrip()->tabText(1), QStringLiteral("Library"));
        QCOMPARE(form.tabStrip()->tabText(2), QStringLiteral("Encode"));
        QCOMPARE(form.tabStrip()->tabText(3), QStringLiteral("Report"));
        QCOMPARE(form.officeButton()->text(), QStringLiteral("Office"));
        QCOMPARE(form.transactionButton()->text(), QStringLiteral("Transaction"));
        QCOMPARE(form.reportButton()->text(), QStringLiteral("20% Development"));
        QCOMPARE(form.statusPanel(1)->width(), 220);
        QCOMPARE(form.statusPanel(2)->width(), 250);
        QStringList menu;
        for (QAction* a : form.mainMenu()->actions())
            menu << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(menu, (QStringList{"Embedded skins", "External skins", "Settings", "-", "Exit"}));
        QCOMPARE(session().IniName, iniPath());
    }

    void firstActivationShowsHome()
    {
        TMainForm form(nullptr, iniPath());
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTRY_VERIFY(qobject_cast<THome_frames*>(form.CurrentFrame()));
        // A modal dialog closing keeps the frame the user works in.
        form.CreateNewFrame(&FrameA::staticMetaObject, nullptr);
        QPointer<TCustomInfoFrame> kept = form.CurrentFrame();
        test::onNextModal<QWidget>({}); // closes the dialog as soon as it is up
        QDialog dialog(&form);
        dialog.exec();
        QApplication::processEvents();
        QCOMPARE(form.CurrentFrame(), kept.data());
    }

    void frameLifecycle()
    {
        TMainForm form(nullptr, iniPath());
        form.CreateNewFrame(&FrameA::staticMetaObject, nullptr);
        QPointer<TCustomInfoFrame> a = form.CurrentFrame();
        QVERIFY(qobject_cast<FrameA*>(a));
        QCOMPARE(a->parentWidget(), form.contentArea());
        QCOMPARE(g_counts.afterCreation, 1);

        // Another class: the old frame is told before it goes.
        form.CreateNewFrame(&THome_frames::staticMetaObject, nullptr);
        QVERIFY(a.isNull());
        QCOMPARE(g_counts.beforeDestruct, 1);

        // The same class again: a fresh frame, the old one destroyed at once
        // without BeforeDestruct; a derived class counts as the same.
        form.CreateNewFrame(&FrameB::staticMetaObject, nullptr);
        QPointer<TCustomInfoFrame> b = form.CurrentFrame();
        form.CreateNewFrame(&FrameA::staticMetaObject, nullptr);
        QVERIFY(b.isNull());
        QCOMPARE(g_counts.beforeDestruct, 1);
        QCOMPARE(g_counts.afterCreation, 3);

        // Closing passes the base class: every frame matches.
        form.CreateNewFrame(&TCustomInfoFrame::staticMetaObject, nullptr);
        QCOMPARE(g_counts.beforeDestruct, 1);
        QCOMPARE(g_counts.destroyed, 3);
        QCOMPARE(form.contentArea()->findChildren<TCustomInfoFrame*>().size(), 1);
    }

    void tabsShowHomeAndMenuTabNeverSticks()
    {
        TMainForm form(nullptr, iniPath());
        form.setTabStripShown(true);
        QObject::disconnect(form.officeButton(), nullptr, &form, nullptr);
        form.connectFrameButton(form.officeButton(), &FrameA::staticMetaObject);
        form.tabStrip()->setCurrentIndex(1);
        QTest::mouseClick(form.officeButton(), Qt::LeftButton);
        QVERIFY(qobject_cast<FrameA*>(form.CurrentFrame()));
        QVERIFY(form.officeButton()->isEnabled());

        form.tabStrip()->setCurrentIndex(2);
        QVERIFY(qobject_cast<THome_frames*>(form.CurrentFrame()));
        QCOMPARE(g_counts.beforeDestruct, 1);

        form.tabStrip()->setCurrentIndex(0); // the menu tab opens the menu only
        QCOMPARE(form.tabStrip()->currentIndex(), 2);
        form.mainMenu()->hide();
    }

    void signInTabsShowAVisiblePage_data()
    {
        QTest::addColumn<bool>("library");
        QTest::addColumn<bool>("encode");
        QTest::addColumn<bool>("report");
        QTest::addColumn<QString>("button");
        QTest::newRow("all three") << true << true << true << "OfficeButton";
        QTest::newRow("Encode only") << false << true << false << "TransactionButton";
    }
    void signInTabsShowAVisiblePage()
    {
        QFETCH(bool, library);
        QFETCH(bool, encode);
        QFETCH(bool, report);
        QFETCH(QString, button);
        TMainForm form(nullptr, iniPath());
        form.show();
        QApplication::processEvents();
        QPointer<TCustomInfoFrame> home = form.CurrentFrame();
        // The sign-in hides every tab first, then shows those of the office.
        for (auto tab : {MainShell::Tab::Library, MainShell::Tab::Encode, MainShell::Tab::Report})
            form.setTabShown(tab, false);
        form.setTabShown(MainShell::Tab::Library, library);
        form.setTabShown(MainShell::Tab::Encode, encode);
        form.setTabShown(MainShell::Tab::Report, report);
        form.setTabStripVisible(true);
        form.setTabStripEnabled(true);
        QApplication::processEvents();
        QVERIFY(!form.mainMenu()->isVisible());
        auto* b = form.findChild<QToolButton*>(button);
        QVERIFY(b->isVisible());
        QVERIFY(form.tabStrip()->currentWidget()->isAncestorOf(b));
        QCOMPARE(form.CurrentFrame(), home.data());

        // Assistive tools see the same tabs: hidden ones as invisible.
        QAccessibleInterface* strip = QAccessible::queryAccessibleInterface(form.tabStrip()->tabBar());
        QCOMPARE(strip->childCount(), 4);
        const bool shown[] = {true, library, encode, report};
        const char* names[] = {"Menu", "Library", "Encode", "Report"};
        for (int i = 0; i < 4; ++i) {
            QAccessibleInterface* tab = strip->child(i);
            QCOMPARE(tab->role(), QAccessible::PageTab);
            QCOMPARE(tab->text(QAccessible::Name), QLatin1String(names[i]));
            QCOMPARE(tab->state().invisible, !shown[i]);
            QCOMPARE(tab->rect().isEmpty(), !shown[i]);
            QCOMPARE(strip->indexOfChild(tab), i);
        }
        QVERIFY(strip->child(form.tabStrip()->currentIndex())->state().selected);
    }

    void menuTabOpensTheMenuFromTheKeyboard()
    {
        TMainForm form(nullptr, iniPath());
        form.show();
        form.setTabStripShown(true);
        form.tabStrip()->setCurrentIndex(1);
        QTabBar* bar = form.tabStrip()->tabBar();
        bar->setFocus();
        QVERIFY(!form.mainMenu()->isVisible());
        QTest::keyClick(bar, Qt::Key_Left);
        QTRY_VERIFY(form.mainMenu()->isVisible());
        QCOMPARE(form.tabStrip()->currentIndex(), 1);
        form.mainMenu()->hide();
    }

    void tabButtonsOpenTheirFrames_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("frameClass");
        QTest::newRow("Office") << "OfficeButton"
                                << "quorvel::TOffice_frames";
        QTest::newRow("Transaction") << "TransactionButton"
                                     << "quorvel::TTransaction_frames";
        QTest::newRow("20% Development") << "ReportButton"
                                         << "quorvel::TReport20_frames";
        QTest::newRow("Dashboard") << "DashboardButton"
                                   << "quorvel::TDashboard_frames";
    }

    // A click on an office's bar in the dashboard opens the program list
    // narrowed to that office; where the user has no "Encode" tab, nothing.
    void dashboardBarOpensTheOfficesList_data()
    {
        QTest::addColumn<bool>("encodeShown");
        QTest::newRow("with the Encode tab") << true;
        QTest::newRow("without it") << false;
    }
    void dashboardBarOpensTheOfficesList()
    {
        QFETCH(bool, encodeShown);
        test::DbFixture db;
        db.run(QStringLiteral(
            "INSERT INTO offices (officeid, off_name, oper_res, implementor_off) OVERRIDING SYSTEM VALUE "
            "VALUES "
            "(1, 'Planning', 1, 0), (2, 'Agriculture Office', 0, 1), (3, 'City Health Office', 0, 1);"
            "INSERT INTO dev_prog (title_dev, officeid, implement_period, exclucive_years, appropriation) "
            "VALUES "
            "('Farm road', 2, '1 Quarter', '2024-01-01', 100), ('Clinic', 3, '1 Quarter', '2024-01-01', 200),"
            "('Ward', 3, '1 Quarter', '2024-01-01', 300)"));
        session().officeid = QStringLiteral("1");
        Msg::setAutoAnswer(true, QMessageBox::Ok);
        TMainForm form(nullptr, iniPath());
        form.setTabStripShown(true);
        form.setTabShown(MainShell::Tab::Encode, encodeShown);
        form.resize(1000, 700);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::mouseClick(form.findChild<QToolButton*>(QStringLiteral("DashboardButton")), Qt::LeftButton);
        QPointer<TDashboard_frames> dashboard = qobject_cast<TDashboard_frames*>(form.CurrentFrame());
        QVERIFY(dashboard);
        auto* bars = qobject_cast<QBarSeries*>(dashboard->officeChart()->series().value(0));
        QVERIFY(bars);
        QCOMPARE(dashboard->figures().offices.at(1).name, QStringLiteral("City Health Office"));
        auto* view = dashboard->findChild<QChartView*>(QStringLiteral("dashboardOffices"));
        QTRY_VERIFY(view->chart()->plotArea().height() > 0);
        // The mouse pressed and released on the office's appropriation bar:
        // the list replaces (deletes) the dashboard once the release is over.
        test::clickBar(view, bars, 0, 1);
        QVERIFY(!dashboard.isNull());
        if (!encodeShown) {
            QTest::qWait(50);
            QCOMPARE(form.CurrentFrame(), dashboard.data());
            session().officeid.clear();
            return;
        }
        QTRY_VERIFY(qobject_cast<TTransaction_frames*>(form.CurrentFrame()));
        QVERIFY(dashboard.isNull());
        auto* list = qobject_cast<TTransaction_frames*>(form.CurrentFrame());
        QCOMPARE(list->findChild<QComboBox*>(QStringLiteral("sComboBox1"))->currentText(),
                 QStringLiteral("City Health Office"));
        QStringList titles;
        for (int r = 0; r < list->listModel()->rowCount(); ++r)
            titles << list->listModel()->fieldText(r, QStringLiteral("title_dev"));
        QCOMPARE(titles, (QStringList{QStringLiteral("Clinic"), QStringLiteral("Ward")}));
        form.CreateNewFrame(&THome_frames::staticMetaObject, nullptr);
        session().officeid.clear();
    }
    void tabButtonsOpenTheirFrames()
    {
        QFETCH(QString, button);
        QFETCH(QString, frameClass);
        test::DbFixture db;
        db.run(QStringLiteral("INSERT INTO offices (officeid, off_name, oper_res, implementor_off) "
                              "OVERRIDING SYSTEM VALUE VALUES (1, 'Planning', 1, 1)"));
        session().officeid = QStringLiteral("1");
        Msg::setAutoAnswer(true, QMessageBox::Ok);
        TMainForm form(nullptr, iniPath());
        form.setTabStripShown(true);
        auto* b = form.findChild<QToolButton*>(button);
        QVERIFY(b);
        QTest::mouseClick(b, Qt::LeftButton);
        QVERIFY(form.CurrentFrame());
        QCOMPARE(QString::fromLatin1(form.CurrentFrame()->metaObject()->className()), frameClass);
        QVERIFY(Msg::takeShown().isEmpty());
        QVERIFY(b->isEnabled());
        form.CreateNewFrame(&THome_frames::staticMetaObject, nullptr);
        session().officeid.clear();
    }

    void frameErrorsAreShown()
    {
        Msg::setAutoAnswer(true);
        QWidget parent;
        const bool ok =
            guarded(&parent, [] { throw DbError(QStringLiteral("relation \"x\" does not exist")); });
        QVERIFY(!ok);
        const auto shown = Msg::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].icon, QMessageBox::Critical);
        QCOMPARE(shown[0].text, QStringLiteral("relation \"x\" does not exist"));

        // An error thrown in any event handler reaches the error display, not the loop.
        QTimer::singleShot(0, [] { throw DbError(QStringLiteral("from a timer")); });
        QList<Msg::Shown> later;
        QTRY_VERIFY((later += Msg::takeShown(), !later.isEmpty()));
        QCOMPARE(later.size(), 1);
        QCOMPARE(later[0].text, QStringLiteral("from a timer"));
    }

    void placement_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<bool>("applied");
        QTest::addColumn<QRect>("expected"); // x, y, width, height when applied
        QTest::newRow("stored") << QByteArray("[Control]\nTop=40\nLeft=30\nWidth=1000\nHeight=700\n") << true
                                << QRect(30, 40, 1000, 700);
        QTest::newRow("below minimum") << QByteArray("[Control]\nTop=5\nLeft=6\nWidth=100\nHeight=-1\n")
                                       << true << QRect(6, 5, 889, 542);
        QTest::newRow("left -1 is no placement")
            << QByteArray("[Control]\nTop=40\nLeft=-1\nWidth=1000\nHeight=700\n") << false << QRect();
        QTest::newRow("garbage top") << QByteArray("[Control]\nTop=abc\nLeft=10\nWidth=1000\nHeight=700\n")
                                     << false << QRect();
        QTest::newRow("no file") << QByteArray() << false << QRect();
    }
    void placement()
    {
        QFETCH(QByteArray, ini);
        QFETCH(bool, applied);
        QFETCH(QRect, expected);
        if (!ini.isEmpty())
            writeIni(ini);
        TMainForm form(nullptr, iniPath());
        if (applied) {
            QCOMPARE(form.pos(), expected.topLeft());
            QCOMPARE(form.size(), expected.size());
        } else {
            QCOMPARE(form.size(), QSize(889, 542)); // the design size, held to the minimum
        }
    }

    void skinKeys_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<bool>("active");
        QTest::addColumn<QString>("name");
        const QString start = QStringLiteral("Notes Leather (internal)"); // the start skin
        QTest::newRow("missing means on") << QByteArray("[Control]\n") << true << start;
        QTest::newRow("1 is on") << QByteArray("[Control]\nSkinActive=1\nSkinName=Night\n") << true
                                 << "Night";
        QTest::newRow("2 is off") << QByteArray("[Control]\nSkinActive=2\n") << false << start;
        QTest::newRow("text is off") << QByteArray("[Control]\nSkinActive=on\n") << false << start;
    }
    void skinKeys()
    {
        QFETCH(QByteArray, ini);
        QFETCH(bool, active);
        QFETCH(QString, name);
        writeIni(ini);
        TMainForm form(nullptr, iniPath());
        QCOMPARE(form.skinSettings().SkinActive, active);
        QCOMPARE(form.skinSettings().SkinName, name);
    }

    void closingStoresPlacementAndSkin()
    {
        {
            TMainForm form(nullptr, iniPath());
            form.move(50, 60);
            form.resize(950, 600);
            form.skinManager()->setSkinName(QStringLiteral("Night"));
            form.skinManager()->setActive(false);
            form.close();
        }
        const auto get = [&](const char* key) {
            return ReadIniString(QStringLiteral("Control"), QLatin1String(key), iniPath());
        };
        QCOMPARE(get("Left"), QStringLiteral("50"));
        QCOMPARE(get("Top"), QStringLiteral("60"));
        QCOMPARE(get("Width"), QStringLiteral("950"));
        QCOMPARE(get("Height"), QStringLiteral("600"));
        QCOMPARE(get("SkinName"), QStringLiteral("Night"));
        QCOMPARE(get("SkinActive"), QStringLiteral("0"));
        {
            // Read back as written.
            TMainForm again(nullptr, iniPath());
            QCOMPARE(again.pos(), QPoint(50, 60));
            QCOMPARE(again.size(), QSize(950, 600));
        }
    }

    void closingMaximisedKeepsPlacement()
    {
        writeIni("[Control]\nTop=11\nLeft=12\nWidth=900\nHeight=600\nSkinActive=1\n");
        TMainForm form(nullptr, iniPath());
        form.showMaximized();
        QTRY_VERIFY(form.isMaximized());
        form.skinManager()->setActive(false);
        form.close();
        QCOMPARE(ReadIniString(QStringLiteral("Control"), QStringLiteral("Top"), iniPath()),
                 QStringLiteral("11"));
        QCOMPARE(ReadIniString(QStringLiteral("Control"), QStringLiteral("Width"), iniPath()),
                 QStringLiteral("900"));
        QCOMPARE(ReadIniString(QStringLiteral("Control"), QStringLiteral("SkinActive"), iniPath()),
                 QStringLiteral("0"));
    }

    void exitStoresNothing()
    {
        int ended = 0;
        TMainForm::setTerminateHookForTests([&] { ++ended; });
        TMainForm form(nullptr, iniPath());
        form.show();
        QAction* exitAction = form.mainMenu()->findChild<QAction*>(QStringLiteral("Exit"));
        if (!exitAction)
            for (QAction* a : form.mainMenu()->actions())
                if (a->text() == QLatin1String("Exit"))
                    exitAction = a;
        QVERIFY(exitAction);
        exitAction->trigger();
        QCOMPARE(ended, 1);
        form.close();
        QVERIFY(!QFile::exists(iniPath()));
    }

    void columnFitting_data()
    {
        QTest::addColumn<QVector<int>>("widths");
        QTest::addColumn<int>("gridWidth");
        QTest::addColumn<QVector<int>>("expected");
        // 600 - 17 = 583 available, 300 used: each grows by 283 div 3.
        QTest::newRow("grow") << QVector<int>{100, 100, 100} << 600 << QVector<int>{194, 194, 194};
        // 10 too wide over three columns: 3, plus 1 for the remainder.
        QTest::newRow("shrink") << QVector<int>{200, 200, 193} << 600 << QVector<int>{196, 196, 189};
        QTest::newRow("exact") << QVector<int>{283, 300} << 600 << QVector<int>{283, 300};
        QTest::newRow("no columns") << QVector<int>{} << 600 << QVector<int>{};
    }
    void columnFitting()
    {
        QFETCH(QVector<int>, widths);
        QFETCH(int, gridWidth);
        QFETCH(QVector<int>, expected);
        GridMetrics m;
        m.gridWidth = gridWidth;
        m.scrollBarWidth = 17;
        fitColumnWidths(widths, m);
        QCOMPARE(widths, expected);
    }

    // Whole-value columns get their widest value, users' widths stay, text
    // columns share the rest by their design widths, and the room is filled.
    void wholeValuesAndUserWidths_data()
    {
        QTest::addColumn<QVector<ColumnFit>>("columns");
        QTest::addColumn<int>("room");
        QTest::addColumn<QVector<int>>("expected");
        QTest::newRow("text shares the rest by design")
            << QVector<ColumnFit>{{20, 90, -1}, {50, 0, -1}, {150, 0, -1}} << 490
            << QVector<int>{90, 100, 300};
        QTest::newRow("user width kept, remainder to the last text column")
            << QVector<ColumnFit>{{50, 0, 120}, {50, 0, -1}, {50, 0, -1}} << 401
            << QVector<int>{120, 140, 141};
        QTest::newRow("too narrow: text at its minimum, amounts whole")
            << QVector<ColumnFit>{{30, 110, -1}, {50, 0, -1}, {50, 0, -1}} << 150
            << QVector<int>{110, 40, 40};
        QTest::newRow("design wider than the value")
            << QVector<ColumnFit>{{83, 60, -1}, {10, 0, -1}} << 200 << QVector<int>{83, 117};
        QTest::newRow("only whole columns share the rest")
            << QVector<ColumnFit>{{20, 50, -1}, {20, 70, -1}} << 201 << QVector<int>{91, 110};
        QTest::newRow("small share lifted to the minimum")
            << QVector<ColumnFit>{{1, 0, -1}, {100, 0, -1}} << 300 << QVector<int>{40, 260};
    }
    void wholeValuesAndUserWidths()
    {
        QFETCH(QVector<ColumnFit>, columns);
        QFETCH(int, room);
        QFETCH(QVector<int>, expected);
        QCOMPARE(fitColumns(columns, room, 40), expected);
    }

    void rememberedWidthsRoundTrip()
    {
        restoreColumnWidths(QStringLiteral("Transactions"),
                            QStringLiteral("title_dev=240;remark_status=90;bad;x=5;y=abc"));
        QCOMPARE(rememberedColumnWidths(QStringLiteral("Transactions")),
                 QStringLiteral("remark_status=90;title_dev=240"));
        QVERIFY(listsWithRememberedWidths().contains(QStringLiteral("Transactions")));
        restoreColumnWidths(QStringLiteral("Transactions"), {});
        QVERIFY(!listsWithRememberedWidths().contains(QStringLiteral("Transactions")));
    }

    void columnFittingOnARealGrid()
    {
        QStandardItemModel model(3, 4);
        QTableView grid;
        grid.setModel(&model);
        grid.setColumnHidden(0, true);
        grid.resize(700, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        AdjustColumnWidths(&grid);
        const int used = grid.columnWidth(1) + grid.columnWidth(2) + grid.columnWidth(3);
        const int room = 700 - 2 * grid.frameWidth() - grid.verticalHeader()->width() -
                         grid.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &grid);
        QVERIFY2(used <= room && used > room - 3, qPrintable(QStringLiteral("%1 of %2").arg(used).arg(room)));
    }

    void columnFittingFollowsTheGridsSettledWidth()
    {
        // As in a frame: the fit runs before the layout has sized the grid.
        QStandardItemModel model(3, 4);
        QWidget frame;
        auto* layout = new QVBoxLayout(&frame);
        auto* grid = new QTableView(&frame);
        layout->addWidget(grid);
        grid->setModel(&model);
        AdjustColumnWidths(grid);
        frame.resize(700, 300);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        const auto room = [grid] {
            return grid->width() - 2 * grid->frameWidth() - grid->verticalHeader()->width() -
                   grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid);
        };
        const auto used = [grid] {
            int sum = 0;
            for (int c = 0; c < 4; ++c)
                sum += grid->columnWidth(c);
            return sum;
        };
        QTRY_VERIFY2(used() <= room() && used() > room() - 4,
                     qPrintable(QStringLiteral("%1 of %2").arg(used()).arg(room())));
        QVERIFY(!grid->horizontalScrollBar()->isVisible());
    }

    void clock()
    {
        const QString text = ClockWorker::clockText();
        QVERIFY(text.startsWith(QLatin1String("Time Check : ")));
        QVERIFY(text.endsWith(QLatin1Char(' ')));
        TMainForm form(nullptr, iniPath());
        // The first tick comes at once from the worker thread.
        QTRY_VERIFY(form.statusPanel(1)->text().startsWith(QLatin1String("Time Check : ")));
        form.MSGNewData(QStringLiteral("Time Check : 10:00:00 AM "));
        QCOMPARE(form.statusPanel(1)->text(), QStringLiteral("Time Check : 10:00:00 AM "));
    }

    // A second start brings a minimised window back in the state it had.
    void bringForwardKeepsMaximised()
    {
        TMainForm form(nullptr, iniPath());
        form.showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.setWindowState(form.windowState() | Qt::WindowMinimized);
        QVERIFY(form.isMinimized());
        form.bringForward();
        QVERIFY(!form.isMinimized());
        QVERIFY(form.isMaximized());

        form.showNormal();
        form.setWindowState(form.windowState() | Qt::WindowMinimized);
        form.bringForward();
        QVERIFY(!form.isMinimized());
        QVERIFY(!form.isMaximized());
    }

    // The logo keeps clear of the frames' content (grids, report pages).
    void logoLeavesTheContentFree()
    {
        TMainForm form(nullptr, iniPath());
        form.resize(889, 542);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto* logo = form.findChild<QLabel*>(QStringLiteral("Logo"));
        QVERIFY(logo && logo->isVisible());
        const QRect logoArea(logo->mapTo(&form, QPoint(0, 0)), logo->size());
        const QRect content(form.centralWidget()->mapTo(&form, QPoint(0, 0)), form.centralWidget()->size());
        QVERIFY(!logoArea.intersects(content));
        QVERIFY(form.rect().contains(logoArea));
    }

    // Screen readers and UI automation read the clock's time, the greeting
    // and the scaling button's caption, not fixed names beside them.
    void statusAndScalingReadByTheirText()
    {
        TMainForm form(nullptr, iniPath());
        form.MSGNewData(QStringLiteral("Time Check : 10:00:00 AM "));
        form.setGreeting(QStringLiteral("Hi Dina"));
        const auto name = [](QWidget* w) {
            return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name);
        };
        QCOMPARE(name(form.statusPanel(1)), QStringLiteral("Time Check : 10:00:00 AM "));
        QCOMPARE(name(form.statusPanel(2)), QStringLiteral("Hi Dina"));
        QCOMPARE(QAccessible::queryAccessibleInterface(form.statusPanel(1))->text(QAccessible::Description),
                 QStringLiteral("Clock"));
        QAbstractButton* dpi = nullptr;
        for (auto* b : form.findChildren<QAbstractButton*>(QStringLiteral("sSpeedButton1")))
            if (b->text() == QLatin1String("Change DPI"))
                dpi = b;
        QVERIFY(dpi);
        QCOMPARE(QAccessible::queryAccessibleInterface(dpi)->text(QAccessible::Name),
                 QStringLiteral("Change DPI"));
        dpi->setText(QStringLiteral("Custom PPI: 144"));
        QCOMPARE(name(dpi), QStringLiteral("Custom PPI: 144"));
    }

    void connectionFailureShowsOneMessageAndEnds_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("wrong password") << "password" << kConnectionFailedCaption << kConnectionFailedText;
        QTest::newRow("unreachable server") << "server" << kConnectionFailedCaption << kConnectionFailedText;
        QTest::newRow("missing settings file") << "nofile"
                                               << "Settings error"
                                               << "System_Control.ini";
        QTest::newRow("bad seed") << "seed"
                                  << "Settings error"
                                  << "entry 3";
    }
    void connectionFailureShowsOneMessageAndEnds()
    {
        QFETCH(QString, what);
        QFETCH(QString, title);
        QFETCH(QString, text);
        test::DbFixture db;
        if (what == QLatin1String("password"))
            db.writeIni(iniPath(), QStringLiteral("not the password"));
        else if (what == QLatin1String("server")) {
            db.writeIni(iniPath());
            WriteIniStr(QStringLiteral("Sql_config"), QStringLiteral("Port"), QStringLiteral("1"), iniPath());
        } else if (what == QLatin1String("seed")) {
            db.writeIni(iniPath());
            WriteIniStr(QStringLiteral("Sql_config"), QStringLiteral("3"), QString(), iniPath());
        }
        TDataCon data;
        TDataCon* previous = DataCon;
        DataCon = &data;
        int ended = 0;
        bool connected = false;
        TMainForm::setTerminateHookForTests([&] { ++ended; });
        Msg::setAutoAnswer(true, QMessageBox::Ok);
        TMainForm form(nullptr, iniPath());
        startConnection(&form, iniPath(), [&] { connected = true; });
        QTRY_COMPARE(ended, 1);
        const auto shown = Msg::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].icon, QMessageBox::Critical);
        QCOMPARE(shown[0].title, title);
        QVERIFY2(shown[0].text.contains(text), qPrintable(shown[0].text));
        QVERIFY(!connected);
        QVERIFY(DataCon->con_stat.isEmpty());
        DataCon = previous;
    }

    void connectionSucceeds()
    {
        test::DbFixture db;
        db.writeIni(iniPath());
        TDataCon data;
        TDataCon* previous = DataCon;
        DataCon = &data;
        bool connected = false;
        TMainForm form(nullptr, iniPath());
        startConnection(&form, iniPath(), [&] { connected = true; });
        QTRY_VERIFY(connected);
        QCOMPARE(data.con_stat, QStringLiteral("ok"));
        QVERIFY(Msg::takeShown().isEmpty());
        DataCon = previous;
    }
};

int main(int argc, char** argv)
{
    QuorvelApplication app(argc, argv);
    TestMainForm test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainform.moc"
