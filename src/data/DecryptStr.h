#pragma once

#include <QString>

namespace quorvel {

// Scrambling of the connection details in the settings file. Only the low
// byte of each character counts; the seed is used as a 16-bit key.
QString DecryptStr(const QString& s, qint64 seed);

// The installer's side: produces text that DecryptStr turns back into
// `plain` (whose characters must be 0..255). Every output character is
// U+0100 + byte, so the file never holds control characters, blanks, '=' or
// brackets that would break its line format.
QString EncryptStr(const QString& plain, qint64 seed);

} // namespace quorvel
