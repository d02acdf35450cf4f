#pragma once

#include <QString>

namespace quorvel {

// What the window shows while the data module re-establishes a lost
// connection: a busy cursor and a text in the main window's status bar.
// Given to TDataCon::setReconnectNotice.
void showReconnecting(bool reconnecting);

extern const QString kReconnectingText;

} // namespace quorvel
