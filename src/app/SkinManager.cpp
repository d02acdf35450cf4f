/*
 * Holds the skin choice, the skinning switch and the display scale, and turns them into one
 * application-wide Qt style sheet. A skin's text comes from the embedded resources or, failing
 * those, from a .qss file or a folder's skin.qss in the skin directory, with relative image urls
 * made absolute. apply builds the sheet from the current name and scale factor and sets it only
 * when it differs. setSkinName, setActive and every scale change go through apply; scale changes
 * also pass the factor to the display scaler and emit scaleChanged.
 */
#include "SkinManager.h"

#include "DisplayScaler.h"
#include "ScalingRules.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScreen>
#include <QWidget>

// Resources of a static library are registered by hand.
static void initSkinResources()
{
    // Kept outside the namespace, since Q_INIT_RESOURCE has to be used at global scope.
    Q_INIT_RESOURCE(Skins);
}

namespace quorvel {

const QString TSkinManager::kStartSkin = QStringLiteral("Notes Leather (internal)");

namespace {
struct Embedded
{
    const char* name;
    const char* resource;
};
constexpr Embedded kEmbedded[] = {
    {"Notes Leather (internal)", ":/skins/NotesLeather.qss"},
    {"Flat Box (internal)", ":/skins/FlatBox.qss"},
    {"Notes Plastic (internal)", ":/skins/NotesPlastic.qss"},
    {"SketchPad (internal)", ":/skins/SketchPad.qss"},
};

QString readText(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(f.readAll());
}

// Images of a skin in a folder are named relative to that folder.
QString anchorUrls(const QString& sheet, const QString& folder)
{
    static const QRegularExpression url(
        QStringLiteral("url\\(\\s*[\"']?(?![:/]|[A-Za-z]+:)([^)\"']+)[\"']?\\s*\\)"));
    QString out = sheet;
    // Unquoted and quoted relative urls become quoted absolute ones, while urls starting with ':'
    // (resources), '/' or a scheme such as 'http:' are left alone; in folder /s/Blue,
    // url(img/a.png) becomes url("/s/Blue/img/a.png").
    out.replace(url, QStringLiteral("url(\"") + QDir(folder).absolutePath() + QStringLiteral("/\\1\")"));
    return out;
}
} // namespace

TSkinManager::TSkinManager(QObject* parent) : QObject(parent), m_scaler(new TDisplayScaler(this))
{
    initSkinResources();
}

TSkinManager::~TSkinManager()
{
    // The skin goes with the window that chose it.
    if (qApp && !m_applied.isEmpty() && qApp->styleSheet() == m_applied)
        qApp->setStyleSheet(QString());
}

const QStringList& TSkinManager::embeddedSkinNames()
{
    static const QStringList names = [] {
        QStringList l;
        for (const auto& e : kEmbedded)
            l << QString::fromLatin1(e.name);
        return l;
    }();
    return names;
}

void TSkinManager::GetExternalSkinNames(QStringList& names) const
{
    names.clear();
    if (m_directory.isEmpty())
        return;
    const QDir dir(m_directory);
    if (!dir.exists())
        return;
    const auto entries = dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& fi : entries) {
        QString name;
        if (fi.isDir() && QFileInfo::exists(QDir(fi.absoluteFilePath()).filePath(QStringLiteral("skin.qss"))))
            name = fi.fileName();
        else if (fi.isFile() && fi.suffix().compare(QLatin1String("qss"), Qt::CaseInsensitive) == 0)
            name = fi.completeBaseName();
        // A file Blue.qss and a folder Blue holding skin.qss both give the name Blue, which is
        // listed once.
        if (!name.isEmpty() && !names.contains(name))
            names << name;
    }
}

