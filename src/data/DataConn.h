#pragma once

#include "DbResult.h"

#include <QAbstractTableModel>
#include <QObject>
#include <QRecursiveMutex>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QSocketNotifier;

struct pg_conn;

namespace quorvel {

class TDataCon;

// Turns ":name" parameters into "$n" (the same name gets the same number),
// leaving string literals, quoted identifiers and "::type" casts alone.
QString bindNamedParameters(const QString& sql, QStringList* names);

// Read-only table model straight over a result: cells are converted only
// when a view asks for them, so a list of 100 000 rows opens at once.
class QueryModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QueryModel)
public:
    explicit QueryModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    // A fixed field list keeps these columns (in this order) whatever the
    // statement returns; without one the result's columns are shown.
    void setFixedFields(const QStringList& fields);
    void setResult(const DbResult& result);
    const DbResult& result() const { return m_result; }

    // Column of the model for a field name, -1 if absent.
    int fieldIndex(const QString& name) const;
    QString fieldName(int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void mapColumns();

    DbResult m_result;
    QStringList m_fixed;
    std::vector<int> m_map; // model column -> result column (-1: not in the result)
};

// A query object of the data module: a statement text with named
// parameters, its last result and a model for the grids.
class TQuery final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQuery)
public:
    TQuery(TDataCon* owner, const QString& name, const QString& sql);

    QString name() const { return objectName(); }
    const QString& sql() const { return m_sql; }
    void setSql(const QString& sql);

    // Parameter values by name (case-insensitive); an unset parameter is NULL.
    void setParam(const QString& name, const QVariant& value);
    QVariant param(const QString& name) const;
    QStringList paramNames() const;

    // Runs the statement with its parameters and keeps the result. From a
    // thread other than the model's, the model is updated on its own thread.
    const DbResult& open();
    // Keeps a result of this statement fetched by other means (the start-up
    // pipeline) as if open() had fetched it.
    const DbResult& adopt(const DbResult& result);
    const QVariantMap& params() const { return m_params; }
    void close();
    const DbResult& result() const { return m_result; }
    QueryModel* model() { return &m_model; }
    // Tells the results of two openings apart: unique in the run, 0 before
    // the first opening.
    quint64 openSerial() const { return m_openSerial; }

private:
    TDataCon* m_owner;
    quint64 m_openSerial = 0;
    QString m_sql;
    QStringList m_names;
    QVariantMap m_params; // keys lower case
    DbResult m_result;
    QueryModel m_model;
};

struct ConnectionSettings
{
    QString server;
    QString database;
    QString password; // bytes as text: each character 0..255
    QString user = QStringLiteral("postgres");
    int port = 5432;
    QString applicationName = QStringLiteral("KOBRAN");
    int connectTimeoutSeconds = 50;
    // A person's own password is typed text (UTF-8); the settings file's is
    // a byte string unscrambled from it.
    bool passwordIsUtf8 = false;
    // libpq's sslmode ("disable", "prefer", "require", "verify-ca",
    // "verify-full") and the CA file the server's certificate is checked with.
    QString sslMode;
    QString sslRootCert;
};

