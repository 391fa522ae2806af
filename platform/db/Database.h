#pragma once
// TDatabase and TSession: where datasets find their tables.
#include "Component.h"
#include "StringList.h"
#include "qvglobal.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace db {
namespace sql {
class TServerConnection;
}

class TDataSet;
class TSession;

/// A named connection to a data directory. Its directory comes from the
/// PATH= parameter (or the session alias named by AliasName).
class QVUTEIS_EXPORT TDatabase : public classes::TComponent {
    Q_OBJECT
    Q_PROPERTY(QString DatabaseName READ DatabaseName WRITE SetDatabaseName)
    Q_PROPERTY(QString AliasName READ AliasName WRITE SetAliasName)
    Q_PROPERTY(QString DriverName READ DriverName WRITE SetDriverName)
    Q_PROPERTY(QStringList Params READ ParamsList WRITE SetParamsList)
    Q_PROPERTY(bool Connected READ Connected WRITE SetConnected)
    Q_PROPERTY(bool LoginPrompt READ LoginPrompt WRITE SetLoginPrompt)
    Q_PROPERTY(bool KeepConnection READ KeepConnection WRITE SetKeepConnection)

public:
    Q_INVOKABLE explicit TDatabase(classes::TComponent *owner = nullptr);
    ~TDatabase() override;

    QString DatabaseName() const { return m_databaseName; }
    /// Raises EDatabaseError while connected.
    void SetDatabaseName(const QString &name);
    QString AliasName() const { return m_aliasName; }
    void SetAliasName(const QString &name);
    QString DriverName() const { return m_driverName; }
    void SetDriverName(const QString &name);
    classes::TStringList &Params() { return m_params; }
    const classes::TStringList &Params() const { return m_params; }
    QStringList ParamsList() const { return m_params.Lines(); }
    void SetParamsList(const QStringList &lines) { m_params.Lines() = lines; }
    bool LoginPrompt() const { return m_loginPrompt; }
    void SetLoginPrompt(bool v) { m_loginPrompt = v; }
    bool KeepConnection() const { return m_keepConnection; }
    void SetKeepConnection(bool v) { m_keepConnection = v; }

    bool Connected() const { return m_connected; }
    /// Connecting checks that the directory exists; disconnecting closes
    /// the datasets that use this database.
    void SetConnected(bool connected);
    void Open() { SetConnected(true); }
    void Close() { SetConnected(false); }
    /// Data directory: the PATH= parameter, else the alias's path, else empty.
    QString Directory() const;

    /// True when DriverName names a database server: "INTRBASE", or the
    /// aliases "FIREBIRD" and "QIBASE". Its Params then give SERVER NAME
    /// (host/port:path), USER NAME, PASSWORD (else QVUTEIS_FB_PASSWORD) and
    /// CHARSET (UTF8); datasets on it read and write the server's tables.
    bool IsServer() const;
    /// Transactions of a server database; the changes of datasets on it
    /// join an open transaction. Raises EDatabaseError for other databases.
    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const;
    /// The open server connection (null when not connected or not a server).
    sql::TServerConnection *ServerConnection() const { return m_server.get(); }

    int DataSetCount() const { return int(m_dataSets.size()); }
    TDataSet *DataSets(int index) const { return m_dataSets.value(index); }
    void AttachDataSet(TDataSet *dataSet);
    void DetachDataSet(TDataSet *dataSet);

private:
    QString m_databaseName;
    QString m_aliasName;
    QString m_driverName;
    classes::TStringList m_params;
    bool m_connected = false;
    bool m_loginPrompt = true;
    bool m_keepConnection = true;
    QList<TDataSet *> m_dataSets;
    std::unique_ptr<sql::TServerConnection> m_server;
};

/// The database session: private and network directories, aliases, and the
/// list of databases.
class QVUTEIS_EXPORT TSession : public classes::TComponent {
    Q_OBJECT
    Q_PROPERTY(QString PrivateDir READ PrivateDir WRITE SetPrivateDir)
    Q_PROPERTY(QString NetFileDir READ NetFileDir WRITE SetNetFileDir)
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
    Q_PROPERTY(QString SessionName READ SessionName WRITE SetSessionName)
    Q_PROPERTY(bool KeepConnections READ KeepConnections WRITE SetKeepConnections)

public:
    Q_INVOKABLE explicit TSession(classes::TComponent *owner = nullptr);
    ~TSession() override;

    QString PrivateDir() const { return m_privateDir; }
    /// An empty text or an existing directory; otherwise EDatabaseError.
    void SetPrivateDir(const QString &dir);
    QString NetFileDir() const { return m_netFileDir; }
    void SetNetFileDir(const QString &dir);
    QString SessionName() const { return m_sessionName; }
    void SetSessionName(const QString &name) { m_sessionName = name; }
    bool KeepConnections() const { return m_keepConnections; }
    void SetKeepConnections(bool v) { m_keepConnections = v; }

    bool Active() const { return m_active; }
    /// Deactivating closes every database of the session (and their datasets).
    void SetActive(bool active);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }

    int DatabaseCount() const { return int(m_databases.size()); }
    TDatabase *Databases(int index) const { return m_databases.value(index); }
    /// Database of that name, ignoring case; null when none.
    TDatabase *FindDatabase(const QString &name) const;
    void AddDatabase(TDatabase *database);
    void RemoveDatabase(TDatabase *database);

    /// Standard aliases: a name for a directory.
    void AddStandardAlias(const QString &name, const QString &path, const QString &defaultDriver = QString());
    void DeleteAlias(const QString &name);
    bool IsAlias(const QString &name) const;
    QString AliasPath(const QString &name) const;
    QStringList GetAliasNames() const;

private:
    QString m_privateDir;
    QString m_netFileDir;
    QString m_sessionName = QStringLiteral("Default");
    bool m_active = false;
    bool m_keepConnections = true;
    QList<TDatabase *> m_databases;
    QHash<QString, QString> m_aliases; // upper-case name -> path
};

/// The default session.
QVUTEIS_EXPORT TSession *Session();

/// Turns a path as applications write it (DOS separators, drive letters)
/// into a path of this system. The default replaces backslashes; the
/// operating-system layer may install a mapper for drive letters.
using TPathMapper = std::function<QString(const QString &path)>;
QVUTEIS_EXPORT void SetPathMapper(TPathMapper mapper);
QVUTEIS_EXPORT QString MapPath(const QString &path);

/// Directory a dataset's DatabaseName stands for: a database of the
/// session, an alias, or a directory path. `database` receives the
/// TDatabase when there is one.
QVUTEIS_EXPORT QString ResolveDatabaseDirectory(const QString &databaseName, TDatabase **database = nullptr);

} // namespace db
