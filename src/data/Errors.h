#pragma once

#include <QString>
#include <stdexcept>

namespace quorvel {

// Every failure that a handler must show carries the server's or library's
// own text; the error display shows `text()`.
class QuorvelError : public std::runtime_error
{
public:
    explicit QuorvelError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

class DbError final : public QuorvelError
{
public:
    DbError(const QString& text, const QString& sqlState = {}) : QuorvelError(text), m_sqlState(sqlState) {}
    const QString& sqlState() const { return m_sqlState; }

private:
    QString m_sqlState;
};

// The connection is gone and may not be re-established any more.
class ConnectionLostError final : public QuorvelError
{
public:
    using QuorvelError::QuorvelError;
};

// The connection was lost while a change was being committed and the server
// could not say afterwards whether it was: nothing was repeated.
class OutcomeUnknownError final : public QuorvelError
{
public:
    using QuorvelError::QuorvelError;
};

class IniWriteError final : public QuorvelError
{
public:
    using QuorvelError::QuorvelError;
};

class ConversionError final : public QuorvelError
{
public:
    using QuorvelError::QuorvelError;
};

} // namespace quorvel
