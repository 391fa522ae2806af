#pragma once
// qFuncoes: the routine library of the package. Free routines in the manner of
// the xBase languages, grouped by family. Positions and counts start at 1.
#include "qvglobal.h"
#include "Types.h"

#include "DbTypes.h"
#include "Forms.h"

#include <QByteArray>
#include <QStringList>
#include <QChar>
#include <QString>
#include <cstdint>

namespace classes { class TComponent; }
namespace db { class TDatabase; }
namespace vcl { class TMenuItem; class TMainMenu; }

namespace qFuncoes {

using rtl::TDateTime;

// ===========================================================================
// Unit tables and variables

/// A constant table of texts indexed from Low() to High(). The unit's tables
/// exist from the library's load until the package's last Finalize; once
/// released, Count() is 0 and every index reads as ''.
class QVUTEIS_EXPORT TextTable {
public:
    constexpr TextTable(int low, int high) : m_low(low), m_high(high) {}
    TextTable(const TextTable &) = delete;
    TextTable &operator=(const TextTable &) = delete;

    int Low() const { return m_low; }
    int High() const { return m_high; }
    /// Number of entries; 0 while the table is released.
    int Count() const { return m_items ? m_high - m_low + 1 : 0; }
    /// Entry at `index`; '' out of Low()..High() or while released.
    QString operator[](int index) const;

