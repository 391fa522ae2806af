#include "Database.h"

#include "DataSet.h"
#include "DbTypes.h"
#include "sql/ServerConnection_p.h"

#include <QDir>
#include <QFileInfo>

namespace db {

namespace {
TPathMapper &pathMapper()
{
    static TPathMapper m;
    return m;
}
} // namespace

void SetPathMapper(TPathMapper mapper) { pathMapper() = std::move(mapper); }

QString MapPath(const QString &path)
{
    if (pathMapper())
        return pathMapper()(path);
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p;
}

TSession *Session()
{
    // Never freed: databases owned by forms may outlive static objects.
    static TSession *session = new TSession(nullptr);
    return session;
}

QString ResolveDatabaseDirectory(const QString &databaseName, TDatabase **database)
{
    if (database)
        *database = nullptr;
    const QString name = databaseName.trimmed();
    if (name.isEmpty())
        return QDir::currentPath();
    if (TDatabase *db = Session()->FindDatabase(name)) {
        if (database)
            *database = db;
        const QString dir = db->Directory();
        return dir.isEmpty() ? QDir::currentPath() : dir;
    }
    if (Session()->IsAlias(name))
        return MapPath(Session()->AliasPath(name));
    return MapPath(name);
}

// ---------------------------------------------------------------------------
// TDatabase

TDatabase::TDatabase(classes::TComponent *owner) : classes::TComponent(owner) { Session()->AddDatabase(this); }

TDatabase::~TDatabase()
{
    try {
        SetConnected(false);
    } catch (...) {
    }
    Session()->RemoveDatabase(this);
}

void TDatabase::SetDatabaseName(const QString &name)
{
    if (name == m_databaseName)
        return;
    if (m_connected)
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on an open database"));
    m_databaseName = name;
}

void TDatabase::SetAliasName(const QString &name)
{
    if (m_connected)
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on an open database"));
    m_aliasName = name;
}

void TDatabase::SetDriverName(const QString &name)
{
    if (m_connected)
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on an open database"));
    m_driverName = name;
}

QString TDatabase::Directory() const
{
    const QString path = m_params.Values(QStringLiteral("PATH"));
    if (!path.isEmpty())
        return MapPath(path);
    if (!m_aliasName.isEmpty() && Session()->IsAlias(m_aliasName))
        return MapPath(Session()->AliasPath(m_aliasName));
    return QString();
}

void TDatabase::SetConnected(bool connected)
{
    if (connected == m_connected)
        return;
    if (connected) {
        if (m_databaseName.trimmed().isEmpty())
            throw EDatabaseError(QStringLiteral("Database name missing"));
        for (int i = 0; i < Session()->DatabaseCount(); ++i) {
            TDatabase *other = Session()->Databases(i);
            if (other != this && other->Connected()
                && other->DatabaseName().compare(m_databaseName, Qt::CaseInsensitive) == 0)
                throw EDatabaseError(QStringLiteral("Duplicate database name '%1'").arg(m_databaseName));
        }
        if (!m_aliasName.isEmpty() && m_params.Values(QStringLiteral("PATH")).isEmpty()
            && !Session()->IsAlias(m_aliasName))
            throw EDatabaseError(QStringLiteral("Alias '%1' not found").arg(m_aliasName));
        if (IsServer()) {
            m_server = std::make_unique<sql::TServerConnection>(sql::ServerParams(m_params));
            Session()->SetActive(true);
            m_connected = true;
            return;
        }
        const QString dir = Directory();
        if (!dir.isEmpty() && !QFileInfo(dir).isDir())
            throw EDatabaseError(QStringLiteral("Invalid path: %1").arg(dir));
        Session()->SetActive(true);
        m_connected = true;
        return;
    }
    // Closing the database closes its datasets.
    const QList<TDataSet *> sets = m_dataSets;
    for (TDataSet *ds : sets)
        if (m_dataSets.contains(ds))
            ds->Close();
    m_server.reset();
    m_connected = false;
}

bool TDatabase::IsServer() const { return sql::IsServerDriver(m_driverName); }

namespace {
sql::TServerConnection &serverOf(const TDatabase *d, sql::TServerConnection *s)
{
    if (!d->IsServer())
        throw EDatabaseError(QStringLiteral("Transactions need a database server (DriverName INTRBASE)"));
    if (!s)
        throw EDatabaseError(QStringLiteral("Database %1 is not connected").arg(d->DatabaseName()));
    return *s;
}
} // namespace

void TDatabase::StartTransaction() { serverOf(this, m_server.get()).StartTransaction(); }
void TDatabase::Commit() { serverOf(this, m_server.get()).Commit(); }
void TDatabase::Rollback() { serverOf(this, m_server.get()).Rollback(); }
bool TDatabase::InTransaction() const { return m_server && m_server->InTransaction(); }

void TDatabase::AttachDataSet(TDataSet *dataSet)
{
    if (!m_dataSets.contains(dataSet))
        m_dataSets.append(dataSet);
}

void TDatabase::DetachDataSet(TDataSet *dataSet) { m_dataSets.removeAll(dataSet); }

// ---------------------------------------------------------------------------
// TSession

TSession::TSession(classes::TComponent *owner) : classes::TComponent(owner) {}

TSession::~TSession() = default;

void TSession::SetPrivateDir(const QString &dir)
{
    const QString d = MapPath(dir);
    if (!d.isEmpty() && !QFileInfo(d).isDir())
        throw EDatabaseError(QStringLiteral("Invalid private directory: %1").arg(dir));
    m_privateDir = dir;
}

void TSession::SetNetFileDir(const QString &dir)
{
    const QString d = MapPath(dir);
    if (!d.isEmpty() && !QFileInfo(d).isDir())
        throw EDatabaseError(QStringLiteral("Invalid network control directory: %1").arg(dir));
    m_netFileDir = dir;
}

void TSession::SetActive(bool active)
{
    if (active == m_active)
        return;
    if (!active) {
        const QList<TDatabase *> dbs = m_databases;
        for (TDatabase *d : dbs)
            if (m_databases.contains(d))
                d->Close();
    }
    m_active = active;
}

TDatabase *TSession::FindDatabase(const QString &name) const
{
    const QString n = name.trimmed();
    if (n.isEmpty())
        return nullptr;
    for (TDatabase *d : m_databases)
        if (d->DatabaseName().compare(n, Qt::CaseInsensitive) == 0)
            return d;
    return nullptr;
}

void TSession::AddDatabase(TDatabase *database)
{
    if (!m_databases.contains(database))
        m_databases.append(database);
}

void TSession::RemoveDatabase(TDatabase *database) { m_databases.removeAll(database); }

void TSession::AddStandardAlias(const QString &name, const QString &path, const QString &)
{
    const QString n = name.trimmed().toUpper();
    if (n.isEmpty())
        throw EDatabaseError(QStringLiteral("Alias name missing"));
    if (m_aliases.contains(n))
        throw EDatabaseError(QStringLiteral("Alias '%1' already exists").arg(name));
    m_aliases.insert(n, path);
}

void TSession::DeleteAlias(const QString &name) { m_aliases.remove(name.trimmed().toUpper()); }
bool TSession::IsAlias(const QString &name) const { return m_aliases.contains(name.trimmed().toUpper()); }
QString TSession::AliasPath(const QString &name) const { return m_aliases.value(name.trimmed().toUpper()); }

QStringList TSession::GetAliasNames() const
{
    QStringList names = m_aliases.keys();
    names.sort();
    return names;
}

} // namespace db
