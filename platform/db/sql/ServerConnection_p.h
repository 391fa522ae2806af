#pragma once
// The database server behind TDatabase when its driver names one: a Firebird
// server reached through Qt's QIBASE driver. Statements are always prepared
// with named parameters; identifiers are checked and quoted.
#include "DbTypes.h"
#include "StringList.h"
#include "qvglobal.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariantMap>
#include <functional>

namespace db::sql {

/// True for the server driver names: INTRBASE, and the aliases FIREBIRD and QIBASE.
QVUTEIS_TEST_EXPORT bool IsServerDriver(const QString &driverName);

struct QVUTEIS_TEST_EXPORT TServerParams {
    QString host;      ///< empty: 127.0.0.1
    int port = 0;      ///< 0: the server's default
    QString path;      ///< database file on the server, or an alias the server knows
    QString user;      ///< default SYSDBA
    QString password;
    QString charset;   ///< default UTF8
    int retries = 0;   ///< how often an update conflict is tried again
};

/// Reads the connection from the database's parameter lines:
///   SERVER NAME=host[/port]:path   (or HOST=, PORT=, DATABASE=)
///   USER NAME=, PASSWORD=, CHARSET= (default UTF8), UPDATE RETRIES=
/// Without PASSWORD the password comes from QVUTEIS_FB_PASSWORD, then
/// ISC_PASSWORD, then the password file of the private server whose root
/// QVUTEIS_FB_ROOT names (scripts/firebird.sh). Raises EDatabaseError when
/// the database path or the password is missing.
QVUTEIS_TEST_EXPORT TServerParams ServerParams(const classes::TStringList &params);

/// Password of the process environment (see ServerParams); empty when none.
QVUTEIS_TEST_EXPORT QString EnvironmentPassword();

/// "host/port" of the private server of QVUTEIS_FB_ROOT, or empty.
QVUTEIS_TEST_EXPORT QString EnvironmentServer();

/// `name` checked (1 to 63 characters, printable, no double quote) and
/// quoted for SQL. Raises EDatabaseError otherwise.
QVUTEIS_TEST_EXPORT QString QuoteIdentifier(const QString &name);

/// True for the errors of two users changing one row at once.
QVUTEIS_TEST_EXPORT bool IsUpdateConflict(const QSqlError &error);

/// The Portuguese messages of the concurrency errors.
QVUTEIS_TEST_EXPORT QString ChangedByOtherMessage();
QVUTEIS_TEST_EXPORT QString UpdateConflictMessage();
QVUTEIS_TEST_EXPORT QString DeletedByOtherMessage();

/// The error a conflict raises, so that callers can tell it apart.
class QVUTEIS_TEST_EXPORT EUpdateConflict : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

class QVUTEIS_TEST_EXPORT TServerConnection {
public:
    /// Connects; raises EDatabaseError with the server's reason (never the password).
    explicit TServerConnection(const TServerParams &params);
    ~TServerConnection();
    TServerConnection(const TServerConnection &) = delete;
    TServerConnection &operator=(const TServerConnection &) = delete;

    const TServerParams &Params() const { return m_params; }
    QSqlDatabase Database() const;

    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const { return m_inTransaction; }

    /// Prepares and runs `sql` with its named parameters; raises on failure.
    QSqlQuery Exec(const QString &sql, const QVariantMap &params = {});
    /// Runs `work` in a transaction of its own, committed when it returns
    /// (rolled back when it raises), or inside the caller's open one. An
    /// update conflict is tried again `retries` times, then raised as
    /// EUpdateConflict.
    void Run(const std::function<void()> &work, int retries = 0);
    /// True when the table exists.
    bool TableExists(const QString &table);

private:
    TServerParams m_params;
    QString m_name;
    bool m_inTransaction = false;
};

/// Raises EDatabaseError (EUpdateConflict for a conflict) for `what` and the error.
[[noreturn]] QVUTEIS_TEST_EXPORT void RaiseSqlError(const QString &what, const QSqlError &error);

} // namespace db::sql
