/*
 * Connects to a Firebird/InterBase server through Qt's QIBASE driver. ServerParams builds the
 * connection settings from a parameter list, falling back to environment variables and to files
 * under QVUTEIS_FB_ROOT. TServerConnection owns one named QSqlDatabase connection, opened in the
 * constructor, and tracks a single transaction in m_inTransaction, which StartTransaction, Commit,
 * Rollback and Run keep in step. Failed SQL is turned by RaiseSqlError into EUpdateConflict for
 * lock conflicts and EDatabaseError otherwise. Run retries its work in a fresh transaction after
 * an update conflict.
 */
#include "ServerConnection_p.h"

#include <QAtomicInt>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlRecord>

namespace db::sql {

bool IsServerDriver(const QString &driverName)
{
    // Matching ignores surrounding spaces and case, so " firebird" counts.
    const QString d = driverName.trimmed().toUpper();
    return d == QLatin1String("INTRBASE") || d == QLatin1String("FIREBIRD") || d == QLatin1String("QIBASE");
}

namespace {

QString rootFile(const QString &name)
{
    // An unset or empty variable yields an empty path, and callers check for that before opening
    // the file.
    const QByteArray root = qgetenv("QVUTEIS_FB_ROOT");
    if (root.isEmpty())
        return QString();
    return QFile::decodeName(root) + QLatin1Char('/') + name;
}

QString readRootSetting(const QString &key)
{
    QFile f(rootFile(QStringLiteral("server.env")));
    if (f.fileName().isEmpty() || !f.open(QIODevice::ReadOnly))
        return QString();
    // The first line starting with "KEY=" wins, and the value is trimmed, which also drops a
    // trailing carriage return.
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key.toLatin1() + '='))
            return QString::fromUtf8(line.mid(key.size() + 1)).trimmed();
    return QString();
}

} // namespace

QString EnvironmentPassword()
{
    // Lookup order: QVUTEIS_FB_PASSWORD, then ISC_PASSWORD, then the password file; the first
    // non-empty value wins.
    for (const char *var : {"QVUTEIS_FB_PASSWORD", "ISC_PASSWORD"}) {
        const QByteArray v = qgetenv(var);
        if (!v.isEmpty())
            return QString::fromUtf8(v);
    }
    QFile f(rootFile(QStringLiteral("password")));
    if (!f.fileName().isEmpty() && f.open(QIODevice::ReadOnly))
        return QString::fromUtf8(f.readAll()).trimmed();
    return QString();
}

QString EnvironmentServer()
{
    const QString host = readRootSetting(QStringLiteral("HOST"));
    const QString port = readRootSetting(QStringLiteral("PORT"));
    // Both settings are required; HOST=localhost and PORT=3050 give "localhost/3050".
    if (host.isEmpty() || port.isEmpty())
        return QString();
    return host + QLatin1Char('/') + port;
}

