#pragma once

#include <QString>

namespace quorvel {

// The texts of an amount of the numeric(15,2) columns, shared by the amount
// box, the editors' rules and their questions.
namespace AmountText {

// Digits before the point a numeric(15,2) holds.
constexpr int kWholeDigits = 13;
constexpr int kDecimals = 2;

// The plain number that is saved: "12345.50" -> "12345.5", "" / "0.00" /
// "." -> "0", ".5" -> "0.5".
QString plain(const QString& value);
// As the program shows an amount: "12345.5" -> "12,345.50".
QString shown(const QString& value);

} // namespace AmountText

} // namespace quorvel