QString TSkinManager::styleSheetOf(const QString& name) const
{
    for (const auto& e : kEmbedded) {
        if (name == QLatin1String(e.name))
            return readText(QString::fromLatin1(e.resource));
    }
    if (m_directory.isEmpty() || name.isEmpty())
        return {};
    const QDir dir(m_directory);
    const QString file = dir.filePath(name + QStringLiteral(".qss"));
    // A Name.qss file wins over a Name folder holding skin.qss.
    if (QFileInfo(file).isFile())
        return anchorUrls(readText(file), m_directory);
    const QString folder = dir.filePath(name);
    const QString inFolder = QDir(folder).filePath(QStringLiteral("skin.qss"));
    if (QFileInfo(inFolder).isFile())
        return anchorUrls(readText(inFolder), folder);
    return {};
}

void TSkinManager::setSkinName(const QString& name)
{
    // Colour adjustments of one skin mean nothing to another.
    setColourAdjustment(0, 0, 0);
    // BeforeChange fires while SkinName still returns the old name, and AfterChange fires once the
    // new sheet is applied.
    emit BeforeChange();
    m_name = name;
    apply();
    emit AfterChange();
}

void TSkinManager::setActive(bool on)
{
    if (on == m_active)
        return;
    m_active = on;
    apply();
}

void TSkinManager::setColourAdjustment(int hue, int saturation, int brightness)
{
    m_hue = hue;
    m_saturation = saturation;
    m_brightness = brightness;
}

bool TSkinManager::discoloredGlyphs() const
{
    return m_scaler->discoloredGlyphs();
}

void TSkinManager::setDiscoloredGlyphs(bool on)
{
    m_scaler->setDiscoloredGlyphs(on);
}

void TSkinManager::apply()
{
    QString sheet;
    if (m_active) {
        // An unknown name keeps the plain look rather than a half-styled one.
        sheet = ScalingRules::scaleStyleSheet(styleSheetOf(m_name), scaleFactor());
    }
    // The call is skipped when nothing changes, because setting an application style sheet
    // restyles every widget; the second test catches a sheet that other code replaced.
    if (sheet == m_applied && qApp->styleSheet() == sheet)
        return;
    m_applied = sheet;
    qApp->setStyleSheet(sheet);
}

int TSkinManager::monitorPPI(const QWidget* w)
{
    QScreen* screen = w ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return ScalingRules::DesignPPI;
    // Returns physical pixels per inch: a screen at 96 logical DPI with device pixel ratio 1.5
    // gives 144.
    return qRound(screen->logicalDotsPerInch() * screen->devicePixelRatio());
}

int TSkinManager::currentPPI() const
{
    return m_mode == ScaleMode::smCustomPPI ? m_ppi : monitorPPI();
}

double TSkinManager::scaleFactor() const
{
    // The platform already draws at the monitor's scale; custom mode adds
    // what is missing to reach the chosen value.
    if (m_mode != ScaleMode::smCustomPPI)
        return 1.0;
    // For example, 144 chosen on a 96 PPI monitor gives 1.5, while the platform's own mode gives
    // 1.0 whatever m_ppi holds.
    return double(m_ppi) / double(monitorPPI());
}

void TSkinManager::setScaleMode(ScaleMode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    applyScale();
}

void TSkinManager::setPixelsPerInch(int ppi)
{
    ppi = qBound(ScalingRules::MinPPI, ppi, ScalingRules::MaxPPI);
    if (ppi == m_ppi)
        return;
    m_ppi = ppi;
    if (m_mode == ScaleMode::smCustomPPI)
        applyScale();
}

void TSkinManager::animatedRescale(int ppi)
{
    // Compared with the scale in force, so asking for the monitor's own value in platform mode
    // keeps that mode; any other value forces custom mode.
    if (ppi == currentPPI())
        return;
    m_ppi = qBound(ScalingRules::MinPPI, ppi, ScalingRules::MaxPPI);
    m_mode = ScaleMode::smCustomPPI;
    applyScale();
}

void TSkinManager::applyScale()
{
    // The scaler gets the new factor before the sheet is rebuilt at that factor, and listeners
    // hear scaleChanged last.
    m_scaler->setFactor(scaleFactor());
    apply();
    emit scaleChanged();
}

} // namespace quorvel
