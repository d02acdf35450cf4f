#include "DecryptStr.h"

namespace quorvel {
namespace {
// A linear congruential step modulo 2^16. With an odd addend and a
// multiplier with M - 1 divisible by 4, the key runs through all 65536 values
// before repeating (Hull-Dobell), so no short cycle shows in long texts.
constexpr quint32 kMultiplier = 52845;
constexpr quint32 kAddend = 22719;

quint16 nextKey(quint32 b, quint32 key)
{
    return static_cast<quint16>(((b + key) * kMultiplier + kAddend) & 0xFFFFu);
}
} // namespace

QString DecryptStr(const QString& s, qint64 seed)
{
    quint32 key = static_cast<quint16>(seed & 0xFFFF);
    QString out;
    out.reserve(s.size());
    for (const QChar ch : s) {
        const quint32 b = ch.unicode() & 0xFFu;
        out.append(QChar(static_cast<ushort>(b ^ (key >> 8))));
        key = nextKey(b, key);
    }
    return out;
}

QString EncryptStr(const QString& plain, qint64 seed)
{
    quint32 key = static_cast<quint16>(seed & 0xFFFF);
    QString out;
    out.reserve(plain.size());
    for (const QChar ch : plain) {
        const quint32 b = ((ch.unicode() & 0xFFu) ^ (key >> 8)) & 0xFFu;
        out.append(QChar(static_cast<ushort>(0x100u + b)));
        key = nextKey(b, key);
    }
    return out;
}

} // namespace quorvel
