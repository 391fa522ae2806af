#include "Registry.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace os;

class TestRegistry : public QObject {
    Q_OBJECT

private:
    QTemporaryDir *m_system = nullptr;
    QTemporaryDir *m_user = nullptr;

    void writeFile(const QString &path, const QByteArray &text)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

private Q_SLOTS:
    void init()
    {
        m_system = new QTemporaryDir;
        m_user = new QTemporaryDir;
        QVERIFY(m_system->isValid() && m_user->isValid());
        qputenv("QVUTEIS_SYSTEM_REGISTRY", QFile::encodeName(m_system->path()));
        qputenv("QVUTEIS_USER_REGISTRY", QFile::encodeName(m_user->path()));
    }

    void cleanup()
    {
        delete m_system;
        delete m_user;
        m_system = m_user = nullptr;
    }

    void fileNames_data()
    {
        QTest::addColumn<quint32>("root");
        QTest::addColumn<bool>("user");
        QTest::addColumn<QString>("name");
        QTest::newRow("HKCU") << HKEY_CURRENT_USER << true << "HKEY_CURRENT_USER";
        QTest::newRow("HKLM") << HKEY_LOCAL_MACHINE << false << "HKEY_LOCAL_MACHINE";
        QTest::newRow("HKCR") << HKEY_CLASSES_ROOT << false << "HKEY_CLASSES_ROOT";
        QTest::newRow("HKU") << HKEY_USERS << false << "HKEY_USERS";
        QTest::newRow("HKCC") << HKEY_CURRENT_CONFIG << false << "HKEY_CURRENT_CONFIG";
    }
    void fileNames()
    {
        QFETCH(quint32, root);
        QFETCH(bool, user);
        QFETCH(QString, name);
        const QString folder = user ? m_user->path() : m_system->path();
        QCOMPARE(TRegistry::FileName(root), folder + "/qvuteis/" + name + ".ini");
        QCOMPARE(TRegistry::RootKeyName(root), name);
    }

    void unknownRootOpensNothing()
    {
        TRegistry reg(0x12345u);
        QCOMPARE(TRegistry::FileName(0x12345u), QString());
        QVERIFY(!reg.OpenKey("Software", true));
        QVERIFY(!reg.KeyExists("Software"));
    }

