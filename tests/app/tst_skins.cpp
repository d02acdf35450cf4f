// Skins: the embedded and external skins, the skin menus and their marks,
// the change hooks, "/acpreview" and the skin entries of the settings file.
#include "CustomInfoFrames.h"
#include "DisplayScaler.h"
#include "IniFiles.h"
#include "ScalingRules.h"
#include "Session.h"
#include "SkinColumns.h"
#include "SkinManager.h"
#include "SkinMenus.h"
#include "SkinRows.h"
#include "SkinSelector.h"
#include "quorvelSystem_app.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPainter>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWidgetAction>
#include <QtTest>

using namespace quorvel;

namespace {
void touch(const QString& path, const QByteArray& content = "QWidget { color: #123456; }\n")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

QStringList styleWarnings;
void catchWarnings(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtWarningMsg || type == QtCriticalMsg)
        styleWarnings << text;
}
} // namespace

// A frame that counts the skin-change hooks.
class CountingFrame final : public TCustomInfoFrame
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit CountingFrame(QWidget* parent = nullptr) : TCustomInfoFrame(parent) {}
    void BeforeSkinChange() override { ++before; }
    void AfterSkinChange() override { ++after; }
    int before = 0;
    int after = 0;
};

class TestSkins final : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // The settings file the main windows of this test read.
    QString m_ini;

