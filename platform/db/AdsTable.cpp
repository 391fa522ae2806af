#include "AdsTable.h"

#include "ClassRegistry.h"
#include "DataSource.h"
#include "Database.h"

#include <QDir>
#include <QFileInfo>

namespace db {

namespace {

const bool registered = classes::RegisterUnitClasses<TAdsConnection, TAdsTable, TDataSource>("AdsTable");

} // namespace

// --- TAdsConnection ---------------------------------------------------------------

TAdsConnection::TAdsConnection(classes::TComponent *owner) : classes::TComponent(owner) {}

TAdsConnection::~TAdsConnection()
{
    try {
        Disconnect();
    } catch (...) {
    }
    const QList<TAdsTable *> tables = m_tables;
    for (TAdsTable *t : tables)
        t->SetAdsConnection(nullptr);
}

void TAdsConnection::SetConnectPath(const QString &path)
{
    if (path == m_connectPath)
        return;
    Disconnect();
    m_connectPath = path;
}

QString TAdsConnection::Directory() const
{
    QString dir = MapPath(m_connectPath.trimmed());
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    return dir;
}

void TAdsConnection::SetAdsServerTypes(TAdsServerTypes types)
{
    if (types == m_serverTypes)
        return;
    Disconnect();
    m_serverTypes = types;
}

void TAdsConnection::SetIsConnected(bool connected)
{
    if (connected)
        Connect();
    else
        Disconnect();
}

void TAdsConnection::Connect()
{
    if (m_connected)
        return;
    if (!m_serverTypes.testFlag(stADS_LOCAL))
        throw EDatabaseError(QStringLiteral("Only local server access is available (AdsServerTypes must hold stADS_LOCAL)"));
    const QString dir = Directory();
    if (dir.isEmpty())
        throw EDatabaseError(QStringLiteral("Missing ConnectPath"));
    if (!QFileInfo(dir).isDir())
        throw EDatabaseError(QStringLiteral("Data folder does not exist: %1").arg(dir));
    m_connected = true;
}

void TAdsConnection::Disconnect()
{
    if (!m_connected)
        return;
    const QList<TAdsTable *> tables = m_tables;
    for (TAdsTable *t : tables)
        t->Close();
    m_connected = false;
}

void TAdsConnection::AttachTable(TAdsTable *table)
{
    if (!m_tables.contains(table))
        m_tables.append(table);
}

void TAdsConnection::DetachTable(TAdsTable *table) { m_tables.removeAll(table); }

// --- TAdsTable ----------------------------------------------------------------------

TAdsTable::TAdsTable(classes::TComponent *owner) : TTable(owner) { SetTableType(ttFoxPro); }

TAdsTable::~TAdsTable()
{
    MarkDestroying();
    try {
        Close();
    } catch (...) {
    }
    if (m_connection) {
        m_connection->DetachTable(this);
        m_connection->RemoveFreeNotification(this);
    }
}

void TAdsTable::SetAdsConnection(TAdsConnection *connection)
{
    if (connection == m_connection)
        return;
    if (Active())
        throw EDatabaseError(QStringLiteral("Cannot change AdsConnection of an open table"));
    if (m_connection) {
        m_connection->DetachTable(this);
        m_connection->RemoveFreeNotification(this);
    }
    m_connection = connection;
    if (m_connection) {
        m_connection->AttachTable(this);
        m_connection->FreeNotification(this);
    }
}

void TAdsTable::Notification(classes::TComponent *component, classes::TOperation operation)
{
    TTable::Notification(component, operation);
    if (operation == classes::opRemove && component == m_connection) {
        try {
            Close();
        } catch (...) {
        }
        m_connection = nullptr;
    }
}

void TAdsTable::SetAdsTableType(TAdsTableTypes type)
{
    if (Active())
        throw EDatabaseError(QStringLiteral("Cannot change TableType of an open table"));
    m_adsTableType = type;
}

void TAdsTable::SetAdsCharType(TAdsCharTypes type)
{
    if (Active())
        throw EDatabaseError(QStringLiteral("Cannot change AdsCharType of an open table"));
    m_charType = type;
}

void TAdsTable::InternalOpen()
{
    if (m_adsTableType != ttAdsCDX && m_adsTableType != ttAdsVFP)
        throw EDatabaseError(QStringLiteral("Only CDX and VFP tables can be opened here"));
    if (m_charType != OEM)
        throw EDatabaseError(QStringLiteral("Only the OEM character type is available for xBase tables"));
    // A table on a server database keeps it; the connection still gives the data folder.
    const TDatabase *named = Session()->FindDatabase(DatabaseName());
    if (m_connection && !(named && named->IsServer())) {
        m_connection->Connect();
        SetDatabaseName(m_connection->Directory());
    }
    TTable::InternalOpen();
}

} // namespace db
