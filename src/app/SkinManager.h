#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QWidget;

namespace quorvel {

class TDisplayScaler;

enum class ScaleMode { smVCL, smCustomPPI };

// The skin manager of the main window: which skin draws
// the program (Qt style sheets, four embedded and any number in the skin
// folder), whether skinning is on, and the display scale.
class TSkinManager final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TSkinManager)
public:
    static const QString kStartSkin;

    explicit TSkinManager(QObject* parent = nullptr);
    ~TSkinManager() override;

    // The skins stored with the program, in their order.
    static const QStringList& embeddedSkinNames();
    // The style sheet of a skin, embedded or external; empty when no skin
    // has that name.
    QString styleSheetOf(const QString& name) const;
    // Names of the skins in the skin folder: every "*.qss" file (named
    // without the extension) and every folder holding a "skin.qss".
    void GetExternalSkinNames(QStringList& names) const;

    QString SkinDirectory() const { return m_directory; }
    void setSkinDirectory(const QString& dir) { m_directory = dir; }

    QString SkinName() const { return m_name; }
    // Loads and applies the skin; BeforeChange and AfterChange around it.
    void setSkinName(const QString& name);

    bool Active() const { return m_active; }
    void setActive(bool on);

    int HueOffset() const { return m_hue; }
    int Saturation() const { return m_saturation; }
    int Brightness() const { return m_brightness; }
    void setColourAdjustment(int hue, int saturation, int brightness);

    bool discoloredGlyphs() const;
    void setDiscoloredGlyphs(bool on);

    ScaleMode scaleMode() const { return m_mode; }
    void setScaleMode(ScaleMode mode);
    int PixelsPerInch() const { return m_ppi; }
    void setPixelsPerInch(int ppi);
    // The scale in force: the custom value in custom mode, else the monitor's.
    int currentPPI() const;
    // The monitor's pixels per inch as the platform scales it.
    static int monitorPPI(const QWidget* w = nullptr);
    // The factor every window is drawn at on top of the platform's scaling.
    double scaleFactor() const;
    // Rescale to `ppi` and stay in custom mode; nothing when it is in force.
    void animatedRescale(int ppi);

    // The style sheet that is applied now (empty with skinning off).
    QString appliedStyleSheet() const { return m_applied; }
    TDisplayScaler* scaler() const { return m_scaler; }

signals:
    void BeforeChange();
    void AfterChange();
    void scaleChanged();

private:
    void apply();
    void applyScale();

    QString m_directory;
    QString m_name = kStartSkin;
    bool m_active = true;
    int m_hue = 0;
    int m_saturation = 0;
    int m_brightness = 0;
    ScaleMode m_mode = ScaleMode::smVCL;
    int m_ppi = 96;
    QString m_applied;
    TDisplayScaler* m_scaler;
};

} // namespace quorvel