TServerParams ServerParams(const classes::TStringList &params)
{
    TServerParams p;
    QString server = params.Values(QStringLiteral("SERVER NAME")).trimmed();
    if (!server.isEmpty()) {
        // host[/port]:path; a lone path (a drive letter aside) is on the local host.
        const int colon = server.indexOf(QLatin1Char(':'));
        // A colon at index 0 or 1 leaves the whole value as a path, so "C:\data\x.fdb" is local.
        // "srv/3050:/data/x.fdb" gives host srv, port 3050 and path /data/x.fdb.
        if (colon > 1) {
            QString hostPart = server.left(colon);
            p.path = server.mid(colon + 1);
            const int slash = hostPart.indexOf(QLatin1Char('/'));
            if (slash >= 0) {
                bool ok = false;
                p.port = hostPart.mid(slash + 1).toInt(&ok);
                if (!ok || p.port <= 0 || p.port > 65535)
                    throw EDatabaseError(QStringLiteral("Invalid server port in SERVER NAME"));
                hostPart = hostPart.left(slash);
            }
            p.host = hostPart;
        } else {
            p.path = server;
        }
    }
    // Parts from SERVER NAME take precedence; the HOST, PORT and DATABASE parameters only fill
    // what it left empty.
    if (p.host.isEmpty())
        p.host = params.Values(QStringLiteral("HOST")).trimmed();
    // A port of 0 means none was given, and the constructor then leaves the driver's default port.
    if (!p.port && !params.Values(QStringLiteral("PORT")).trimmed().isEmpty()) {
        bool ok = false;
        p.port = params.Values(QStringLiteral("PORT")).trimmed().toInt(&ok);
        if (!ok || p.port <= 0 || p.port > 65535)
            throw EDatabaseError(QStringLiteral("Invalid server port"));
    }
    if (p.path.isEmpty())
        p.path = params.Values(QStringLiteral("DATABASE")).trimmed();
    if (p.host.isEmpty())
        p.host = QStringLiteral("127.0.0.1");
    p.user = params.Values(QStringLiteral("USER NAME")).trimmed();
    if (p.user.isEmpty())
        p.user = QStringLiteral("SYSDBA");
    // The password is taken untrimmed, unlike the other values.
    p.password = params.Values(QStringLiteral("PASSWORD"));
    if (p.password.isEmpty())
        p.password = EnvironmentPassword();
    p.charset = params.Values(QStringLiteral("CHARSET")).trimmed().toUpper();
    if (p.charset.isEmpty())
        p.charset = QStringLiteral("UTF8");
    // The charset is pasted into the driver's connect options, so only a plain name of up to 31
    // characters is accepted.
    static const QRegularExpression charsetName(QStringLiteral("^[A-Z0-9_]{1,31}$"));
    if (!charsetName.match(p.charset).hasMatch())
        throw EDatabaseError(QStringLiteral("Invalid character set name"));
    // A missing or non-numeric value gives 0, meaning no retries; anything else is clamped to
    // 0..100.
    p.retries = qBound(0, params.Values(QStringLiteral("UPDATE RETRIES")).trimmed().toInt(), 100);
    // These checks come after the fallbacks, so an environment password or a DATABASE value
    // satisfies them.
    if (p.path.isEmpty())
        throw EDatabaseError(QStringLiteral("Missing database path (SERVER NAME=host/port:path)"));
    if (p.password.isEmpty())
        throw EDatabaseError(QStringLiteral("Missing password for the database server (PASSWORD parameter or QVUTEIS_FB_PASSWORD)"));
    return p;
}

QString QuoteIdentifier(const QString &name)
{
    // Names are limited to 63 characters. Because a double quote is rejected, the name can be
    // wrapped in quotes without escaping.
    if (name.isEmpty() || name.size() > 63)
        throw EDatabaseError(QStringLiteral("Invalid SQL name '%1'").arg(name.left(80)));
    for (const QChar c : name)
        if (c.unicode() < 32 || c == QLatin1Char('"') || c.unicode() == 127)
            throw EDatabaseError(QStringLiteral("Invalid SQL name '%1'").arg(name.left(80)));
    return QLatin1Char('"') + name + QLatin1Char('"');
}

bool IsUpdateConflict(const QSqlError &error)
{
    // Both texts are searched case-insensitively, so the phrase may come from either the server or
    // the driver.
    const QString t = (error.databaseText() + QLatin1Char(' ') + error.driverText()).toLower();
    return t.contains(QLatin1String("update conflicts with concurrent update"))
        || t.contains(QLatin1String("deadlock")) || t.contains(QLatin1String("lock conflict"));
}

QString ChangedByOtherMessage()
{
    return QStringLiteral("O registro foi alterado por outro usuário depois de lido. Nada foi gravado; "
                          "leia o registro de novo e refaça a alteração.");
}

QString UpdateConflictMessage()
{
    return QStringLiteral("Outro usuário está alterando este registro ao mesmo tempo. "
                          "A operação foi desfeita; tente de novo.");
}

QString DeletedByOtherMessage()
{
    return QStringLiteral("O registro foi excluído por outro usuário. Nada foi gravado.");
}

void RaiseSqlError(const QString &what, const QSqlError &error)
{
    // A conflict raises a fixed user message and drops the server's text. Otherwise the database
    // text is used, or the driver text when it is blank.
    if (IsUpdateConflict(error))
        throw EUpdateConflict(UpdateConflictMessage());
    QString reason = error.databaseText().trimmed();
    if (reason.isEmpty())
        reason = error.driverText().trimmed();
    throw EDatabaseError(what + QStringLiteral(": ") + reason);
}