// The data module: the program's only database connection and its query objects.
class TDataCon final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TDataCon)
public:
    struct Component
    {
        QString name;
        TQuery* query = nullptr; // null for components that are not queries
    };

    explicit TDataCon(QObject* parent = nullptr);
    ~TDataCon() override;

    // The connection step: reads the settings file at `iniPath`, unscrambles
    // the details and connects. Throws ConversionError for a bad seed and
    // DbError when the server cannot be reached. Safe on a pool thread.
    void connectFromSettings(const QString& iniPath);
    void connectTo(const ConnectionSettings& settings);
    bool isConnected() const;
    // What the connection was made with (the password included).
    ConnectionSettings settings() const;

    // A person's sign-in: the same server and database under the person's
    // own login, whose password the server checks. On success the session
    // goes on on that connection (session setup replayed); otherwise the
    // connection stays as it was.
    enum class Login {
        SignedIn,
        WrongPassword, // no such login or a wrong password
        NotPermitted,  // the login may not log in (a suspended account)
    };
    Login signInAs(const QString& login, const QString& password);
    // Whether `password` is the current login's password (a separate,
    // short connection asks the server).
    bool passwordWorks(const QString& password) const;
    // The SCRAM-SHA-256 verifier of a password, made here so the password
    // itself never travels or is stored.
    QString passwordVerifier(const QString& password, const QString& login) const;
    // Whether the connected login is a superuser.
    bool isSuperuser();
    // Closes the connection; the program cannot go on without it, so this
    // asks for the end of the run (terminateRequested).
    void close();

    // One statement with bound parameters ($1, $2 ...). Throws DbError with
    // the server's text; text holding a NUL character is refused before it
    // is sent. A connection lost for the first time in the run is
    // re-established; a read is then repeated, while a write outside a
    // transaction runs as a transaction of its own (see transaction()).
    // The second loss ends the run.
    DbResult exec(const QString& sql, const QVariantList& params = {});
    // The same with named parameters (":value").
    DbResult execNamed(const QString& sql, const QVariantMap& params);

    // Reading statements sent together in one round trip (libpq's pipeline
    // mode), outside a transaction. Results come back in order; `beforeResult(i)`
    // runs before statement i's result is read. A statement whose rows are
    // not kept has them read and dropped as they arrive (its result keeps the
    // columns). The first failing statement's error is thrown once the
    // pipeline is read to its end; the statements after it do not run. A
    // connection lost for the first time is re-established and the
    // statements sent again.
    struct PipelineStatement
    {
        QString sql; // with named parameters (":value")
        QVariantMap params;
        bool keepRows = true;
    };
    std::vector<DbResult> execPipeline(const std::vector<PipelineStatement>& statements,
                                       const std::function<void(int)>& beforeResult = {});

    // Several statements without parameters in one text (schema and data
    // scripts of the tools and tests; never user input).
    void execScript(const QString& sql);

    // Runs `body` in one transaction: a failure rolls everything back and
    // rethrows. A write is never repeated blindly: when the connection is
    // lost (first time) the transaction's id, taken before COMMIT, tells on
    // the new session whether it committed (done, nothing repeated), was
    // aborted (the body runs once more) or cannot be known
    // (OutcomeUnknownError, nothing repeated).
    void transaction(const std::function<void()>& body);

    // Told with true when a lost connection is being re-established and with
    // false when that ends; the window shows it, the command line prints it.
    void setReconnectNotice(std::function<void(bool reconnecting)> notice)
    {
        m_reconnectNotice = std::move(notice);
    }
    // How long the one bridged loss keeps trying to reconnect.
    void setReconnectLimit(int milliseconds) { m_reconnectLimitMs = milliseconds; }
    static const QString kOutcomeUnknownText;
    bool inTransaction() const { return m_inTransaction; }

    // This client's own server session.
    int backendPid() const;

    // A statement that sets up the session (a setting, a LISTEN): run now and
    // again on every new session, so a bridged reconnect keeps it. A later
    // call with the same key replaces the earlier statement.
    void setSessionSetup(const QString& key, const QString& sql, const QVariantList& params = {});

    // The one-live-session rule across a bridged reconnect: `sql` (returning
    // one text) runs on every new session after this call, in place of the
    // sign-in's claim. "free" or "own" go on; "ended" (an abandoned session
    // was ended) claims once more; anything else means another unit holds
    // the account by now: the connection is closed, nothing more runs on it,
    // and sessionTaken() tells the window. Cleared by signInAs().
    void setSessionClaim(const QString& sql, const QVariantList& params = {});
    static const QString kSessionTakenText;

    // Server notices on `channel` (LISTEN) arrive as notified(). The socket is
    // watched from the event loop of the module's thread; notices read along
    // with another statement's result are delivered too. Notices caused by
    // this client's own statements are left out: its editors refresh anyway.
    void listen(const QString& channel);

    const std::vector<Component>& components() const { return m_components; }

    // Design fields.
    QString server;
    QString db_name;
    QString db_pass;
    int RetryCount = 0;
    // Module-wide values.
    int database_com = -1;
    QString con_stat;
    QString currentversion;
    QString apps;

    TQuery* TempQuery[8] = {};
    TQuery* Office_list = nullptr;
    TQuery* Transactions = nullptr;
    TQuery* Dep20ReportQuery = nullptr;

    static const QString kTransactionsSql;
    static const QString kOfficeListSql;
    static const QString kDep20ReportSql;
    // The session's settings, given with every connection (also a reconnection).
    static const char* const kSessionOptions;

signals:
    // The run must end: the connection was lost a second time or closed.
    void terminateRequested();
    // A notice of another client (queued: never inside a statement).
    void notified(const QString& channel, const QString& payload);
    // A lost connection was bridged: the session setup has been replayed.
    void reconnected();
    // After a bridged loss another unit held the account: the run is over.
    void sessionTaken(const QString& text);

private:
    DbResult run(const QByteArray& sql, const QVariantList& params);
    DbResult runStatement(const QByteArray& sql, const std::vector<const char*>& values);
    void recoverLostConnection();
    enum class Outcome { Committed, Aborted, Unknown };
    Outcome commitOutcome(const QString& xid);
    void afterConnect();
    void onNewSession();
    void armNotifier();
    void onSocketReadable();
    void collectNotices();
    void deliverNotices();

    pg_conn* m_conn = nullptr;
    ConnectionSettings m_settings;
    mutable QRecursiveMutex m_mutex; // libpq: never two threads on one connection
    bool m_inTransaction = false;
    bool m_lostInTransaction = false;
    std::vector<Component> m_components;

    struct SetupStatement
    {
        QString key;
        QByteArray sql;
        QVariantList params;
    };
    std::vector<SetupStatement> m_sessionSetup;
    std::optional<SetupStatement> m_sessionClaim;
    int m_sessions = 0; // sessions opened so far
    bool m_listening = false;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QList<QPair<QString, QString>> m_pendingNotices; // channel, payload
    bool m_deliveryQueued = false;
    std::function<void(bool)> m_reconnectNotice;
    int m_reconnectLimitMs = 30000;
};

// The single data module of the run.
extern TDataCon* DataCon;

} // namespace quorvel
