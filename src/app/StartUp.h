#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace quorvel {

class TMainForm;

inline const QString kConnectionFailedText =
    QStringLiteral("System Connection Failed, Please contact your System Administrator!");
inline const QString kConnectionFailedCaption = QStringLiteral("Connection error");

// Starts the connection step on a pool thread. When it succeeds,
// `con_stat` becomes "ok" and `connected` runs on the user-interface thread;
// when it fails, the one error message is shown and the run ends.
void startConnection(TMainForm* mainForm, const QString& iniPath, std::function<void()> connected);

} // namespace quorvel
