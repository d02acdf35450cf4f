#pragma once

#include <QString>

namespace quorvel {

// Account passwords are stored as argon2id hash strings.
QString hashPassword(const QString& password);
// True when `stored` is a hash string that `password` verifies against.
bool verifyPassword(const QString& password, const QString& stored);
// True when `stored` looks like a hash string of ours (not a legacy plain value).
bool isPasswordHash(const QString& stored);

} // namespace quorvel
