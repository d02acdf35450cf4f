#pragma once

#include <QFlags>
#include <QString>
#include <cstdint>

namespace quorvel {

enum TPasswordMode : unsigned {
    pmLower = 0x1,
    pmUpper = 0x2,
    pmNumbers = 0x4,
    pmExtra = 0x8,
};
Q_DECLARE_FLAGS(TPasswordModes, TPasswordMode)
Q_DECLARE_OPERATORS_FOR_FLAGS(TPasswordModes)

inline constexpr char cLower[] = "abcdefghijklmnopqrstuvwxyz";
inline constexpr char cUpper[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
inline constexpr char cNumbers[] = "0123456789";
inline constexpr char cExtra[] = "_.";

inline const TPasswordModes kAllPasswordModes = pmLower | pmUpper | pmNumbers | pmExtra;

// A new password of `length` characters: each character's class is drawn at
// random; a capital and an extra character are used at most once each.
// When the modes cannot supply `length` characters (only pmUpper and
// pmExtra), the password ends once they are used up. Drawn with the
// operating system's secure generator.
QString GeneratePassword(int length, TPasswordModes modes);

// A whole number drawn uniformly from 0 up to (excluding) 10^digits, with
// the secure generator; digits is at most 9.
std::uint32_t RandomCode(unsigned digits);

} // namespace quorvel
