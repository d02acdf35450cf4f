// The "Change DPI" popup and custom display scaling.
#include "DisplayScaler.h"
#include "Home_frame.h"
#include "PopupScaling.h"
#include "ScaleTrackBar.h"
#include "ScalingRules.h"
#include "SkinManager.h"
#include "quorvelSystem_app.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace quorvel;

class TestScaling final : public QObject
{
    Q_OBJECT

private slots:
    void snap_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("expected");
        QTest::newRow("94 to 96") << 94 << 96;
        QTest::newRow("95 to 96") << 95 << 96;
        QTest::newRow("98 to 96") << 98 << 96;
        QTest::newRow("121 to 120") << 121 << 120;
        QTest::newRow("118 to 120") << 118 << 120;
        QTest::newRow("146 to 144") << 146 << 144;
        QTest::newRow("190 to 192") << 190 << 192;
        QTest::newRow("191 to 192") << 191 << 192;
        QTest::newRow("194 to 192") << 194 << 192;
        QTest::newRow("189 stays") << 189 << 189;
        QTest::newRow("100 stays") << 100 << 100;
        QTest::newRow("on a snap value stays") << 144 << 144;
        QTest::newRow("93 is three away") << 93 << 93;
        QTest::newRow("ends of the range") << 72 << 72;
        QTest::newRow("top end") << 288 << 288;
    }
    void snap()
    {
        QFETCH(int, position);
        QFETCH(int, expected);
        QCOMPARE(ScalingRules::snap(position), expected);
    }

    void markCentre()
    {
        // 241 wide channel from x 8: whole-number division as drawn.
        QCOMPARE(ScalingRules::markCentre(8, 241, 72), 11);
        QCOMPARE(ScalingRules::markCentre(8, 241, 96), 8 + 3 + 241 * 24 / 219);
        QCOMPARE(ScalingRules::markCentre(8, 241, 288), 8 + 3 + 241 * 216 / 219);
    }

    void scaleStyleSheet_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<double>("factor");
        QTest::addColumn<QString>("expected");
        QTest::newRow("pixels") << "QScrollBar { width: 14px; }" << 1.5 << "QScrollBar { width: 21px; }";
        QTest::newRow("negative margin") << "margin: -6px 0px;" << 1.5 << "margin: -9px 0px;";
        QTest::newRow("hairline stays visible")
            << "border: 1px solid #aabbcc;" << 0.75 << "border: 1px solid #aabbcc;";
        QTest::newRow("points") << "font: 9pt;" << 1.5 << "font: 13.5pt;";
        QTest::newRow("gradient stops and colours untouched")
            << "stop:0.49 #2b2f36, stop:1 #fff" << 2.0 << "stop:0.49 #2b2f36, stop:1 #fff";
        QTest::newRow("unit at one") << "padding: 4px 14px;" << 1.0 << "padding: 4px 14px;";
    }
    void scaleStyleSheet()
    {
        QFETCH(QString, sheet);
        QFETCH(double, factor);
        QFETCH(QString, expected);
        QCOMPARE(ScalingRules::scaleStyleSheet(sheet, factor), expected);
    }

    // Releasing the thumb while in auto scaling: custom mode at the value in
    // force first, then the rescale to the thumb's value.
    void releaseSwitchesToCustom()
    {
        TSkinManager manager;
        manager.setActive(false);
        const int monitor = TSkinManager::monitorPPI();
        QToolButton dpi;
        dpi.setText(QStringLiteral("Change DPI"));
        TPopupScalings popup(&manager, &dpi);
        popup.showAt(QPoint(10, 10));
        QVERIFY(popup.isVisible());
        QCOMPARE(popup.slider()->value(), monitor);
        QCOMPARE(popup.customButton()->text(), ScalingRules::customButtonCaption(monitor));

        // The mode switch alone changes nothing.
        QList<double> factors;
        connect(&manager, &TSkinManager::scaleChanged, this, [&] { factors << manager.scaler()->factor(); });
        popup.slider()->setValue(144);
        popup.onSliderReleased();

        QVERIFY(!popup.isVisible());
        QCOMPARE(manager.scaleMode(), ScaleMode::smCustomPPI);
        QCOMPARE(manager.PixelsPerInch(), 144);
        QCOMPARE(manager.currentPPI(), 144);
        QCOMPARE(dpi.text(), QStringLiteral("Custom PPI: 144"));
        QCOMPARE(popup.customButton()->text(), QStringLiteral("Custom PixelsPerInch value: 144"));
        QCOMPARE(factors.size(), 2);
        QCOMPARE(factors.first(), 1.0);
        QCOMPARE(factors.last(), 144.0 / monitor);
        QVERIFY(popup.customButton()->font().bold());
        QVERIFY(!popup.autoButton()->font().bold());

        // "Auto scaling" closes the popup and reads the monitor's value.
        popup.showAt(QPoint(10, 10));
        QCOMPARE(popup.slider()->value(), 144);
        popup.autoButton()->click();
        QVERIFY(!popup.isVisible());
        QCOMPARE(manager.scaleMode(), ScaleMode::smVCL);
        QCOMPARE(dpi.text(), QStringLiteral("Auto PPI: %1").arg(monitor));
        QCOMPARE(manager.scaler()->factor(), 1.0);
        QVERIFY(popup.autoButton()->font().bold());
        QVERIFY(!popup.customButton()->font().bold());
    }

    // From the keyboard: page steps of 24, Enter applies.
    void keyboardChoosesAValue()
    {
        TSkinManager manager;
        manager.setActive(false);
        QToolButton dpi;
        TPopupScalings popup(&manager, &dpi);
        popup.showAt(QPoint(0, 0));
        const int start = popup.slider()->value();
        QTest::keyClick(popup.slider(), Qt::Key_PageUp);
        QTest::keyClick(popup.slider(), Qt::Key_PageUp);
        QCOMPARE(popup.slider()->value(), start + 48);
        QVERIFY(popup.isVisible());
        QTest::keyClick(popup.slider(), Qt::Key_Return);
        QVERIFY(!popup.isVisible());
        QCOMPARE(manager.currentPPI(), start + 48);
        QCOMPARE(dpi.text(), ScalingRules::customCaption(start + 48));
        manager.setScaleMode(ScaleMode::smVCL);
    }

    void customButtonKeepsPopupOpen()
    {
        TSkinManager manager;
        manager.setActive(false);
        QToolButton dpi;
        TPopupScalings popup(&manager, &dpi);
        popup.showAt(QPoint(0, 0));
        popup.slider()->setValue(200); // moved, not released
        popup.customButton()->click();
        QVERIFY(popup.isVisible());
        QCOMPARE(manager.scaleMode(), ScaleMode::smCustomPPI);
        // The value in force, not the thumb's.
        QCOMPARE(manager.PixelsPerInch(), TSkinManager::monitorPPI());
        QCOMPARE(dpi.text(), ScalingRules::customCaption(TSkinManager::monitorPPI()));
        popup.hide();
    }

    // Asked for near the screen's right edge, the popup stays whole on it.
    void popupStaysOnScreen()
    {
        TSkinManager manager;
        manager.setActive(false);
        QToolButton dpi;
        TPopupScalings popup(&manager, &dpi);
        const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
        // The test platform would put a frame of its own around the window.
        popup.setWindowFlag(Qt::FramelessWindowHint);
        popup.showAt(QPoint(room.right() - 20, room.top() + 10));
        QVERIFY2(room.contains(popup.geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4 in %5x%6")
                                                                 .arg(popup.x())
                                                                 .arg(popup.y())
                                                                 .arg(popup.width())
                                                                 .arg(popup.height())
                                                                 .arg(room.width())
                                                                 .arg(room.height())));
        QCOMPARE(popup.y(), room.top() + 10);
        popup.hide();
        popup.showAt(QPoint(room.left() + 5, room.top() + 10));
        QCOMPARE(popup.pos(), QPoint(room.left() + 5, room.top() + 10));
        popup.hide();
    }

    void dragSnapsOnlyWhileShown()
    {
        TSkinManager manager;
        manager.setActive(false);
        QToolButton dpi;
        TPopupScalings popup(&manager, &dpi);
        popup.slider()->setSliderPosition(121);
        popup.onSliderMoved(121);
        QCOMPARE(popup.slider()->sliderPosition(), 121);
        popup.showAt(QPoint(0, 0));
        popup.slider()->setSliderPosition(121);
        popup.onSliderMoved(121);
        QCOMPARE(popup.slider()->sliderPosition(), 120);
        popup.hide();
    }

    // Fonts, fixed sizes, icon sizes and hand-set places follow the factor
    // and come back exactly.
    void rescalesWidgets()
    {
        TSkinManager manager;
        manager.setActive(false);
        const QFont appFont = QApplication::font();

        QWidget window;
        auto* layout = new QHBoxLayout(&window);
        auto* fixed = new QLabel(QStringLiteral("Fixed"), &window);
        fixed->setFixedSize(100, 40);
        layout->addWidget(fixed);
        auto* big = new QToolButton(&window);
        big->setIcon(window.style()->standardIcon(QStyle::SP_DirHomeIcon));
        big->setIconSize(QSize(32, 32));
        layout->addWidget(big);
        auto* bold = new QLabel(QStringLiteral("Bold"), &window);
        QFont f(QStringLiteral("Tahoma"));
        f.setPointSize(10);
        f.setBold(true);
        bold->setFont(f);
        layout->addWidget(bold);
        auto* small = new QLabel(QStringLiteral("Press enter to search"), &window);
        QFont smallFont = small->font();
        smallFont.setPixelSize(9);
        small->setFont(smallFont);
        layout->addWidget(small);
        auto* canvas = new QWidget(&window);
        canvas->setFixedSize(200, 100);
        auto* placed = new QLabel(QStringLiteral("Placed"), canvas);
        placed->setGeometry(10, 20, 60, 30);
        layout->addWidget(canvas);
        window.show();

        manager.animatedRescale(qRound(TSkinManager::monitorPPI() * 1.5));
        QCOMPARE(fixed->size(), QSize(150, 60));
        QCOMPARE(big->iconSize(), QSize(48, 48));
        QCOMPARE(bold->font().pointSizeF(), 15.0);
        QVERIFY(bold->font().bold());
        QCOMPARE(placed->geometry(), QRect(15, 30, 90, 45));
        QCOMPARE(small->font().pixelSize(), 14);
        QCOMPARE(QApplication::font().pointSizeF(), appFont.pointSizeF() * 1.5);

        // A window made while scaled is scaled from its own design values.
        QWidget later;
        later.setFixedSize(80, 20);
        later.show();
        QCOMPARE(later.size(), QSize(120, 30));

        manager.setScaleMode(ScaleMode::smVCL);
        QCOMPARE(fixed->size(), QSize(100, 40));
        QCOMPARE(big->iconSize(), QSize(32, 32));
        QCOMPARE(bold->font().pointSizeF(), 10.0);
        QCOMPARE(placed->geometry(), QRect(10, 20, 60, 30));
        QCOMPARE(small->font().pixelSize(), 9);
        QCOMPARE(later.size(), QSize(80, 20));
        QCOMPARE(QApplication::font().pointSizeF(), appFont.pointSizeF());
    }

    // A window grows and shrinks with the scale and comes back to exactly the
    // size it had, also from a scale at which it had to stop at the screen.
    void windowsReturnToTheirSize()
    {
        TSkinManager manager;
        manager.setActive(false);
        QWidget window;
        window.setMinimumSize(300, 200);
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect area = window.screen()->availableGeometry();
        const int ppi = TSkinManager::monitorPPI();

        manager.animatedRescale(qRound(ppi * 1.5));
        QCOMPARE(window.size(), QSize(600, 450).boundedTo(area.size()));
        manager.setScaleMode(ScaleMode::smVCL);
        QCOMPARE(window.size(), QSize(400, 300));
        QCOMPARE(window.minimumSize(), QSize(300, 200));

        manager.animatedRescale(ppi * 3);
        QVERIFY(area.size().expandedTo(QSize(300, 200)).boundedTo(window.size()) == window.size());
        QVERIFY(window.minimumSize().width() <= qMax(300, area.width()));
        manager.setScaleMode(ScaleMode::smVCL);
        QCOMPARE(window.size(), QSize(400, 300));

        // A size the user chose while scaled is his size from then on.
        manager.animatedRescale(qRound(ppi * 1.5));
        window.resize(510, 390);
        manager.setScaleMode(ScaleMode::smVCL);
        QCOMPARE(window.size(), QSize(340, 260));
    }

    // Grid rows set to a height by the code grow with the text, and so do the
    // headers and the row-number column.
    void gridRowsFollowTheScale()
    {
        TSkinManager manager;
        manager.setActive(false);
        QStandardItemModel model(30, 2);
        for (int r = 0; r < 30; ++r)
            model.setData(model.index(r, 0), QStringLiteral("Row %1").arg(r));
        QTableView grid;
        grid.setModel(&model);
        grid.verticalHeader()->setMinimumSectionSize(17);
        grid.verticalHeader()->setDefaultSectionSize(17);
        grid.resize(400, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        const int headerHeight = grid.horizontalHeader()->height();
        const int numberWidth = grid.verticalHeader()->width();

        manager.animatedRescale(qRound(TSkinManager::monitorPPI() * 1.5));
        QApplication::processEvents();
        QCOMPARE(grid.rowHeight(5), 26);
        QVERIFY(grid.rowHeight(5) >= grid.fontMetrics().height());
        QTRY_VERIFY(grid.horizontalHeader()->height() > headerHeight);
        QTRY_VERIFY(grid.verticalHeader()->width() > numberWidth);

        manager.setScaleMode(ScaleMode::smVCL);
        QApplication::processEvents();
        QCOMPARE(grid.rowHeight(5), 17);
        QTRY_COMPARE(grid.horizontalHeader()->height(), headerHeight);
    }

    // The home picture fills its grown place instead of staying at its
    // design size in the corner of it.
    void homePictureGrows()
    {
        TSkinManager manager;
        manager.setActive(false);
        THome_frames frame;
        frame.resize(1400, 700);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        manager.animatedRescale(qRound(TSkinManager::monitorPPI() * 1.5));
        QApplication::processEvents();
        auto* picture = frame.findChild<QLabel*>(QStringLiteral("Image1"));
        QVERIFY(picture);
        QCOMPARE(picture->size(), QSize(1202, 302));
        const QImage shot = picture->grab().toImage();
        // Near the right end, half way down: the picture's blue ground.
        const QColor c =
            shot.pixelColor(shot.width() * (picture->width() - 40) / picture->width(), shot.height() / 2);
        QVERIFY2(c.blue() > c.red() + 40, qPrintable(c.name()));
        manager.setScaleMode(ScaleMode::smVCL);
    }

    // A font a widget copied from the program font while scaled is not
    // scaled a second time.
    void copiedFontWhileScaled()
    {
        TSkinManager manager;
        manager.setActive(false);
        const double design = QApplication::font().pointSizeF();
        manager.animatedRescale(qRound(TSkinManager::monitorPPI() * 1.5));
        QRadioButton b(QStringLiteral("Graphite"));
        QFont f = b.font();
        f.setBold(true);
        b.setFont(f);
        b.show();
        QCOMPARE(b.font().pointSizeF(), design * 1.5);
        QVERIFY(b.font().bold());
        manager.setScaleMode(ScaleMode::smVCL);
        QCOMPARE(b.font().pointSizeF(), design);
    }

    // Under a skin whose sheet names colours only (no lengths, no fonts), texts
    // grow with the scale and come back to their size with it.
    void fontsFollowTheScaleUnderASheetWithoutLengths()
    {
        TSkinManager manager;
        manager.setActive(false);
        const double design = QApplication::font().pointSizeF();
        qApp->setStyleSheet(QStringLiteral("QWidget { color: #202020; background: #f0f0e0; }"));
        QWidget window;
        auto* label = new QLabel(QStringLiteral("Office :"), &window);
        auto* bold = new QLabel(QStringLiteral("Quarter :"), &window);
        QFont f = bold->font();
        f.setBold(true);
        bold->setFont(f);
        window.resize(300, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(label->font().pointSizeF(), design);
        QList<QLabel*> later; // made while scaled, as a frame opened then
        for (const double factor : {1.5, 1.0, 1.5, 1.0}) {
            manager.animatedRescale(qRound(TSkinManager::monitorPPI() * factor));
            if (factor == 1.0)
                manager.setScaleMode(ScaleMode::smVCL);
            QApplication::processEvents();
            if (factor > 1 && later.isEmpty()) {
                auto* frame = new QWidget(&window);
                auto* plain = new QLabel(QStringLiteral("Year :"), frame);
                auto* heavy = new QLabel(QStringLiteral("Report"), frame);
                QFont hf = heavy->font();
                hf.setBold(true);
                heavy->setFont(hf);
                frame->show();
                QApplication::processEvents();
                later << plain << heavy;
            }
            for (QLabel* l : QList<QLabel*>{label, bold} + later)
                QVERIFY2(qFuzzyCompare(l->font().pointSizeF(), design * factor),
                         qPrintable(QStringLiteral("%1 at %2: %3")
                                        .arg(l->text())
                                        .arg(factor)
                                        .arg(l->font().pointSizeF())));
            QVERIFY(bold->font().bold());
        }
        qApp->setStyleSheet(QString());
    }

    // The whole main window under an external skin of colours only: every
    // text is back at its size after 144 and "Auto scaling".
    void mainWindowTextsReturnUnderAnExternalSkin_data()
    {
        QTest::addColumn<QByteArray>("skin");
        QTest::newRow("colours") << QByteArray("QWidget { color: #123456; background: #eeeeee; }\n");
        QTest::newRow("font without size")
            << QByteArray("QWidget { color: #123456; font-family: \"DejaVu Serif\"; }\n"
                          "QLabel, QToolButton { font-weight: bold; font-style: italic; }\n");
        QTest::newRow("font shorthand without size") << QByteArray("QStatusBar QLabel { font: bold; }\n");
    }

    void mainWindowTextsReturnUnderAnExternalSkin()
    {
        QFETCH(QByteArray, skin);
        QTemporaryDir dir;
        QFile sheet(dir.filePath(QStringLiteral("Plain.qss")));
        QVERIFY(sheet.open(QIODevice::WriteOnly));
        sheet.write(skin);
        sheet.close();
        TMainForm::setTerminateHookForTests([] {});
        TMainForm form(nullptr, dir.filePath(QStringLiteral("System_Control.ini")));
        TSkinManager* manager = form.skinManager();
        manager->setSkinDirectory(dir.path());
        manager->setSkinName(QStringLiteral("Plain"));
        manager->setActive(true);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QApplication::processEvents();
        QHash<QWidget*, double> before;
        for (QWidget* w : form.findChildren<QWidget*>())
            before[w] = w->font().pointSizeF();
        manager->animatedRescale(qRound(TSkinManager::monitorPPI() * 1.5));
        QApplication::processEvents();
        manager->setScaleMode(ScaleMode::smVCL);
        QApplication::processEvents();
        for (QWidget* w : form.findChildren<QWidget*>())
            QVERIFY2(qFuzzyCompare(w->font().pointSizeF(), before.value(w)),
                     qPrintable(QStringLiteral("%1 %2: %3 -> %4")
                                    .arg(QLatin1String(w->metaObject()->className()), w->objectName())
                                    .arg(before.value(w))
                                    .arg(w->font().pointSizeF())));
        qApp->setStyleSheet(QString());
    }

    // The animated rescale does nothing when the value is already in force.
    void rescaleToValueInForceDoesNothing()
    {
        TSkinManager manager;
        manager.setActive(false);
        QSignalSpy changed(&manager, &TSkinManager::scaleChanged);
        manager.animatedRescale(manager.currentPPI());
        QCOMPARE(changed.count(), 0);
        QCOMPARE(manager.scaleMode(), ScaleMode::smVCL);
    }
};

QTEST_MAIN(TestScaling)
#include "tst_scaling.moc"