private slots:
    void initTestCase()
    {
        m_ini = m_dir.filePath(QStringLiteral("System_Control.ini"));
        TMainForm::setTerminateHookForTests([] {});
    }
    void cleanupTestCase() { qApp->setStyleSheet(QString()); }

    void embeddedSkinsInOrder()
    {
        QCOMPARE(TSkinManager::embeddedSkinNames(),
                 QStringList({"Notes Leather (internal)", "Flat Box (internal)", "Notes Plastic (internal)",
                              "SketchPad (internal)"}));
        QCOMPARE(TSkinManager::kStartSkin, QStringLiteral("Notes Leather (internal)"));
    }

    // Every skin, embedded or shipped, is read by Qt without complaint.
    void skinsParse_data() { quorvel::test::addEverySkinRow(); }
    void skinsParse()
    {
        QFETCH(QString, name);
        QFETCH(QString, folder);
        TSkinManager manager;
        manager.setSkinDirectory(folder);
        const QString sheet = manager.styleSheetOf(name);
        QVERIFY(sheet.contains(QLatin1String("QAbstractItemView")));
        QVERIFY(sheet.contains(QLatin1String("QMenu")));
        QVERIFY(sheet.contains(QLatin1String("QHeaderView::section")));
        // Row colours come from the model: no skin paints the items itself.
        QVERIFY(!sheet.contains(QLatin1String("View::item")));

        styleWarnings.clear();
        const auto previous = qInstallMessageHandler(catchWarnings);
        manager.setSkinName(name);
        QWidget probe;
        probe.ensurePolished();
        qInstallMessageHandler(previous);
        QCOMPARE(qApp->styleSheet(), sheet);
        QVERIFY2(styleWarnings.filter(QStringLiteral("style")).isEmpty(),
                 qPrintable(styleWarnings.join('\n')));
        qApp->setStyleSheet(QString());
    }

    void externalSkinNames()
    {
        QTemporaryDir dir;
        touch(dir.filePath("Graphite.qss"));
        touch(dir.filePath("upper.QSS"));
        touch(dir.filePath("Harbour/skin.qss"));
        touch(dir.filePath("NotASkin/readme.txt"));
        touch(dir.filePath("notes.txt"));
        TSkinManager manager;
        manager.setSkinDirectory(dir.path());
        QStringList names;
        manager.GetExternalSkinNames(names);
        names.sort();
        QCOMPARE(names, QStringList({"Graphite", "Harbour", "upper"}));
        QVERIFY(!manager.styleSheetOf("Harbour").isEmpty());
        QVERIFY(manager.styleSheetOf("NotASkin").isEmpty());

        // A missing or empty folder lists nothing and reports nothing.
        manager.setSkinDirectory(dir.filePath("missing"));
        manager.GetExternalSkinNames(names);
        QVERIFY(names.isEmpty());
        manager.setSkinDirectory(QString());
        manager.GetExternalSkinNames(names);
        QVERIFY(names.isEmpty());
    }

    // Images of a skin kept in a folder are found beside its skin.qss.
    void folderSkinImagesAreAnchored()
    {
        QTemporaryDir dir;
        touch(dir.filePath("Wood/skin.qss"), "QWidget { background-image: url(images/grain.png); }\n"
                                             "QLabel { image: url(:/already/resource.png); }\n");
        TSkinManager manager;
        manager.setSkinDirectory(dir.path());
        const QString sheet = manager.styleSheetOf("Wood");
        QVERIFY2(sheet.contains(QDir(dir.filePath("Wood")).absolutePath() + "/images/grain.png"),
                 qPrintable(sheet));
        QVERIFY(sheet.contains("url(:/already/resource.png)"));
    }

    void captions_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "Flat Box (internal)"
                               << "Flat Box (internal)";
        QTest::newRow("shortcut mark") << "&Flat Box (internal)"
                                       << "Flat Box (internal)";
        QTest::newRow("mark inside") << "Notes &Leather (internal)"
                                     << "Notes Leather (internal)";
        QTest::newRow("ampersand of the name") << "Rock && Roll"
                                               << "Rock & Roll";
        QTest::newRow("both") << "&Rock && Roll"
                              << "Rock & Roll";
    }
    void captions()
    {
        QFETCH(QString, caption);
        QFETCH(QString, name);
        QCOMPARE(ScalingRules::captionToName(caption), name);
    }

    void columnSizes()
    {
        QCOMPARE(ScalingRules::columnSizes(0), QList<int>());
        QCOMPARE(ScalingRules::columnSizes(20), QList<int>({20}));
        QCOMPARE(ScalingRules::columnSizes(21), QList<int>({20, 1}));
        QCOMPARE(ScalingRules::columnSizes(45), QList<int>({20, 20, 5}));
    }

    // 45 external skins: sorted without regard to case, three columns of
    // 20, 20 and 5, the current one ticked and bold; built once.
    void externalMenuOf45()
    {
        QTemporaryDir dir;
        QStringList expected;
        for (int i = 0; i < 45; ++i) {
            const QString name =
                (i % 2 ? QStringLiteral("skin %1") : QStringLiteral("Skin %1")).arg(i, 2, 10, QChar('0'));
            touch(dir.filePath(name + ".qss"));
            expected << name;
        }
        TSkinManager manager;
        manager.setSkinDirectory(dir.path());
        manager.setActive(false);
        manager.setSkinName("skin 07");
        QMenu main;
        QMenu* embedded = main.addMenu("Embedded skins");
        QMenu* external = main.addMenu("External skins");
        TSkinMenus menus(&manager, embedded, external);
        menus.PopupMenu1Popup();

        QCOMPARE(menus.embeddedActions().size(), 4);
        QCOMPARE(menus.externalActions().size(), 45);
        QStringList captions;
        for (QAction* a : menus.externalActions())
            captions << a->text();
        QCOMPARE(captions, expected);
        QVERIFY(menus.columns());
        QCOMPARE(menus.columns()->columnSizes(), QList<int>({20, 20, 5}));
        QAction* current = menus.externalActions().at(7);
        QVERIFY(current->isChecked());
        QVERIFY(current->font().bold());
        QCOMPARE(menus.columns()->buttons().at(7)->isChecked(), true);
        QVERIFY(menus.columns()->buttons().at(7)->font().bold());
        for (QAction* a : menus.embeddedActions()) {
            QVERIFY(!a->isChecked());
            QVERIFY(a->isCheckable());
            QVERIFY(a->actionGroup() && a->actionGroup()->isExclusive());
        }
        // "Embedded skins" stands out.
        QVERIFY(embedded->menuAction()->font().bold());
        QCOMPARE(embedded->menuAction()->font().pointSizeF(), main.font().pointSizeF() + 2);

        // Skins added later wait for the next run.
        touch(dir.filePath("Zebra.qss"));
        menus.PopupMenu1Popup();
        QCOMPARE(menus.externalActions().size(), 45);

        // Choosing from the columns sets the skin and moves the marks.
        menus.columns()->buttons().at(44)->click();
        QCOMPARE(manager.SkinName(), expected.at(44));
    }

    // The columns work from the keyboard: arrows move within and across
    // columns, Enter chooses.
    void columnsByKeyboard()
    {
        QTemporaryDir dir;
        for (int i = 0; i < 25; ++i)
            touch(dir.filePath(QStringLiteral("Skin %1.qss").arg(i, 2, 10, QChar('0'))));
        TSkinManager manager;
        manager.setActive(false);
        manager.setSkinDirectory(dir.path());
        QMenu embedded, external;
        TSkinMenus menus(&manager, &embedded, &external);
        menus.PopupMenu1Popup();
        TSkinColumns* columns = menus.columns();
        columns->setParent(nullptr);
        columns->show();
        QVERIFY(QTest::qWaitForWindowActive(columns));
        const auto buttons = columns->buttons();
        buttons.at(0)->setFocus();
        QTest::keyClick(buttons.at(0), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), buttons.at(1));
        QTest::keyClick(buttons.at(1), Qt::Key_Right);
        QCOMPARE(QApplication::focusWidget(), buttons.at(21));
        QTest::keyClick(buttons.at(21), Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), buttons.at(20));
        QTest::keyClick(buttons.at(20), Qt::Key_Return);
        QCOMPARE(manager.SkinName(), QStringLiteral("Skin 20"));
        QVERIFY(menus.externalActions().at(20)->isChecked());
        delete columns;
    }

    // Opened as a menu, the list takes the keyboard itself, on the ticked skin.
    void openedColumnsTakeTheKeyboard()
    {
        QTemporaryDir dir;
        for (const char* name : {"Alpha", "Beta", "Gamma"})
            touch(dir.filePath(QStringLiteral("%1.qss").arg(QLatin1String(name))));
        TSkinManager manager;
        manager.setActive(false);
        manager.setSkinDirectory(dir.path());
        manager.setSkinName(QStringLiteral("Beta"));
        QMenu embedded, external;
        TSkinMenus menus(&manager, &embedded, &external);
        menus.PopupMenu1Popup();
        external.popup(QPoint(10, 10));
        QVERIFY(QTest::qWaitForWindowExposed(&external));
        const auto buttons = menus.columns()->buttons();
        QTRY_COMPARE(QApplication::focusWidget(), buttons.at(1));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(manager.SkinName(), QStringLiteral("Gamma"));
        external.hide();
    }

    void emptySkinFolderLeavesExternalMenuEmpty()
    {
        QTemporaryDir dir;
        TSkinManager manager;
        manager.setActive(false);
        manager.setSkinDirectory(dir.path());
        QMenu embedded, external;
        TSkinMenus menus(&manager, &embedded, &external);
        menus.PopupMenu1Popup();
        QVERIFY(external.isEmpty());
        QCOMPARE(embedded.actions().size(), 4);
        QVERIFY(embedded.actions().first()->isChecked()); // the start skin
    }

    // The whole chain through the main window: first opening of the menu
    // builds the lists; a choice moves the tick and bold, the frame hears
    // before and after; the chooser shows the new name.
    void ticksAfterChange()
    {
        QTemporaryDir dir;
        touch(dir.filePath("Rock & Roll.qss"));
        touch(dir.filePath("Graphite.qss"));
        QFile::remove(m_ini);
        WriteIniStr("Control", "SkinDirectory", dir.path(), m_ini);
        TMainForm form(nullptr, m_ini);
        QFile::remove(m_ini);
        form.CreateNewFrame(&CountingFrame::staticMetaObject, nullptr);
        auto* frame = qobject_cast<CountingFrame*>(form.CurrentFrame());
        QVERIFY(frame);

        auto* embedded = form.mainMenu()->findChild<QMenu*>("EmbeddedSkins");
        auto* external = form.mainMenu()->findChild<QMenu*>("ExternalSkins");
        QVERIFY(embedded->isEmpty());
        emit form.mainMenu()->aboutToShow();
        TSkinMenus* menus = form.skinMenus();
        QCOMPARE(menus->embeddedActions().size(), 4);
        QCOMPARE(menus->externalActions().size(), 2);
        QVERIFY(!external->isEmpty());

        QAction* leather = menus->embeddedActions().at(0);
        QAction* flat = menus->embeddedActions().at(1);
        QVERIFY(leather->isChecked());
        flat->trigger();
        QCOMPARE(form.skinManager()->SkinName(), QStringLiteral("Flat Box (internal)"));
        QVERIFY(flat->isChecked());
        QVERIFY(flat->font().bold());
        QVERIFY(!leather->isChecked());
        QVERIFY(!leather->font().bold());
        QCOMPARE(frame->before, 1);
        QCOMPARE(frame->after, 1);
        QCOMPARE(form.skinSelector()->button()->text(), QStringLiteral("Flat Box (internal)"));
        QCOMPARE(qApp->styleSheet(), form.skinManager()->styleSheetOf("Flat Box (internal)"));

        // A name with an ampersand survives the menu.
        QAction* rock = menus->externalActions().at(1);
        QCOMPARE(rock->text(), QStringLiteral("Rock && Roll"));
        rock->trigger();
        QCOMPARE(form.skinManager()->SkinName(), QStringLiteral("Rock & Roll"));
        QVERIFY(rock->isChecked());
        QVERIFY(rock->font().bold());
        QVERIFY(!flat->isChecked());
        QVERIFY(!menus->columns()->buttons().at(0)->isChecked());
        QVERIFY(menus->columns()->buttons().at(1)->isChecked());
        QCOMPARE(frame->after, 2);

        // A name no skin has: the plain look and no tick anywhere.
        form.skinManager()->setSkinName("Vanished");
        QVERIFY(qApp->styleSheet().isEmpty());
        for (QAction* a : menus->embeddedActions() + menus->externalActions())
            QVERIFY(!a->isChecked());
        qApp->setStyleSheet(QString());
    }

    // Skin folder, name and on/off state: applied at start, stored at closing.
    void settingsRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("ownFolder");
        QTest::newRow("nothing stored") << QByteArray() << "Notes Leather (internal)" << true << false;
        QTest::newRow("embedded, on")
            << QByteArray("[Control]\nSkinName=SketchPad (internal)\nSkinActive=1\n")
            << "SketchPad (internal)" << true << false;
        QTest::newRow("SkinActive=2 is off")
            << QByteArray("[Control]\nSkinName=Flat Box (internal)\nSkinActive=2\n") << "Flat Box (internal)"
            << false << false;
        QTest::newRow("external from own folder")
            << QByteArray("[Control]\nSkinName=Meadow\nSkinActive=1\n") << "Meadow" << true << true;
    }
    void settingsRoundTrip()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, name);
        QFETCH(bool, active);
        QFETCH(bool, ownFolder);
        QTemporaryDir skins;
        touch(skins.filePath("Meadow.qss"), "QMainWindow { background-color: #f1f5ec; }\n");
        QFile::remove(m_ini);
        if (!stored.isEmpty()) {
            QFile f(m_ini);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(stored);
        }
        if (ownFolder)
            WriteIniStr("Control", "SkinDirectory", skins.path(), m_ini);

        auto* form = new TMainForm(nullptr, m_ini);
        TSkinManager* m = form->skinManager();
        const QString folder =
            ownFolder ? skins.path() : QDir(QCoreApplication::applicationDirPath()).filePath("Skins");
        QCOMPARE(m->SkinDirectory(), folder);
        QCOMPARE(m->SkinName(), name);
        QCOMPARE(m->Active(), active);
        QCOMPARE(qApp->styleSheet(), active ? m->styleSheetOf(name) : QString());
        if (active)
            QVERIFY(!qApp->styleSheet().isEmpty());

        // A change of skin is what closing stores.
        m->setSkinName("Notes Plastic (internal)");
        form->show();
        form->close();
        QCOMPARE(ReadIniString("Control", "SkinName", m_ini), QStringLiteral("Notes Plastic (internal)"));
        QCOMPARE(ReadIniString("Control", "SkinDirectory", m_ini), folder);
        QCOMPARE(ReadIniString("Control", "SkinActive", m_ini), QString(active ? "1" : "0"));
        delete form;
        QFile::remove(m_ini);
        qApp->setStyleSheet(QString());
    }

    void previewSwitch_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("on");
        QTest::newRow("given") << QStringList({"quorvel_System", "/acpreview"}) << true;
        QTest::newRow("capitals") << QStringList({"quorvel_System", "/ACPREVIEW"}) << false;
        QTest::newRow("mixed case") << QStringList({"quorvel_System", "/AcPreview"}) << false;
        QTest::newRow("no argument") << QStringList({"quorvel_System"}) << false;
        QTest::newRow("not first") << QStringList({"quorvel_System", "x", "/acpreview"}) << false;
        QTest::newRow("first of several") << QStringList({"quorvel_System", "/acpreview", "x"}) << true;
        QTest::newRow("other dash") << QStringList({"quorvel_System", "-acpreview"}) << false;
    }
    void previewSwitch()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, on);
        QCOMPARE(ScalingRules::previewSwitch(arguments), on);
    }

    // With the effect on, button images are drawn in greys.
    void discoloredGlyphs()
    {
        QPixmap red(16, 16);
        red.fill(QColor(220, 20, 20));
        {
            TDisplayScaler scaler;
            scaler.setDiscoloredGlyphs(true);
            QToolButton button;
            button.setIcon(QIcon(red));
            button.show();
            const QColor c = button.icon().pixmap(16, 16).toImage().pixelColor(8, 8);
            QCOMPARE(c.red(), c.green());
            QCOMPARE(c.green(), c.blue());
        }

        TDisplayScaler plain;
        QToolButton coloured;
        coloured.setIcon(QIcon(red));
        coloured.show();
        QCOMPARE(coloured.icon().pixmap(16, 16).toImage().pixelColor(8, 8), QColor(220, 20, 20));
    }

    void chooserListsEverySkin()
    {
        QTemporaryDir dir;
        touch(dir.filePath("Graphite.qss"));
        TSkinManager manager;
        manager.setActive(false);
        manager.setSkinDirectory(dir.path());
        TSkinSelector selector(&manager);
        emit selector.previewMenu()->aboutToShow();
        const auto previews = selector.previewMenu()->findChildren<QToolButton*>("SkinPreview");
        QCOMPARE(previews.size(), 5);
        QCOMPARE(previews.last()->accessibleName(), QStringLiteral("Graphite"));
        QVERIFY(!previews.first()->icon().isNull());
        previews.at(2)->click();
        QCOMPARE(manager.SkinName(), QStringLiteral("Notes Plastic (internal)"));
        selector.refresh();
        QCOMPARE(selector.button()->text(), QStringLiteral("Notes Plastic (internal)"));
    }

    // The opened chooser takes the keyboard on the skin in use.
    void chooserTakesTheKeyboard()
    {
        QTemporaryDir dir;
        TSkinManager manager;
        manager.setActive(false);
        manager.setSkinDirectory(dir.path());
        manager.setSkinName(QStringLiteral("Flat Box (internal)"));
        TSkinSelector selector(&manager);
        selector.show();
        QVERIFY(QTest::qWaitForWindowExposed(&selector));
        selector.previewMenu()->popup(QPoint(10, 10));
        QVERIFY(QTest::qWaitForWindowExposed(selector.previewMenu()));
        const auto previews = selector.previewMenu()->findChildren<QToolButton*>("SkinPreview");
        QTRY_COMPARE(QApplication::focusWidget(), previews.at(1));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(manager.SkinName(), QStringLiteral("Notes Plastic (internal)"));
    }
};

QTEST_MAIN(TestSkins)
#include "tst_skins.moc"
