// Form descriptions: registry, reading, writing, round trips.
#include "ClassRegistry.h"
#include "FormDescription.h"
#include "PackageResources.h"
#include "TestComponents.h"

#include <QMetaProperty>
#include <QtTest>
#include <memory>

using namespace classes;
using namespace test;

namespace {

// `object F: TTestForm` holding one button with the given property lines.
QByteArray buttonForm(const QByteArray &lines)
{
    return "object F: TTestForm\n  object B: TTestButton\n    " + lines + "\n  end\nend\n";
}

// Reads a property along a dotted path.
QVariant readPath(QObject *obj, const QByteArray &path)
{
    const QList<QByteArray> parts = path.split('.');
    for (qsizetype i = 0; i + 1 < parts.size(); ++i)
        obj = obj->property(parts[i].constData()).value<QObject *>();
    return obj->property(parts.last().constData());
}

// Every readable property of obj and its sub-objects, as text, for comparing two trees.
void dumpObject(const QObject *obj, const QString &prefix, QStringList &out, int depth = 0)
{
    const QMetaObject *mo = obj->metaObject();
    for (int i = 0; i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        if (qstrcmp(p.name(), "objectName") == 0)
            continue;
        const QVariant v = p.read(obj);
        if (p.metaType().flags() & QMetaType::PointerToQObject) {
            QObject *sub = v.value<QObject *>();
            auto *c = qobject_cast<TComponent *>(sub);
            if (c)
                out << prefix + QLatin1String(p.name()) + QLatin1String("->") + c->Name();
            else if (sub && depth < 3)
                dumpObject(sub, prefix + QLatin1String(p.name()) + QLatin1Char('.'), out, depth + 1);
            else
                out << prefix + QLatin1String(p.name()) + QLatin1String("=null");
            continue;
        }
        QString text;
        if (v.metaType() == QMetaType::fromType<QStringList>())
            text = v.toStringList().join(QLatin1Char('|'));
        else if (v.metaType() == QMetaType::fromType<QByteArray>())
            text = QString::fromLatin1(v.toByteArray().toHex());
        else if (v.metaType() == QMetaType::fromType<double>())
            text = QString::number(v.toDouble(), 'g', 17);
        else if (p.isEnumType())
            text = QString::number(v.toLongLong());
        else
            text = v.toString();
        out << prefix + QLatin1String(p.name()) + QLatin1Char('=') + text;
    }
}

QStringList dumpTree(TComponent *root)
{
    QStringList out;
    std::function<void(TComponent *, QString)> walk = [&](TComponent *c, const QString &path) {
        out << path + QLatin1String(": ") + c->ClassName();
        dumpObject(c, path + QLatin1Char('.'), out);
        const auto &events = c->EventMethods();
        for (auto it = events.cbegin(); it != events.cend(); ++it)
            out << path + QLatin1Char('.') + it.key() + QLatin1String(" -> ") + QString::fromLatin1(it.value());
        if (auto *tc = qobject_cast<TTestControl *>(c))
            out << path + QLatin1String(".parent=") + (tc->Parent() ? tc->Parent()->Name() : QString());
        for (TComponent *child : c->GetChildren())
            walk(child, path + QLatin1Char('/') + child->Name());
    };
    walk(root, root->Name());
    return out;
}

const char *const sampleForm = R"(object FrmSample: TTestForm
  Left = 10
  Top = 20
  Width = 300
  Height = 200
  Caption = 'Informação'
  object Timer1: TTestTimer
    Enabled = False
    OnTimer = Timer1Timer
  end
  object Panel1: TTestContainer
    Width = 280
    Height = 100
    Align = alTop
    Anchors = [akLeft, akRight, akBottom]
    Color = clRed
    Font.Name = 'Arial'
    Font.Style = [fsBold, fsItalic]
    object Label1: TTestControl
      Left = 8
      Caption = 'Nome:'
      FocusControl = Edit1
    end
    object Edit1: TTestControl
      Left = 60
      Lines = (
        'primeira'
        'segunda')
      Ratio = 0.25
      Birth = '2024-02-29'
    end
  end
  object Button1: TTestButton
    Left = 100
    Top = 150
    Kind = kOk
    OnClick = Button1Click
    OnKeyDown = KeyDown
  end
  object Button2: TTestButton
    Left = 200
    Top = 150
    Caption = 'Voltar'
    Glyph.Data = {
      00FF10}
  end
end
)";

} // namespace