TServerConnection::TServerConnection(const TServerParams &params) : m_params(params)
{
    // The shared atomic counter gives each instance a distinct connection name, so several
    // connections can coexist in Qt's connection registry.
    static QAtomicInt counter;
    m_name = QStringLiteral("qvuteis-server-%1").arg(counter.fetchAndAddOrdered(1));
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QIBASE")))
        throw EDatabaseError(QStringLiteral("The QIBASE SQL driver is missing (install libqt6sql6-ibase)"));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), m_name);
    db.setHostName(params.host);
    if (params.port)
        db.setPort(params.port);
    db.setDatabaseName(params.path);
    db.setUserName(params.user);
    db.setPassword(params.password);
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=") + params.charset);
    if (!db.open()) {
        const QSqlError e = db.lastError();
        // The local handle is released before removeDatabase, so the connection is no longer in
        // use when it is removed.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        const QString where = params.host + (params.port ? QLatin1Char('/') + QString::number(params.port) : QString())
            + QLatin1Char(':') + params.path;
        RaiseSqlError(QStringLiteral("Cannot connect to the database server %1").arg(where), e);
    }
}

TServerConnection::~TServerConnection()
{
    {
        // The inner scope destroys this handle before removeDatabase runs, and an open transaction
        // is rolled back rather than committed.
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen()) {
            if (m_inTransaction)
                db.rollback();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(m_name);
}

// Passing false returns the registered connection without reopening it.
QSqlDatabase TServerConnection::Database() const { return QSqlDatabase::database(m_name, false); }

void TServerConnection::StartTransaction()
{
    if (m_inTransaction)
        throw EDatabaseError(QStringLiteral("A transaction is already active"));
    QSqlDatabase db = Database();
    if (!db.transaction())
        RaiseSqlError(QStringLiteral("Cannot start a transaction"), db.lastError());
    m_inTransaction = true;
}

void TServerConnection::Commit()
{
    if (!m_inTransaction)
        throw EDatabaseError(QStringLiteral("No transaction is active"));
    QSqlDatabase db = Database();
    // On failure the transaction is rolled back and the flag cleared before raising, so a new
    // transaction can be started afterwards.
    if (!db.commit()) {
        const QSqlError e = db.lastError();
        db.rollback();
        m_inTransaction = false;
        RaiseSqlError(QStringLiteral("Commit failed"), e);
    }
    m_inTransaction = false;
}

void TServerConnection::Rollback()
{
    if (!m_inTransaction)
        return;
    QSqlDatabase db = Database();
    // The flag is cleared before the rollback is attempted, so even a failed rollback leaves no
    // transaction marked active.
    m_inTransaction = false;
    if (!db.rollback())
        RaiseSqlError(QStringLiteral("Rollback failed"), db.lastError());
}

QSqlQuery TServerConnection::Exec(const QString &sql, const QVariantMap &params)
{
    // Parameter keys are given without the colon; {"n", table} binds ":n".
    QSqlQuery q(Database());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        RaiseSqlError(QStringLiteral("Invalid SQL"), q.lastError());
    for (auto it = params.begin(); it != params.end(); ++it)
        q.bindValue(QLatin1Char(':') + it.key(), it.value());
    if (!q.exec())
        RaiseSqlError(QStringLiteral("SQL failed"), q.lastError());
    return q;
}

void TServerConnection::Run(const std::function<void()> &work, int retries)
{
    // Inside a caller's transaction the work runs once, with no retry. A conflict rolls back the
    // caller's transaction and rethrows, while any other exception leaves that transaction open
    // for the caller.
    if (m_inTransaction) {
        try {
            work();
        } catch (const EUpdateConflict &) {
            // The caller's transaction cannot go on after a conflict.
            try {
                Rollback();
            } catch (...) {
            }
            throw;
        }
        return;
    }
    // Each attempt gets its own transaction; retries = 2 allows up to three attempts. Rollback
    // errors are swallowed so the original exception propagates.
    for (int attempt = 0;; ++attempt) {
        StartTransaction();
        try {
            work();
            Commit();
            return;
        } catch (const EUpdateConflict &) {
            try {
                Rollback();
            } catch (...) {
            }
            if (attempt >= retries)
                throw;
        } catch (...) {
            try {
                Rollback();
            } catch (...) {
            }
            throw;
        }
    }
}

bool TServerConnection::TableExists(const QString &table)
{
    // The table name is compared exactly as given; no case folding happens here.
    QSqlQuery q = Exec(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :n"),
                       {{QStringLiteral("n"), table}});
    return q.next() && q.value(0).toInt() > 0;
}

} // namespace db::sql
