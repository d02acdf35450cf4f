#include "StartUp.h"

#include "AsyncAwait.h"
#include "DataConn.h"
#include "Errors.h"
#include "MessageBoxes.h"
#include "StartUpWork.h"
#include "quorvelSystem_app.h"

#include <QPointer>
#include <memory>

namespace quorvel {
namespace {
struct Outcome
{
    enum Kind { Ok, SettingsFailed, ConnectionFailed } kind = Ok;
    QString text;
};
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
                return;
            } catch (const std::exception&) {
                // The server's own text is not shown: it may name hosts and users.
                outcome->kind = Outcome::ConnectionFailed;
                return;
            }
            // The start-up window's statements go out now, in the same
            // worker step; should they fail, that window runs them again
            // and reports what failed.
            try {
                StartUpWork::fetchAhead(*DataCon, DataCon->currentversion);
            } catch (const std::exception&) {
            }
        },
        [outcome, form, connected = std::move(connected)] {
            if (outcome->kind == Outcome::Ok) {
                DataCon->con_stat = QStringLiteral("ok");
                if (connected)
                    connected();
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