class TestFormDescription : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { RegisterTestClasses(); }
    void init() { Log().clear(); }

    void registry()
    {
        QCOMPARE(GetClass(QStringLiteral("TTestButton")), &TTestButton::staticMetaObject);
        QCOMPARE(GetClass(QStringLiteral("ttestbutton")), &TTestButton::staticMetaObject);
        QCOMPARE(GetClass(QStringLiteral("test::TTestButton")), &TTestButton::staticMetaObject);
        QCOMPARE(GetClass(QStringLiteral("TNoSuchThing")), nullptr);
        QVERIFY_THROWS_EXCEPTION(EClassNotFound, FindClass(QStringLiteral("TNoSuchThing")));
        QVERIFY(RegisteredClassNames().contains(QStringLiteral("TTestTimer")));
        RegisterClass<TTestButton>();  // again: no effect
        QVERIFY_THROWS_EXCEPTION(EFilerError, RegisterClass(&TTestNoCtor::staticMetaObject));
        QVERIFY_THROWS_EXCEPTION(EFilerError, RegisterClass(&TTestPlain::staticMetaObject));
        QVERIFY_THROWS_EXCEPTION(EFilerError, RegisterClass(nullptr));

        TComponent owner(nullptr);
        TComponent *c = CreateComponent(FindClass(QStringLiteral("TTESTTIMER")), &owner);
        QVERIFY(qobject_cast<TTestTimer *>(c));
        QCOMPARE(c->Owner(), &owner);
        QCOMPARE(owner.ComponentCount(), 1);
        QVERIFY_THROWS_EXCEPTION(EFilerError, CreateComponent(&TTestNoCtor::staticMetaObject, &owner));
    }

    void componentNames()
    {
        TComponent owner(nullptr);
        auto *a = new TComponent(&owner);
        a->SetName(QStringLiteral("Edit1"));
        QCOMPARE(owner.FindComponent(QStringLiteral("EDIT1")), a);
        a->SetName(QStringLiteral("Edit2"));
        QCOMPARE(owner.FindComponent(QStringLiteral("Edit1")), nullptr);
        QCOMPARE(owner.FindComponent(QStringLiteral("edit2")), a);
        auto *b = new TComponent(&owner);
        QVERIFY_THROWS_EXCEPTION(rtl::Exception, b->SetName(QStringLiteral("EDIT2")));
        b->SetName(QStringLiteral("Edit1"));
        TComponent other(nullptr);
        other.InsertComponent(b);
        QCOMPARE(owner.FindComponent(QStringLiteral("Edit1")), nullptr);
        QCOMPARE(other.FindComponent(QStringLiteral("Edit1")), b);
        delete a;
        QCOMPARE(owner.FindComponent(QStringLiteral("Edit2")), nullptr);
        QCOMPARE(owner.ComponentCount(), 0);
    }

    void values_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("integer") << QByteArray("Left = 12") << QByteArray("Left") << QVariant(12);
        QTest::newRow("negative") << QByteArray("Left = -7") << QByteArray("Left") << QVariant(-7);
        QTest::newRow("hex") << QByteArray("Left = $1F") << QByteArray("Left") << QVariant(31);
        QTest::newRow("int max") << QByteArray("Left = 2147483647") << QByteArray("Left") << QVariant(2147483647);
        QTest::newRow("float") << QByteArray("Ratio = 1.5") << QByteArray("Ratio") << QVariant(1.5);
        QTest::newRow("float from int") << QByteArray("Ratio = 2") << QByteArray("Ratio") << QVariant(2.0);
        QTest::newRow("exponent") << QByteArray("Ratio = -1.25E3") << QByteArray("Ratio") << QVariant(-1250.0);
        QTest::newRow("string") << QByteArray("Caption = 'Olá'") << QByteArray("Caption") << QVariant(QStringLiteral("Olá"));
        QTest::newRow("quote") << QByteArray("Caption = 'It''s'") << QByteArray("Caption") << QVariant(QStringLiteral("It's"));
        QTest::newRow("only quote") << QByteArray("Caption = ''''") << QByteArray("Caption") << QVariant(QStringLiteral("'"));
        QTest::newRow("empty") << QByteArray("Caption = ''") << QByteArray("Caption") << QVariant(QString());
        QTest::newRow("codes") << QByteArray("Caption = 'a'#13#10'b'") << QByteArray("Caption") << QVariant(QStringLiteral("a\r\nb"));
        QTest::newRow("hex codes") << QByteArray("Caption = #$41#66") << QByteArray("Caption") << QVariant(QStringLiteral("AB"));
        QTest::newRow("code above BMP") << QByteArray("Caption = #128512") << QByteArray("Caption") << QVariant(QString::fromUtf8("\xF0\x9F\x98\x80"));
        QTest::newRow("continued") << QByteArray("Caption = 'ab' +\n      'cd' + #33") << QByteArray("Caption") << QVariant(QStringLiteral("abcd!"));
        QTest::newRow("bool") << QByteArray("Visible = False") << QByteArray("Visible") << QVariant(false);
        QTest::newRow("bool any case") << QByteArray("Cancel = TRUE") << QByteArray("Cancel") << QVariant(true);
        QTest::newRow("enum") << QByteArray("Align = alClient") << QByteArray("Align") << QVariant(int(TTestControl::alClient));
        QTest::newRow("enum any case") << QByteArray("align = ALRIGHT") << QByteArray("Align") << QVariant(int(TTestControl::alRight));
        QTest::newRow("enum by number") << QByteArray("Align = 2") << QByteArray("Align") << QVariant(int(TTestControl::alBottom));
        QTest::newRow("set") << QByteArray("Anchors = [akLeft, akBottom]") << QByteArray("Anchors") << QVariant(int(TTestControl::akLeft | TTestControl::akBottom));
        QTest::newRow("empty set") << QByteArray("Anchors = []") << QByteArray("Anchors") << QVariant(0);
        QTest::newRow("named integer") << QByteArray("Color = clRed") << QByteArray("Color") << QVariant(0xFF);
        QTest::newRow("plain colour") << QByteArray("Color = 65280") << QByteArray("Color") << QVariant(65280);
        QTest::newRow("sub-object") << QByteArray("Font.Name = 'Arial'") << QByteArray("Font.Name") << QVariant(QStringLiteral("Arial"));
        QTest::newRow("sub-object set") << QByteArray("Font.Style = [fsBold]") << QByteArray("Font.Style") << QVariant(int(TTestFont::fsBold));
        QTest::newRow("sub-object ident") << QByteArray("Font.Color = clBlack") << QByteArray("Font.Color") << QVariant(0);
        QTest::newRow("list") << QByteArray("Lines = ( 'a' 'b''c' 'd' + 'e')") << QByteArray("Lines") << QVariant(QStringList{"a", "b'c", "de"});
        QTest::newRow("empty list") << QByteArray("Lines = ()") << QByteArray("Lines") << QVariant(QStringList());
        QTest::newRow("binary") << QByteArray("Glyph.Data = {\n 0aFF\n 10 }") << QByteArray("Glyph.Data") << QVariant(QByteArray("\x0a\xff\x10", 3));
        QTest::newRow("converted") << QByteArray("Birth = '2024-02-29'") << QByteArray("Birth") << QVariant(QDate(2024, 2, 29));
        QTest::newRow("inner BOM") << QByteArray("Caption = '\xEF\xBB\xBF" "a'") << QByteArray("Caption") << QVariant(QString(QChar(0xFEFF)) + QStringLiteral("a"));
        QTest::newRow("tabs and CR") << QByteArray("Left\t=\t5\r") << QByteArray("Left") << QVariant(5);
    }

    void values()
    {
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, path);
        QFETCH(QVariant, expected);
        std::unique_ptr<TComponent> form(CreateComponentFromText(buttonForm(line)));
        TComponent *b = form->FindComponent(QStringLiteral("B"));
        QVERIFY(b);
        QVariant v = readPath(b, path);
        if (v.metaType().flags() & QMetaType::IsEnumeration)
            v = QVariant(int(v.toLongLong()));
        QCOMPARE(v, expected);
    }

    void errors_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("anyRoot");  // false: only wrong for an existing root
        QTest::newRow("empty") << QByteArray("  \n") << 2 << "Empty form description" << true;
        QTest::newRow("unknown class") << buttonForm("").replace("TTestButton", "TNoSuch") << 2 << "Class TNoSuch not found" << true;
        QTest::newRow("unknown property") << buttonForm("Colour = 1") << 3 << "TTestButton has no property Colour" << true;
        QTest::newRow("unknown sub-property") << buttonForm("Font.Nome = 'x'") << 3 << "TTestFont has no property Nome" << true;
        QTest::newRow("not a sub-object") << buttonForm("Left.Name = 'x'") << 3 << "Property Left of TTestButton has no properties" << true;
        QTest::newRow("object assigned") << buttonForm("Font = 'x'") << 3 << "is an object" << true;
        QTest::newRow("read-only") << buttonForm("ReadOnly = 1") << 3 << "read-only" << true;
        QTest::newRow("bad enum") << buttonForm("Align = alMiddle") << 3 << "alMiddle is not a value of TAlign" << true;
        QTest::newRow("enum by undeclared number") << buttonForm("Align = 6") << 3 << "Invalid value 6 for property Align" << true;
        QTest::newRow("bad set element") << buttonForm("Anchors = [akLeft, akUp]") << 3 << "akUp is not a value" << true;
        QTest::newRow("int out of range") << buttonForm("Left = 3000000000") << 3 << "out of range" << true;
        QTest::newRow("int64 overflow") << buttonForm("Left = 99999999999999999999") << 3 << "Integer out of range" << true;
        QTest::newRow("float to int") << buttonForm("Left = 1.5") << 3 << "Invalid value 1.5 for property Left" << true;
        QTest::newRow("string to int") << buttonForm("Left = '1'") << 3 << "Invalid value" << true;
        QTest::newRow("ident to int") << buttonForm("Left = clRed") << 3 << "Invalid value clRed" << true;
        QTest::newRow("int to string") << buttonForm("Caption = 5") << 3 << "Invalid value 5" << true;
        QTest::newRow("bad bool") << buttonForm("Visible = Yes") << 3 << "Invalid value Yes" << true;
        QTest::newRow("bad date") << buttonForm("Birth = 'soon'") << 3 << "Invalid value" << true;
        QTest::newRow("unterminated string") << buttonForm("Caption = 'abc\n") << 3 << "Unterminated string" << true;
        QTest::newRow("bad utf8") << buttonForm("Caption = '\xC3('") << 3 << "not valid UTF-8" << true;
        QTest::newRow("overlong utf8") << buttonForm("Caption = '\xC0\xAF'") << 3 << "not valid UTF-8" << true;
        QTest::newRow("code too big") << buttonForm("Caption = #1114112") << 3 << "Character code out of range" << true;
        QTest::newRow("plus without string") << buttonForm("Caption = 'a' +\n 5") << 4 << "String expected after '+'" << true;
        QTest::newRow("odd hex") << buttonForm("Glyph.Data = { ABC }") << 3 << "Odd number" << true;
        QTest::newRow("bad hex") << buttonForm("Glyph.Data = { AZ }") << 3 << "Invalid character in binary" << true;
        QTest::newRow("unterminated binary") << QByteArray("object F: TTestForm\n  Lines = {00") << 2 << "Unterminated binary" << true;
        QTest::newRow("missing end") << QByteArray("object F: TTestForm\n  object B: TTestButton\n  end\n") << 4 << "'end' expected for F started on line 1" << true;
        QTest::newRow("text after end") << QByteArray("object F: TTestForm\nend\nend\n") << 3 << "Text after the end" << true;
        QTest::newRow("missing equals") << buttonForm("Left 5") << 3 << "'=' expected after Left" << true;
        QTest::newRow("missing value") << buttonForm("Left =") << 4 << "Value expected" << true;
        QTest::newRow("bad character") << buttonForm("Left = 5 ;") << 3 << "Unexpected character ';'" << true;
        QTest::newRow("control character") << buttonForm("Left = \x01") << 3 << "Unexpected character with code 1" << true;
        QTest::newRow("bad number") << buttonForm("Left = 12abc") << 3 << "Invalid number" << true;
        QTest::newRow("collection") << buttonForm("Lines = <>") << 3 << "Collections are not supported" << true;
        QTest::newRow("bad name") << QByteArray("object F: TTestForm\n  object 12: TTestButton\n  end\nend\n") << 2 << "Component name or class expected" << true;
        QTest::newRow("duplicate name") << QByteArray("object F: TTestForm\n  object B: TTestButton\n  end\n  object b: TTestButton\n  end\nend\n") << 4 << "A component named b already exists" << true;
        QTest::newRow("child named as form") << QByteArray("object F: TTestForm\n  object F: TTestButton\n  end\nend\n") << 2 << "already exists" << true;
        QTest::newRow("inherited missing") << QByteArray("object F: TTestForm\n  inherited B: TTestButton\n  end\nend\n") << 2 << "Inherited component B does not exist" << true;
        QTest::newRow("missing method") << buttonForm("OnClick = NoSuchHandler") << 3 << "Method NoSuchHandler for event OnClick of B not found in TTestForm" << true;
        QTest::newRow("wrong signature") << buttonForm("OnClick = WrongSignature") << 3 << "does not match the event" << true;
        QTest::newRow("wrong signature, key event") << buttonForm("OnKeyDown = Button1Click") << 3 << "does not match the event" << true;
        QTest::newRow("event given a string") << buttonForm("OnClick = 'Button1Click'") << 3 << "Method name expected" << true;
        QTest::newRow("unknown reference") << buttonForm("FocusControl = Edit9") << 3 << "Component Edit9 not found" << true;
        QTest::newRow("reference to a timer") << QByteArray("object F: TTestForm\n  object T: TTestTimer\n  end\n  object B: TTestButton\n    FocusControl = T\n  end\nend\n") << 5 << "T is a TTestTimer" << true;
        QTest::newRow("wrong parent") << QByteArray("object F: TTestForm\n  object T: TTestTimer\n    object B: TTestButton\n    end\n  end\nend\n") << 3 << "TTestTimer cannot hold controls" << true;
        QTest::newRow("root class mismatch") << QByteArray("object F: TTestOtherForm\nend\n") << 1 << "A description of TTestOtherForm cannot be read into a TTestForm" << false;
    }

    void errors()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, line);
        QFETCH(QString, message);
        QFETCH(bool, anyRoot);
        TComponent app(nullptr);
        // Into an existing root: nothing the failed read created stays behind.
        auto *form = new TTestForm(&app);
        auto *kept = new TTestButton(form);
        kept->SetName(QStringLiteral("Kept"));
        try {
            ReadComponent(form, text);
            QFAIL("no error raised");
        } catch (const EReadError &e) {
            QCOMPARE(e.Line(), line);
            QVERIFY2(e.Message().startsWith(QStringLiteral("Line %1: ").arg(line)), qPrintable(e.Message()));
            QVERIFY2(e.Message().contains(message), qPrintable(e.Message()));
        }
        QCOMPARE(form->ComponentCount(), 1);
        QCOMPARE(form->Components(0), kept);
        QVERIFY(form->Name().isEmpty());  // the name it had before
        QVERIFY(!form->Loading());
        QVERIFY(!kept->Loading());
        // As a new root: nothing at all stays behind.
        if (!anyRoot)
            return;
        const int before = app.ComponentCount();
        QVERIFY_THROWS_EXCEPTION(EReadError, CreateComponentFromText(text, &app));
        QCOMPARE(app.ComponentCount(), before);
    }

    void leadingByteOrderMark()
    {
        TTestForm form(nullptr);
        ReadComponent(&form, QByteArray("\xEF\xBB\xBFobject F: TTestForm\n  Left = 3\nend\n"));
        QCOMPARE(form.Left(), 3);
    }

    void deepNesting()
    {
        QByteArray text;
        for (int i = 0; i < 100; ++i)
            text += "object P" + QByteArray::number(i) + ": TTestContainer\n";
        try {
            CheckFormText(text);
            QFAIL("no error raised");
        } catch (const EReadError &e) {
            QCOMPARE(e.Line(), 65);
            QVERIFY(e.Message().contains(QStringLiteral("nested too deeply")));
        }
    }

    void readOrderAndLoading()
    {
        // Kind is applied where the text puts it: before Width here, so
        // the stored Width wins; Loaded runs after everything, in creation order.
        const QByteArray text = "object F: TTestForm\n"
                                "  Caption = 'x'\n"
                                "  object B: TTestButton\n"
                                "    Kind = kOk\n"
                                "    Width = 120\n"
                                "    OnClick = Button1Click\n"
                                "  end\n"
                                "  object T: TTestTimer\n"
                                "  end\n"
                                "  object C: TTestButton\n"
                                "    Width = 120\n"
                                "    Kind = kOk\n"
                                "  end\n"
                                "end\n";
        std::unique_ptr<TComponent> f(CreateComponentFromText(text));
        QStringList log = Log();
        log.removeAll(QStringLiteral(".Width!"));   // the buttons' constructors
        log.removeAll(QStringLiteral(".Height!"));
        const QStringList expected = {
            "F.Caption", "B.Kind", "B.Caption", "B.Hint", "B.Width", "B.Height", "B.Width",
            "C.Width", "C.Kind", "C.Caption", "C.Hint", "C.Width", "C.Height",
            "Loaded:F", "Loaded:B", "Loaded:T", "Loaded:C"};
        QCOMPARE(log, expected);
        auto *b = FindChild<TTestButton>(f.get(), QStringLiteral("B"));
        auto *c = FindChild<TTestButton>(f.get(), QStringLiteral("c"));
        QCOMPARE(b->Width(), 120);
        QCOMPARE(c->Width(), 84);
        QVERIFY(!f->Loading() && !b->Loading() && !c->Loading());
        QCOMPARE(b->Parent(), f.get());
        QCOMPARE(b->Owner(), f.get());
    }

    void sampleTree()
    {
        TComponent app(nullptr);
        TComponent *root = CreateComponentFromText(sampleForm, &app);
        auto *f = qobject_cast<TTestForm *>(root);
        QVERIFY(f);
        QCOMPARE(f->Owner(), &app);
        QCOMPARE(f->Name(), QStringLiteral("FrmSample"));
        QCOMPARE(f->Caption(), QStringLiteral("Informação"));
        QCOMPARE(f->ComponentCount(), 6);
        auto *panel = FindChild<TTestContainer>(f, QStringLiteral("Panel1"));
        auto *label = FindChild<TTestControl>(f, QStringLiteral("Label1"));
        TTestControl *edit = nullptr;
        BindField(f, "Edit1", edit);
        QCOMPARE(label->Parent(), panel);
        QCOMPARE(edit->Parent(), panel);
        QCOMPARE(label->FocusControl(), edit);
        QCOMPARE(panel->Font()->Style(), TTestFont::TFontStyles(TTestFont::fsBold | TTestFont::fsItalic));
        QCOMPARE(panel->Color(), 0xFF);
        QCOMPARE(edit->Lines(), (QStringList{"primeira", "segunda"}));
        auto *b2 = FindChild<TTestButton>(f, QStringLiteral("Button2"));
        QCOMPARE(b2->Glyph()->Data(), QByteArray("\x00\xff\x10", 3));
        QCOMPARE(b2->Kind(), TTestButton::kCustom);
        QVERIFY_THROWS_EXCEPTION(rtl::Exception, FindChild<TTestButton>(f, QStringLiteral("Label1")));
        QVERIFY_THROWS_EXCEPTION(rtl::Exception, FindChild<TTestButton>(f, QStringLiteral("Nothing")));
        QCOMPARE(FindChild<TTestForm>(f, QStringLiteral("frmsample")), f);

        // A second form from the same text gets a name of its own.
        TComponent *second = CreateComponentFromText(sampleForm, &app);
        QCOMPARE(second->Name(), QStringLiteral("FrmSample_1"));
    }

    void events()
    {
        std::unique_ptr<TComponent> root(CreateComponentFromText(sampleForm));
        auto *f = static_cast<TTestForm *>(root.get());
        auto *b1 = FindChild<TTestButton>(f, QStringLiteral("Button1"));
        auto *t = FindChild<TTestTimer>(f, QStringLiteral("Timer1"));
        QVERIFY(b1->OnClick);
        b1->OnClick(b1);
        t->OnTimer(t);
        quint16 key = 13;
        b1->OnKeyDown(b1, key, 4);
        QCOMPARE(key, quint16(0));  // the handler changed it through the reference
        QCOMPARE(f->calls, (QStringList{"Button1Click:Button1", "Timer1Timer:Timer1", "KeyDown:Button1:13:4"}));
        QCOMPARE(b1->EventMethod(QStringLiteral("OnClick")), QByteArray("Button1Click"));
        QVERIFY(!FindChild<TTestButton>(f, QStringLiteral("Button2"))->OnClick);

        // Unbinding clears the handler and the name.
        QVERIFY(b1->BindEvent(QStringLiteral("onclick"), nullptr, QByteArray()));
        QVERIFY(!b1->OnClick);
        QVERIFY(b1->EventMethod(QStringLiteral("OnClick")).isEmpty());
        QVERIFY(!b1->BindEvent(QStringLiteral("OnNothing"), f, "Button1Click"));

        // A handler whose form is gone does nothing.
        TTestForm other(nullptr);
        TTestButton button(nullptr);
        {
            auto gone = std::make_unique<TTestForm>(nullptr);
            QVERIFY(button.BindEvent(QStringLiteral("OnClick"), gone.get(), "button1click"));
        }
        button.OnClick(&button);
    }

    void readIntoExistingRoot()
    {
        TComponent app(nullptr);
        auto *clash = new TTestForm(&app);
        clash->SetName(QStringLiteral("FrmSample"));
        auto *f = new TTestForm(&app);
        auto *pre = new TTestButton(f);
        pre->SetName(QStringLiteral("Button1"));
        ReadComponent(f, QByteArray(sampleForm));
        QCOMPARE(f->Name(), QStringLiteral("FrmSample_1"));
        QCOMPARE(FindChild<TTestButton>(f, QStringLiteral("Button1")), pre);  // reused, not created again
        QCOMPARE(pre->Kind(), TTestButton::kOk);
        QCOMPARE(pre->Left(), 100);
        QCOMPARE(f->ComponentCount(), 6);
        QCOMPARE(f->Width(), 300);
        // A description of another class is refused; a base class's is accepted.
        QVERIFY_THROWS_EXCEPTION(EReadError, ReadComponent(f, QByteArray("object X: TTestOtherForm\nend\n")));
        ReadComponent(f, QStringLiteral("object Y: TTestContainer\n  Tag = 3\nend\n"));
        QCOMPARE(f->Tag(), 3);
        // An existing component of another class is refused.
        QVERIFY_THROWS_EXCEPTION(EReadError,
                                 ReadComponent(f, QByteArray("object F: TTestForm\n  object Button1: TTestTimer\n  end\nend\n")));
    }

    void writerOrder()
    {
        // Re-declared Caption and Hint keep their inherited places; the
        // button's own properties follow all inherited ones, Kind last.
        TTestForm form(nullptr);
        form.SetName(QStringLiteral("F"));
        auto *b = new TTestButton(&form);
        b->SetName(QStringLiteral("B"));
        b->SetParentComponent(&form);
        b->SetLeft(5);
        b->SetCustomCaption(QStringLiteral("Voltar"));
        b->SetCustomHint(QStringLiteral("Sai"));
        b->SetVisible(false);
        b->SetModalResult(2);
        b->SetCancel(true);
        b->SetAbout(QStringLiteral("never stored"));
        b->Glyph()->SetData("AB");
        b->Font()->SetSize(10);
        b->SetTag(4);
        const QByteArray expected = "object F: TTestForm\n"
                                    "  Left = 0\n  Top = 0\n  Width = 0\n  Height = 0\n"
                                    "  object B: TTestButton\n"
                                    "    Tag = 4\n"
                                    "    Left = 5\n    Top = 0\n    Width = 75\n    Height = 25\n"
                                    "    Caption = 'Voltar'\n"
                                    "    Hint = 'Sai'\n"
                                    "    Visible = False\n"
                                    "    Font.Size = 10\n"
                                    "    Glyph.Data = {\n      4142}\n"
                                    "    ModalResult = 2\n"
                                    "    Cancel = True\n"
                                    "    Kind = kCustom\n"
                                    "  end\n"
                                    "end\n";
        QCOMPARE(WriteComponent(&form), expected);
    }

    void storedPredicate()
    {
        // A preset button stores only its kind: caption, hint and glyph come
        // back from the preset.
        TTestForm form(nullptr);
        form.SetName(QStringLiteral("F"));
        auto *b = new TTestButton(&form);
        b->SetName(QStringLiteral("B"));
        b->SetParentComponent(&form);
        b->SetKind(TTestButton::kSair);
        b->Glyph()->SetData("other");  // not stored: the kind's glyph returns
        const QByteArray text = WriteComponent(&form);
        QVERIFY(!text.contains("Caption"));
        QVERIFY(!text.contains("Hint"));
        QVERIFY(!text.contains("Glyph"));
        QVERIFY(text.contains("    Cancel = True\n    Kind = kSair\n"));
        std::unique_ptr<TComponent> back(CreateComponentFromText(text));
        auto *b2 = FindChild<TTestButton>(back.get(), QStringLiteral("B"));
        QCOMPARE(b2->Caption(), QStringLiteral("Sair"));
        QCOMPARE(b2->Glyph()->Data(), QByteArray("\x42\x4d\x03", 3));
        // Setting the caption makes it custom: then all three are stored.
        b->SetCustomCaption(QStringLiteral("Sair"));
        const QByteArray custom = WriteComponent(&form);
        QVERIFY(custom.contains("Caption = 'Sair'"));
        QVERIFY(custom.contains("Hint = 'Fecha o formulario atual.'"));
        QVERIFY(custom.contains("Glyph.Data"));
        QVERIFY(custom.contains("Kind = kCustom"));
    }

    void defaults()
    {
        TTestForm form(nullptr);
        auto *c = new TTestControl(&form);
        c->SetName(QStringLiteral("C"));
        c->SetParentComponent(&form);
        auto *t = new TTestTimer(&form);
        t->SetName(QStringLiteral("T"));
        QByteArray text = WriteComponent(&form);
        QVERIFY(!text.contains("Visible"));
        QVERIFY(!text.contains("Anchors"));
        QVERIFY(!text.contains("Color"));
        QVERIFY(!text.contains("Font"));
        QVERIFY(!text.contains("Ratio"));
        QVERIFY(!text.contains("Tag"));
        QVERIFY(text.contains("  object T: TTestTimer\n  end\n"));
        c->SetAnchors({});
        c->SetColor(0x123456);
        c->Font()->SetColor(0xFF);
        c->Font()->SetName(QStringLiteral("Arial"));
        t->SetInterval(500);
        text = WriteComponent(&form);
        QVERIFY(text.contains("Anchors = []\n"));
        QVERIFY(text.contains("Color = 1193046\n"));
        QVERIFY(text.contains("Font.Name = 'Arial'\n"));
        QVERIFY(text.contains("Font.Color = clRed\n"));
        QVERIFY(text.contains("Interval = 500\n"));
    }

    void unsupportedType()
    {
        TTestForm form(nullptr);
        auto *odd = new TTestOdd(&form);
        odd->SetName(QStringLiteral("O"));
        QVERIFY_THROWS_EXCEPTION(EFilerError, WriteComponent(&form));
        QVERIFY_THROWS_EXCEPTION(EReadError,
                                 CreateComponentFromText("object F: TTestForm\n  object O: TTestOdd\n    Pos = '1'\n  end\nend\n"));
    }

    void roundTrip()
    {
        TComponent app(nullptr);
        TComponent *first = CreateComponentFromText(sampleForm, &app);
        // Change a few things the text did not set. (A preset would clear
        // the modal result again when its kind is read, so the custom one.)
        FindChild<TTestButton>(first, QStringLiteral("Button2"))->SetModalResult(1);
        FindChild<TTestControl>(first, QStringLiteral("Edit1"))->SetRatio(0.1);
        FindChild<TTestControl>(first, QStringLiteral("Label1"))->SetHint(QString(150, QLatin1Char('x')) + QStringLiteral("'\t\x01"));
        const QByteArray text = WriteComponent(first);
        TComponent *second = CreateComponentFromText(text, &app);
        QCOMPARE(WriteComponent(second).replace("FrmSample_1", "FrmSample"), text);
        QStringList a = dumpTree(first), b = dumpTree(second);
        QCOMPARE(a.size(), b.size());
        for (qsizetype i = 0; i < a.size(); ++i)
            QCOMPARE(b[i].replace(QLatin1String("FrmSample_1"), QLatin1String("FrmSample")), a[i]);
    }

    void stringRoundTrip_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("empty") << QString();
        QTest::newRow("quotes") << QStringLiteral("'a''b'");
        QTest::newRow("line breaks") << QStringLiteral("a\r\nb\n\r");
        QTest::newRow("control") << QStringLiteral("\x01\x1f\x7f end");
        QTest::newRow("portuguese") << QStringLiteral("Atenção: não há seqüência válida");
        QTest::newRow("emoji") << QString::fromUtf8("a\xF0\x9F\x98\x80z");
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + QStringLiteral("x") + QChar(0xDC00);
        QTest::newRow("long") << QString(500, QChar(0x00E7));
        QTest::newRow("byte order mark") << QString(QChar(0xFEFF)) + QStringLiteral("x") + QChar(0xFEFF);
        QTest::newRow("long with quotes") << QString(63, QLatin1Char('a')) + QStringLiteral("''''") + QString(70, QLatin1Char('b'));
        QTest::newRow("split before pair") << QString(63, QLatin1Char('a')) + QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x98\x80");
    }

    void stringRoundTrip()
    {
        QFETCH(QString, value);
        TTestForm form(nullptr);
        form.SetName(QStringLiteral("F"));
        form.SetCaption(value);
        form.SetLines({value, value + QStringLiteral("!")});
        const QByteArray text = WriteComponent(&form);
        for (const QByteArray &line : text.split('\n'))
            QVERIFY2(line.size() < 300, line.constData());
        TTestForm back(nullptr);
        ReadComponent(&back, text);
        QCOMPARE(back.Caption(), value);
        QCOMPARE(back.Lines(), (QStringList{value, value + QStringLiteral("!")}));
    }

    void floatRoundTrip_data()
    {
        QTest::addColumn<double>("value");
        QTest::newRow("tenth") << 0.1;
        QTest::newRow("whole") << 3.0;
        QTest::newRow("negative") << -2.5e-7;
        QTest::newRow("huge") << 1.7976931348623157e308;
        QTest::newRow("tiny") << 4.9e-324;
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
        QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity();
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN();
    }

    void floatRoundTrip()
    {
        QFETCH(double, value);
        TTestForm form(nullptr);
        form.SetRatio(value);
        TTestForm back(nullptr);
        ReadComponent(&back, WriteComponent(&form));
        if (std::isnan(value))
            QVERIFY(std::isnan(back.Ratio()));
        else
            QCOMPARE(back.Ratio(), value);
    }

    void setWithUnnamedBits()
    {
        TTestForm form(nullptr);
        form.SetAnchors(TTestControl::TAnchors::fromInt(0x31));
        const QByteArray text = WriteComponent(&form);
        QVERIFY(text.contains("Anchors = 49\n"));
        TTestForm back(nullptr);
        ReadComponent(&back, text);
        QCOMPARE(back.Anchors().toInt(), 0x31);
    }

    void resources()
    {
        QCOMPARE(PackageResourcePath(QStringLiteral("forms"), QStringLiteral("ttestresform"), QStringLiteral(".qfm")),
                 QStringLiteral(":/qvuteis/forms/TTestResForm.qfm"));
        QVERIFY(PackageResourcePath(QStringLiteral("forms"), QStringLiteral("../forms/TTestResForm"), QStringLiteral(".qfm")).isEmpty());
        QVERIFY(PackageResourceNames(QStringLiteral("forms"), QStringLiteral(".qfm")).contains(QStringLiteral("TTestResForm")));
        TTestForm form(nullptr);
        ReadComponentResource(&form, QStringLiteral("TTESTRESFORM"));
        QCOMPARE(form.Name(), QStringLiteral("TestResForm"));
        QCOMPARE(FindChild<TTestButton>(&form, QStringLiteral("BitBtn1"))->Kind(), TTestButton::kOk);
        QVERIFY(!FormResourceText(QStringLiteral("TTestResForm")).isEmpty());
        QVERIFY(FormResourceText(QStringLiteral("TNoForm")).isEmpty());
        QVERIFY_THROWS_EXCEPTION(EResNotFound, ReadComponentResource(&form, QStringLiteral("TNoForm")));
        try {
            ReadComponentResource(&form, QStringLiteral("TTestBadForm"));
            QFAIL("no error raised");
        } catch (const EReadError &e) {
            QCOMPARE(e.Line(), 3);
            QVERIFY2(e.Message().startsWith(QStringLiteral("Line 3: TTestBadForm: ")), qPrintable(e.Message()));
        }
    }
};

QTEST_GUILESS_MAIN(TestFormDescription)
#include "tst_formdescription.moc"
