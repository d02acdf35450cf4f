#include "StartUp.h"

#include "AsyncAwait.h"
#include "DataConn.h"
#include "Errors.h"
#include "MessageBoxes.h"
#include "StartUpWork.h"
#include "quorvelSystem_app.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <memory>

namespace quorvel {
namespace {
struct Outcome
{
    enum Kind { Ok, SettingsFailed, ConnectionFailed } kind = Ok;
    QString text;
};

// The start-up window's statements go out as soon as the connection stands.
// When their results are back within a moment the window finds them ready
// and the sign-in follows at once; a larger register shows the window (and
// its progress) after that moment, and the window's work waits for the
// results still on their way. Should the fetch fail, the window runs the
// statements itself and reports what failed.
constexpr int kShowWindowAfterMs = 150;

void fetchThenContinue(QPointer<TMainForm> form, const std::function<void()>& connected)
{
    TDataCon* data = DataCon;
    const QString version = data->currentversion;
    StartUpWork::beginFetchAhead(*data, version);
    auto continued = std::make_shared<bool>(false);
    const auto next = [continued, connected] {
        if (*continued)
            return;
        *continued = true;
        if (connected)
            connected();
    };
    QTimer::singleShot(kShowWindowAfterMs, form ? static_cast<QObject*>(form.data()) : qApp, next);
    AsyncAwait(
        [data, version] {
            try {
                StartUpWork::fetchAhead(*data, version);
            } catch (const std::exception&) {
            }
        },
        next);
}
} // namespace

void startConnection(TMainForm* mainForm, const QString& iniPath, std::function<void()> connected)
{
    auto outcome = std::make_shared<Outcome>();
    QPointer<TMainForm> form(mainForm);
    AsyncAwait(
        [outcome, iniPath] {
            try {
                DataCon->connectFromSettings(iniPath);
            } catch (const ConversionError& e) {
                outcome->kind = Outcome::SettingsFailed;
                outcome->text = e.text();
            } catch (const std::exception&) {
                // The server's own text is not shown: it may name hosts and users.
                outcome->kind = Outcome::ConnectionFailed;
            }
        },
        [outcome, form, connected = std::move(connected)] {
            if (outcome->kind == Outcome::Ok) {
                DataCon->con_stat = QStringLiteral("ok");
                fetchThenContinue(form, connected);
                return;
            }
            if (outcome->kind == Outcome::SettingsFailed)
                Msg::error(form, outcome->text, QStringLiteral("Settings error"));
            else
                Msg::error(form, kConnectionFailedText, kConnectionFailedCaption);
            DataCon->close();
            TMainForm::terminateApplication();
        });
}

} // namespace quorvel
