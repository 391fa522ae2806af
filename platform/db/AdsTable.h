#pragma once
// Stand-ins for the local-mode client-server database components: a
// connection to a data folder and a table on it, read and written by the
// xBase engine (FoxPro DBF with a structural CDX index).
#include "Component.h"
#include "Table.h"
#include "qvglobal.h"

#include <QList>
#include <QString>

namespace db {

class TAdsTable;

/// A connection to a data folder. Only local access exists here: the
/// tables are files in ConnectPath, opened directly by this process.
class QVUTEIS_EXPORT TAdsConnection : public classes::TComponent {
    Q_OBJECT
    Q_PROPERTY(QString ConnectPath READ ConnectPath WRITE SetConnectPath)
    Q_PROPERTY(db::TAdsConnection::TAdsServerTypes AdsServerTypes READ AdsServerTypes WRITE SetAdsServerTypes)
    Q_PROPERTY(bool IsConnected READ IsConnected WRITE SetIsConnected STORED false)
    Q_PROPERTY(bool LoginPrompt READ LoginPrompt WRITE SetLoginPrompt)
    Q_CLASSINFO("Default.LoginPrompt", "False")

public:
    enum TAdsServerType { stADS_REMOTE = 0x1, stADS_LOCAL = 0x2, stADS_AIS = 0x4 };
    Q_DECLARE_FLAGS(TAdsServerTypes, TAdsServerType)
    Q_FLAG(TAdsServerTypes)

    Q_INVOKABLE explicit TAdsConnection(classes::TComponent *owner = nullptr);
    ~TAdsConnection() override;

    /// The data folder as the application writes it (DOS separators and
    /// drive letters are mapped at the file-system boundary). Changing it
    /// disconnects first.
    QString ConnectPath() const { return m_connectPath; }
    void SetConnectPath(const QString &path);
    /// The data folder as a path of this system.
    QString Directory() const;
    TAdsServerTypes AdsServerTypes() const { return m_serverTypes; }
    /// Only stADS_LOCAL is served; a set without it raises EDatabaseError on connecting.
    void SetAdsServerTypes(TAdsServerTypes types);
    bool LoginPrompt() const { return m_loginPrompt; }
    void SetLoginPrompt(bool v) { m_loginPrompt = v; }

    bool IsConnected() const { return m_connected; }
    void SetIsConnected(bool connected);
    /// Checks the folder; raises EDatabaseError when it is missing.
    void Connect();
    /// Closes the tables on the connection.
    void Disconnect();

    void AttachTable(TAdsTable *table);
    void DetachTable(TAdsTable *table);

private:
    QString m_connectPath;
    TAdsServerTypes m_serverTypes = stADS_LOCAL;
    bool m_connected = false;
    bool m_loginPrompt = false;
    QList<TAdsTable *> m_tables;
};

/// A table on a TAdsConnection (or, without one, in the folder DatabaseName
/// names). CDX and VFP tables are read and written by the xBase engine;
/// character fields are translated from the table's code page (its header
/// mark, else the process OEM page) with the OEM character type.
class QVUTEIS_EXPORT TAdsTable : public TTable {
    Q_OBJECT
    Q_PROPERTY(db::TAdsConnection *AdsConnection READ AdsConnection WRITE SetAdsConnection)
    Q_PROPERTY(db::TAdsTable::TAdsTableTypes TableType READ AdsTableType WRITE SetAdsTableType)
    Q_PROPERTY(db::TAdsTable::TAdsCharTypes AdsCharType READ AdsCharType WRITE SetAdsCharType)
    Q_CLASSINFO("Default.TableType", "ttAdsCDX")
    Q_CLASSINFO("Default.AdsCharType", "OEM")

public:
    enum TAdsTableTypes { ttAdsNTX, ttAdsCDX, ttAdsADT, ttAdsVFP };
    Q_ENUM(TAdsTableTypes)
    enum TAdsCharTypes { ANSI, OEM };
    Q_ENUM(TAdsCharTypes)

    Q_INVOKABLE explicit TAdsTable(classes::TComponent *owner = nullptr);
    ~TAdsTable() override;

    TAdsConnection *AdsConnection() const { return m_connection; }
    void SetAdsConnection(TAdsConnection *connection);
    TAdsTableTypes AdsTableType() const { return m_adsTableType; }
    void SetAdsTableType(TAdsTableTypes type);
    TAdsCharTypes AdsCharType() const { return m_charType; }
    void SetAdsCharType(TAdsCharTypes type);

protected:
    void InternalOpen() override;
    void Notification(classes::TComponent *component, classes::TOperation operation) override;

private:
    TAdsConnection *m_connection = nullptr;
    TAdsTableTypes m_adsTableType = ttAdsCDX;
    TAdsCharTypes m_charType = OEM;
};

} // namespace db

Q_DECLARE_OPERATORS_FOR_FLAGS(db::TAdsConnection::TAdsServerTypes)