    void defaultFoldersFollowQSettingsPaths()
    {
        qunsetenv("QVUTEIS_SYSTEM_REGISTRY");
        qunsetenv("QVUTEIS_USER_REGISTRY");
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, m_system->path() + "/sys");
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_user->path() + "/usr");
        QCOMPARE(TRegistry::FileName(HKEY_LOCAL_MACHINE), m_system->path() + "/sys/qvuteis/HKEY_LOCAL_MACHINE.ini");
        QCOMPARE(TRegistry::FileName(HKEY_CURRENT_USER), m_user->path() + "/usr/qvuteis/HKEY_CURRENT_USER.ini");
        {
            TRegistry reg(HKEY_LOCAL_MACHINE);
            QVERIFY(reg.OpenKey("Software\\Teste", true));
            reg.WriteString("x", "y");
        }
        QVERIFY(QFile::exists(m_system->path() + "/sys/qvuteis/HKEY_LOCAL_MACHINE.ini"));
    }

    // What an installer writes by hand is read as the key and value it names.
    void readsHandWrittenFile_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("interbase") << QByteArray("[SOFTWARE\\Interbase Corp\\Interbase\\CurrentVersion]\n"
                                                 "ServerDirectory=/opt/interbase/bin/\n")
                                   << "SOFTWARE\\Interbase Corp\\Interbase\\CurrentVersion" << "ServerDirectory"
                                   << "/opt/interbase/bin/";
        QTest::newRow("other case") << QByteArray("[Software\\InterBase Corp\\InterBase\\currentversion]\n"
                                                  "serverdirectory=/ib/\n")
                                    << "SOFTWARE\\Interbase Corp\\Interbase\\CurrentVersion" << "ServerDirectory"
                                    << "/ib/";
        QTest::newRow("logon") << QByteArray("[Network\\Logon]\nusername=MARIA\n") << "Network\\Logon"
                               << "username" << "MARIA";
        QTest::newRow("utf8") << QByteArray("[Network\\Logon]\nusername=Jo\xc3\xa3o\n") << "Network\\Logon"
                              << "username" << QString::fromUtf8("Jo\xc3\xa3o");
        QTest::newRow("quoted comma") << QByteArray("[A]\nv=\"x, y\"\n") << "A" << "v" << "x, y";
        QTest::newRow("missing value") << QByteArray("[Network\\Logon]\nother=1\n") << "Network\\Logon"
                                       << "username" << "";
    }
    void readsHandWrittenFile()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        writeFile(TRegistry::FileName(HKEY_LOCAL_MACHINE), ini);
        TRegistry reg;
        reg.SetRootKey(HKEY_LOCAL_MACHINE);
        QVERIFY(reg.OpenKey(key, false));
        QCOMPARE(reg.ReadString(value), expected);
        QCOMPARE(reg.ValueExists(value), !expected.isEmpty());
    }

    void valuesRoundTripThroughTheFile()
    {
        {
            TRegistry reg(HKEY_CURRENT_USER);
            QVERIFY(reg.OpenKey("Software\\Vaxel\\Teste", true));
            reg.WriteString("Nome", QString::fromUtf8("Informática São João"));
            reg.WriteInteger("Contador", -42);
            reg.WriteBool("Ativo", true);
            reg.WriteString("Numero", "17");
            reg.WriteString("Arroba", "@texto");
            reg.WriteString("Virgula", "a, b, c");
            reg.WriteString("Caminho", "C:\\Arquivos\\Interbase\\");
        }
        TRegistry reg(HKEY_CURRENT_USER);
        QVERIFY(reg.OpenKeyReadOnly("software\\vaxel\\teste"));
        QCOMPARE(reg.ReadString("nome"), QString::fromUtf8("Informática São João"));
        QCOMPARE(reg.ReadInteger("Contador"), -42);
        QCOMPARE(reg.ReadString("Contador"), QString("-42"));
        QCOMPARE(reg.ReadBool("Ativo"), true);
        QCOMPARE(reg.ReadInteger("Numero"), 17);
        QCOMPARE(reg.ReadString("Arroba"), QString("@texto"));
        QCOMPARE(reg.ReadString("Virgula"), QString("a, b, c"));
        QCOMPARE(reg.ReadString("Caminho"), QString("C:\\Arquivos\\Interbase\\"));
        QVERIFY(!QFile::exists(TRegistry::FileName(HKEY_LOCAL_MACHINE)));
    }

    void specialValueNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("default") << "";
        QTest::newRow("slash") << "a/b";
        QTest::newRow("backslash") << "a\\b";
        QTest::newRow("percent") << "100%2F";
        QTest::newRow("at") << "@";
        QTest::newRow("at key") << "@key";
        QTest::newRow("spaces") << "nome com espaço";
    }
    void specialValueNames()
    {
        QFETCH(QString, name);
        {
            TRegistry reg;
            QVERIFY(reg.OpenKey("Software\\Nomes", true));
            reg.WriteString(name, "valor");
            reg.WriteString("outro", "x");
        }
        TRegistry reg;
        QVERIFY(reg.OpenKey("Software\\Nomes", false));
        QCOMPARE(reg.ReadString(name), QString("valor"));
        QStringList names = reg.GetValueNames();
        names.sort();
        QStringList expected{name, "outro"};
        expected.sort();
        QCOMPARE(names, expected);
        QVERIFY(reg.DeleteValue(name));
        QVERIFY(!reg.ValueExists(name));
        QCOMPARE(reg.GetValueNames(), QStringList{"outro"});
    }

    void openKeyCreatesOnlyWhenAsked()
    {
        TRegistry reg(HKEY_LOCAL_MACHINE);
        QVERIFY(!reg.OpenKey("Software\\Nada", false));
        QVERIFY(!reg.HasCurrentKey());
        QVERIFY(!reg.OpenKeyReadOnly("Software\\Nada"));
        QVERIFY(!reg.KeyExists("Software\\Nada"));
        QVERIFY(reg.OpenKey("Software\\Nada", true));
        QVERIFY(reg.HasCurrentKey());
        QCOMPARE(reg.CurrentPath(), QString("Software\\Nada"));
        reg.CloseKey();
        // An empty key survives in the file and lists no value.
        TRegistry other(HKEY_LOCAL_MACHINE);
        QVERIFY(other.KeyExists("SOFTWARE\\NADA"));
        QVERIFY(other.OpenKey("software\\nada", false));
        QCOMPARE(other.CurrentPath(), QString("Software\\Nada"));
        QVERIFY(other.GetValueNames().isEmpty());
        QVERIFY(!other.HasSubKeys());
    }

    void relativeAndAbsoluteKeys()
    {
        TRegistry reg;
        QVERIFY(reg.OpenKey("Software\\Vaxel", true));
        QVERIFY(reg.OpenKey("Sub", true));
        QCOMPARE(reg.CurrentPath(), QString("Software\\Vaxel\\Sub"));
        reg.WriteString("v", "1");
        QVERIFY(reg.KeyExists("\\Software\\Vaxel\\Sub"));
        QVERIFY(!reg.KeyExists("Software")); // relative to Sub
        QVERIFY(reg.OpenKey("\\Software", false));
        QCOMPARE(reg.CurrentPath(), QString("Software"));
        QCOMPARE(reg.GetKeyNames(), QStringList{"Vaxel"});
        QVERIFY(reg.HasSubKeys());
        QVERIFY(reg.CreateKey("Outra\\Chave"));
        QVERIFY(reg.KeyExists("\\Software\\Outra\\Chave"));
        QCOMPARE(reg.CurrentPath(), QString("Software"));
    }

    void keyNamesWithSlash()
    {
        TRegistry reg;
        QVERIFY(reg.OpenKey("Software\\A/B", true));
        reg.WriteInteger("n", 5);
        reg.CloseKey();
        QVERIFY(reg.KeyExists("Software\\A/B"));
        QVERIFY(!reg.KeyExists("Software\\A"));
        QVERIFY(reg.OpenKey("Software", false));
        QCOMPARE(reg.GetKeyNames(), QStringList{"A/B"});
        QVERIFY(reg.OpenKey("A/B", false));
        QCOMPARE(reg.ReadInteger("N"), 5);
        QCOMPARE(reg.CurrentPath(), QString("Software\\A/B"));
    }

    void readErrors()
    {
        TRegistry reg;
        QVERIFY(reg.OpenKey("Software\\Erros", true));
        reg.WriteString("texto", "abc");
        reg.WriteString("vazio", "");
        QVERIFY_THROWS_EXCEPTION(ERegistryException, reg.ReadInteger("texto"));
        QVERIFY_THROWS_EXCEPTION(ERegistryException, reg.ReadInteger("vazio"));
        QVERIFY_THROWS_EXCEPTION(ERegistryException, reg.ReadBool("texto"));
        try {
            reg.ReadInteger("falta");
            QFAIL("no exception");
        } catch (const ERegistryException &e) {
            QCOMPARE(e.Message(), QString("Failed to get data for 'falta'"));
        }
        try {
            reg.ReadInteger("texto");
            QFAIL("no exception");
        } catch (const ERegistryException &e) {
            QCOMPARE(e.Message(), QString("Invalid data type for 'texto'"));
        }
        QCOMPARE(reg.ReadString("falta"), QString());
        QVERIFY(reg.ValueExists("vazio"));
        QCOMPARE(reg.ReadString("vazio"), QString());
    }

    void writesNeedAWritableOpenKey()
    {
        TRegistry reg;
        QVERIFY_THROWS_EXCEPTION(ERegistryException, reg.WriteString("x", "y"));
        QVERIFY(reg.OpenKey("Software\\RO", true));
        reg.WriteString("x", "y");
        reg.CloseKey();
        QVERIFY(reg.OpenKeyReadOnly("Software\\RO"));
        QVERIFY(reg.ReadOnly());
        QVERIFY_THROWS_EXCEPTION(ERegistryException, reg.WriteString("x", "z"));
        QVERIFY_THROWS_EXCEPTION(ERegistryException, reg.WriteInteger("n", 1));
        QVERIFY(!reg.DeleteValue("x"));
        QVERIFY(!reg.DeleteKey("\\Software\\RO"));
        QCOMPARE(reg.ReadString("x"), QString("y"));
    }

    void unwritableFileRaises()
    {
        // A registry folder that is a plain file cannot hold the INI file.
        const QString blocker = m_system->path() + "/blocker";
        writeFile(blocker, "x");
        qputenv("QVUTEIS_SYSTEM_REGISTRY", QFile::encodeName(blocker));
        TRegistry reg(HKEY_LOCAL_MACHINE);
        QVERIFY(!reg.OpenKey("Software\\X", true));
        QVERIFY(!reg.KeyExists("Software\\X"));
    }

    void deleteKeyIsRecursiveAndKeepsNeighbours()
    {
        TRegistry reg;
        QVERIFY(reg.OpenKey("Software\\Pai", true));
        reg.WriteString("Filho", "valor do pai"); // value named like the sub-key
        QVERIFY(reg.OpenKey("\\Software\\Pai\\Filho\\Neto", true));
        reg.WriteString("n", "1");
        QVERIFY(reg.OpenKey("\\Software\\Pai\\Irmao", true));
        reg.CloseKey();

        QVERIFY(reg.DeleteKey("software\\pai\\filho"));
        QVERIFY(!reg.KeyExists("Software\\Pai\\Filho"));
        QVERIFY(!reg.KeyExists("Software\\Pai\\Filho\\Neto"));
        QVERIFY(reg.KeyExists("Software\\Pai\\Irmao"));
        QVERIFY(reg.OpenKey("Software\\Pai", false));
        QCOMPARE(reg.ReadString("Filho"), QString("valor do pai"));
        QVERIFY(!reg.DeleteKey("\\Software\\Pai\\Filho"));

        // The parent stays when it loses its last sub-key.
        QVERIFY(reg.DeleteKey("\\Software\\Pai\\Irmao"));
        QVERIFY(reg.DeleteValue("Filho"));
        QVERIFY(reg.KeyExists("\\Software\\Pai"));
        TRegistry fresh;
        QVERIFY(fresh.KeyExists("Software\\Pai"));
        QVERIFY(fresh.KeyExists("Software"));
    }

    void rootsAreSeparate()
    {
        TRegistry user(HKEY_CURRENT_USER);
        QVERIFY(user.OpenKey("Software\\X", true));
        user.WriteString("v", "user");
        TRegistry machine(HKEY_LOCAL_MACHINE);
        QVERIFY(!machine.KeyExists("Software\\X"));
        QVERIFY(machine.OpenKey("Software\\X", true));
        machine.WriteString("v", "machine");
        QCOMPARE(user.ReadString("v"), QString("user"));
        machine.SetRootKey(HKEY_CURRENT_USER);
        QVERIFY(!machine.HasCurrentKey());
        QVERIFY(machine.OpenKey("Software\\X", false));
        QCOMPARE(machine.ReadString("v"), QString("user"));
    }

    // Two objects (or processes) see each other's writes on the next open.
    void writesAreVisibleToOtherObjects()
    {
        TRegistry a;
        TRegistry b;
        QVERIFY(a.OpenKey("Software\\Shared", true));
        a.WriteInteger("n", 1);
        QVERIFY(b.OpenKey("Software\\Shared", false));
        QCOMPARE(b.ReadInteger("n"), 1);
        a.WriteInteger("n", 2);
        QCOMPARE(b.ReadInteger("n"), 2);
        QSettings raw(TRegistry::FileName(HKEY_CURRENT_USER), QSettings::IniFormat);
        QCOMPARE(raw.value("Software/Shared/n").toString(), QString("2"));
    }
};

QTEST_GUILESS_MAIN(TestRegistry)
#include "tst_registry.moc"