    /// Allocates the entries (unit initialisation).
    void Create(const char16_t *const *texts);
    /// Frees the entries (unit finalisation).
    void Release();

private:
    int m_low;
    int m_high;
    QString *m_items = nullptr;
};

/// Weekday names, 1 = "Domingo" ... 7 = "Sábado ", each 7 characters long.
extern QVUTEIS_EXPORT TextTable Dia_Semana;
/// Month names, 1 = "Janeiro  " ... 12 = "Dezembro ", each 9 characters long.
extern QVUTEIS_EXPORT TextTable Meses;

/// Variables kept for applications; no routine reads or writes them.
extern QVUTEIS_EXPORT uint16_t Segment;
extern QVUTEIS_EXPORT uint8_t GMT;
extern QVUTEIS_EXPORT uint8_t Suppress;

// ===========================================================================
// Strings

/// First N characters; '' for N <= 0.
QVUTEIS_EXPORT QString Left(const QString &S, int N);
/// Last N characters; '' for N <= 0; S when N >= Len(S).
QVUTEIS_EXPORT QString Right(const QString &S, int N);
QVUTEIS_EXPORT int Len(const QString &S);
/// True when S is empty or made of blanks (codes <= 32) only.
QVUTEIS_EXPORT bool Empty(const QString &S);
/// Count characters from Start; Start < 1 counts as 1.
QVUTEIS_EXPORT QString Substr(const QString &S, int Start, int Count);
/// Overwrites S at Pos with Sub; Sub is appended when Pos lies beyond the end.
QVUTEIS_EXPORT QString PutStr(const QString &S, const QString &Sub, int Pos);
/// Inserts Sub before position Pos.
QVUTEIS_EXPORT QString Stuff(const QString &S, const QString &Sub, int Pos);
/// 'a'..'z' upper-cased, every other character kept; ends before the first NUL.
QVUTEIS_EXPORT QString Upper(const QString &S);
/// S without its trailing '0' characters.
QVUTEIS_EXPORT QString NoTrailZeros(const QString &S);
QVUTEIS_EXPORT QString Spaces(int N);
/// Position of Sub in S (searched text first); 0 when absent or either is empty.
QVUTEIS_EXPORT int AT(const QString &S, const QString &Sub);
/// Code of the first byte of an ANSI string; 0 when empty.
QVUTEIS_EXPORT int ASC(const QByteArray &S);
/// ASC of the text converted to the ANSI code page.
QVUTEIS_EXPORT int ASC(const QString &S);
/// A literal is read as UTF-8 text, then as ASC(QString).
inline int ASC(const char *S) { return ASC(QString::fromUtf8(S)); }
QVUTEIS_EXPORT QString LTrim(const QString &S);
QVUTEIS_EXPORT QString Rtrim(const QString &S);
QVUTEIS_EXPORT QString AllTrim(const QString &S);
QVUTEIS_EXPORT QString Replicate(QChar C, int N);
QVUTEIS_EXPORT QString Repete(QChar C, int N);
/// Right-aligns S in N characters (the filling is counted before trimming).
QVUTEIS_EXPORT QString padl(const QString &S, int N);
/// Left-aligns the trimmed S in exactly N characters.
QVUTEIS_EXPORT QString padr(const QString &S, int N);
/// The trimmed S cut or padded to N characters with the given alignment.
QVUTEIS_EXPORT QString Pad(const QString &S, int N, rtl::TAlignment Alignment);
QVUTEIS_EXPORT QString PadC(const QString &S, int N);
/// S, a space and A x B - Len(S) asterisks.
QVUTEIS_EXPORT QString Alinha(const QString &S, int A, int B);
/// Last position of the one-character text C in S (sought text first); 0 when absent.
QVUTEIS_EXPORT int BuscaDireita(const QString &C, const QString &S);
/// Replaces each occurrence of the one-character text Old by New, left to right.
QVUTEIS_EXPORT QString BuscaTroca(const QString &S, const QString &Old, const QString &New);
/// S without ".", " ", ",", "/" and "-".
QVUTEIS_EXPORT QString RetiraPonto(const QString &S);

// ===========================================================================
// Numbers

/// Fixed-point text of X ('.' decimal point) with "0" in front up to Width.
/// A negative Decimals counts as 0.
QVUTEIS_EXPORT QString StrZero(double X, int Width, int Decimals);
/// As StrZero, filled with spaces.
QVUTEIS_EXPORT QString Strc(double X, int Width, int Decimals);
/// As StrZero, with a decimal comma.
QVUTEIS_EXPORT QString StrZero1(double X, int Width, int Decimals);
/// S justified into Lines lines of Width characters, the tail filled with Fill.
QVUTEIS_EXPORT QString Formata(const QString &S, int Lines, int Width, QChar Fill);
/// Numeric text S with the process thousands separator when Group is true.
QVUTEIS_EXPORT QString FormatFloatStr(const QString &S, bool Group);
/// X rounded half away from zero through its three-decimal text.
QVUTEIS_EXPORT long double Arredonda(long double X, int Decimals);
/// X rounded to Decimals (0..15) places, ties to even.
QVUTEIS_EXPORT long double RoundNum(long double X, int Decimals);
QVUTEIS_EXPORT void RoundDecimal(double &X, int Decimals);
/// Nearest integer, halves away from zero; EConvertError outside the 32-bit range.
QVUTEIS_EXPORT int FloatToInt(long double X);
QVUTEIS_EXPORT double Fix(double X);
QVUTEIS_EXPORT double RAD(double X);
QVUTEIS_EXPORT double DEG(double X);
/// Natural logarithm.
QVUTEIS_EXPORT double LOG(double X);
QVUTEIS_EXPORT double TAN(double X);
/// Eight hexadecimal digits of N's 32 bits.
QVUTEIS_EXPORT QString DecToHex(int N);
/// Hexadecimal digits of N without leading zeros (two's complement for N < 0).
/// The digits come from the unit's table: '' while the package is not initialised.
QVUTEIS_EXPORT QString Hex(int N);

// ===========================================================================
// Dates

/// "<days> Dias", or a message text when Atual is before Inicial.
QVUTEIS_EXPORT QString DifDias(TDateTime Inicial, TDateTime Atual);
/// Whole days from D1 to D2 plus 2; 1 when D1 is after D2.
QVUTEIS_EXPORT int VDIFDATA(TDateTime D1, TDateTime D2);
QVUTEIS_EXPORT TDateTime FimMes(TDateTime D);
QVUTEIS_EXPORT TDateTime IniMes(TDateTime D);
QVUTEIS_EXPORT int Day(TDateTime D);
QVUTEIS_EXPORT int Month(TDateTime D);
QVUTEIS_EXPORT int Year(TDateTime D);
/// Characters 1-2, 4-5 and 7-10 of D in the short date format.
QVUTEIS_EXPORT QString DiaData(TDateTime D);
QVUTEIS_EXPORT QString MesData(TDateTime D);
QVUTEIS_EXPORT QString AnoData(TDateTime D);
QVUTEIS_EXPORT int SegundosofTime(TDateTime T);
/// Month name of a "dd/mm/yyyy" text; '' for a month outside 1..12.
QVUTEIS_EXPORT QString MesExtenso(const QString &S);
/// Weekday name (1 = "Domingo"); '' outside 1..7.
QVUTEIS_EXPORT QString DiaExtenso(uint8_t N);
QVUTEIS_EXPORT QString DATA_EXTENSO(const QString &S);
/// 'mm/dd/yyyy' quoted for SQL.
QVUTEIS_EXPORT QString ConverteDataSql(const QString &S);
/// Day/month/year text with two-digit day and month and a real date.
/// Text that is no date raises rtl::EConvertError.
QVUTEIS_EXPORT bool VDATA(const QString &S);
QVUTEIS_EXPORT bool VMES_ANO2(const QString &S);
/// A valid date (as VDATA) of the current year.
QVUTEIS_EXPORT bool VANO(const QString &S);
/// A valid date (as VDATA) whose month is the current month.
QVUTEIS_EXPORT bool VMES(const QString &S);
/// A valid date (as VDATA) of the current month and year.
QVUTEIS_EXPORT bool VMES_ANO1(const QString &S);

// ===========================================================================
// Registry numbers

/// CPF in the mask 999.999.999-99. S becomes its eleven digits; a wrong
/// number shows "Este C.P.F. esta errado !".
QVUTEIS_EXPORT bool vercpf(QString &S);
/// CNPJ in the mask 99.999.999/9999-99. S becomes its fourteen digits; a
/// wrong number shows "Este C.G.C. esta errado!".
QVUTEIS_EXPORT bool VERCGC(QString &S);
/// PIS of 11 digits; a non-digit raises rtl::EConvertError.
QVUTEIS_EXPORT bool VPIS(const QString &S);
/// CEI of 12 digits; a non-digit raises rtl::EConvertError.
QVUTEIS_EXPORT bool ValidaCEI(const QString &S);
/// State abbreviation (DF and FN included), any case; '' is accepted.
QVUTEIS_EXPORT bool VESTADO(const QString &S);
/// S is neither '' nor "0".
QVUTEIS_EXPORT bool VNULO(const QString &S);
/// CPF (11 characters) or CNPJ punctuation.
QVUTEIS_EXPORT QString FormataCPFCNPJ(const QString &S);

// ===========================================================================
// Character sets

/// Accents of Portuguese letters removed.
QVUTEIS_EXPORT QString TiraAcentos(const QString &S);
/// Accents removed and a fixed set of characters replaced by ASCII punctuation.
QVUTEIS_EXPORT QString AnsiToAscii(const QString &S);
QVUTEIS_EXPORT QString ImprimeAcentos(const QString &S);
/// Accented letters recoded so that the text, stored in the ANSI code page,
/// gives code page 850 bytes.
QVUTEIS_EXPORT QString ConvASC(const QString &S);
/// Text in the OEM code page (one character per byte, as ConvASC gives it)
/// back to Windows text.
QVUTEIS_EXPORT QString OEMToStr(const QString &S);

// ===========================================================================
// Passwords
//
// Reversible scramblers for stored fields (the stored forms must stay readable
// by existing data); they hide a text from casual sight and are no encryption.

/// Scrambles with the fixed key (see CriptoKey).
QVUTEIS_EXPORT QString cripto_e(const QString &S);
QVUTEIS_EXPORT QString cripto_d(const QString &S);
/// Scrambles with the caller's key; each character depends on all before it.
QVUTEIS_EXPORT QString SenCript(const QString &Senha, const QString &Chave);
QVUTEIS_EXPORT QString SenDescri(const QString &Senha, const QString &Chave);
/// 256-character storage form with two offsets (positions multiple of 11 take the first).
QVUTEIS_EXPORT QString GRAVSENHA(const QString &S, int Offset1, int Offset2);
QVUTEIS_EXPORT QString LESENHA(const QString &S, int Offset1, int Offset2);

/// The fixed key of cripto_e/cripto_d: 50 ASCII letters. It comes from the
/// environment variable QVUTEIS_CRIPTO_KEY when set (read at first use),
/// else a built-in default. A value that is not 50 ASCII letters raises
/// rtl::Exception.
QVUTEIS_EXPORT QString CriptoKey();
QVUTEIS_EXPORT void SetCriptoKey(const QString &Key);

// ===========================================================================
// Table creation
//
// Structure arrays: four texts per field (name, type code, size, required "T"),
// three per index (name, fields, option letters).

/// Creates a Paradox table, or a dBASE level 3 table when the name ends in
/// ".DBF" (any case; the table is created under the name without it). False
/// after a count message, or when any step of the creation fails.
QVUTEIS_EXPORT bool CriaArquivo(const QString &Banco, const QString &Tabela, const QStringList &Estrutura,
                                const QStringList &Indices);
/// Field type of a one-letter type code; an unknown code shows a message and gives ftBCD.
QVUTEIS_EXPORT db::TFieldType ChecaCampo(const QString &Tipo, const QString &Extensao);
/// Index options of a text of option letters; an unknown letter adds
/// ixDescending after a message.
QVUTEIS_EXPORT db::TIndexOptions CriaArquivoIndices(const QString &Opcoes);
/// Does nothing.
QVUTEIS_EXPORT void ChecaCampoVazio(QObject *&Objeto);

// ===========================================================================
// Environment

/// Installs the Brazilian conventions: short date format "dd/mm/yyyy",
/// decimal ",", thousands ".", two-digit-year window 50 (and date separator "/").
QVUTEIS_EXPORT void ConfiguraAmbiente();
/// Points a database at a data directory ("PATH=", "DEFAULT DRIVER=PARADOX",
/// "PASSWORD=" + DatabasePassword()) and the session at PrivateDir, creating
/// PrivateDir\<executable name>; connects the database. Raises when the
/// private folder cannot be created (the database then stays disconnected).
QVUTEIS_EXPORT void Inicializa(const QString &DirDados, const QString &DirPrivado, db::TDatabase *Banco,
                               const QString &Texto, classes::TComponent *Form);
/// As Inicializa with the data directory Drive + ":" + Caminho (written back
/// into Caminho); creates no folder.
QVUTEIS_EXPORT void IniciaAmbiente(const QString &Drive, QString &Caminho, const QString &DirPrivado,
                                   db::TDatabase *Banco, const QString &Texto, classes::TComponent *Form);
/// Creates the folder with its missing parents and makes it the session's
/// private directory; raises "O diretório privado <dir> não pode ser criado".
QVUTEIS_EXPORT void SetPrivateDir(const QString &Diretorio);
/// Closes the tables and queries the form owns directly.
QVUTEIS_EXPORT void FechaTabelasFormulario(classes::TComponent *Form);
/// Closes every database of the session, deactivates it and disconnects Banco.
QVUTEIS_EXPORT void FechaTabelasSistema(db::TDatabase *Banco);
/// Password written to the database parameters: $QVUTEIS_DB_PASSWORD, else
/// the one set with SetDatabasePassword, else the default "Zq".
QVUTEIS_EXPORT QString DatabasePassword();
QVUTEIS_EXPORT void SetDatabasePassword(const QString &Password);
/// Makes sure an InterBase server runs: a window of class "IB_Guard" or
/// "IB_Server" shows one; otherwise the guardian, then the server program of
/// the registered ServerDirectory is started. Raises rtl::Exception when
/// InterBase is not registered or cannot be started.
QVUTEIS_EXPORT void IBSCExecute();
/// The executable's file name without folder and extension.
QVUTEIS_EXPORT QString GetExeName();
/// The system's temporary folder, with its trailing separator.
QVUTEIS_EXPORT QString PegaDiretorioTmp();
/// The network logon name ("username" of HKEY_LOCAL_MACHINE\Network\Logon), or ''.
QVUTEIS_EXPORT QString LogUser();
/// True when the drive holds a readable disk; beeps and gives false otherwise.
QVUTEIS_EXPORT bool TemDiscoNoDrive(QChar Drive);

// ===========================================================================
// Forms and menus

/// True when Form is one of the screen's forms; it is then restored if
/// minimised, centred on the screen and brought to the front.
QVUTEIS_EXPORT bool ExisteForm(vcl::TForm *Form);

namespace detail {
QVUTEIS_EXPORT void MostraFormulario(vcl::TForm *Form, vcl::TMenuItem *Item, bool Modal, bool Maximizado);
}

/// Creates a form of class T through the application (Form names it from its
/// construction on) and shows it: modally, then released; or modeless, with
/// Item (if given) disabled and the window maximised when asked.
template <class T>
void CriaFormulario(T *&Form, vcl::TMenuItem *Item, bool Modal, bool Maximizado)
{
    vcl::Application()->CreateForm(Form);
    detail::MostraFormulario(Form, Item, Modal, Maximizado);
}

/// Scales a control by screen width / screen height, except on screens 800
/// wide or 600 high.
QVUTEIS_EXPORT void expandeFormulario(vcl::TWinControl *&Controle);
/// Shows the menu items (three levels) whose Tag is at most Nivel and hides the others.
QVUTEIS_EXPORT void ChecaMenus(vcl::TMainMenu *Menu, uint8_t Nivel);

// ===========================================================================
// Processes

/// Starts a program or opens a document like the shell (no command shell is
/// involved); with Wait, returns when it ends. Raises rtl::Exception with
/// "File \"x\" not found", "Path \"x\" not found", "Access denied",
/// "Invalid executable format", "No associated program found" or the
/// system's text.
QVUTEIS_EXPORT void Run(const QString &Verb, const QString &FileName, const QString &Params, const QString &Dir,
                        int ShowCmd, bool Wait);
/// Hides (false) or shows again (true) the desktop's task bar: the top-level
/// window of class TaskBarClass().
QVUTEIS_EXPORT void EscondeTaskBar(bool Mostra);
/// Window class of the task bar: $QVUTEIS_TASKBAR_CLASS, else "Shell_TrayWnd".
QVUTEIS_EXPORT QString TaskBarClass();
/// True when a TCP connection to Host (dotted IPv4) and Port completes within
/// TimeOut milliseconds; a connection completing at once counts as open.
QVUTEIS_EXPORT bool ChecaTCPPort(const QByteArray &Host, uint16_t Port, int TimeOut);

} // namespace qFuncoes

// Message, confirmation and input dialogs.
#include "qFuncoesDialogs.h"
