#pragma once
// Starting programs and opening documents, without a shell in between.
#include "qvglobal.h"

#include <QString>
#include <QStringList>

namespace os {

/// Failure codes of a shell start, as the classic shell reports them.
enum ShellError : int {
    SE_ERR_OTHER = 0,          ///< see osError for the system's reason
    SE_ERR_FNF = 2,            ///< file not found
    SE_ERR_PNF = 3,            ///< directory not found
    SE_ERR_ACCESSDENIED = 5,   ///< no permission, or not executable
    SE_ERR_OOM = 8,            ///< out of memory
    SE_ERR_BADFORMAT = 11,     ///< not a format the system can execute
    SE_ERR_NOASSOC = 31,       ///< no program opens this kind of document (or this verb)
    SE_ERR_DLLNOTFOUND = 32,   ///< the program's interpreter or loader is missing
    SE_SUCCESS = 42,           ///< any code above 32 means success
};

/// Show commands; SW_HIDE, SW_SHOW, SW_MINIMIZE and SW_RESTORE act on windows.
enum ShowCommand : int {
    SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOWMINIMIZED = 2, SW_SHOWMAXIMIZED = 3,
    SW_SHOWNOACTIVATE = 4, SW_SHOW = 5, SW_MINIMIZE = 6, SW_SHOWMINNOACTIVE = 7,
    SW_SHOWNA = 8, SW_RESTORE = 9, SW_SHOWDEFAULT = 10,
};

/// Outcome of starting a program.
struct QVUTEIS_EXPORT ProcessStart {
    bool ok = false;
    qint64 pid = 0;    ///< the program's process id when ok
    int osError = 0;   ///< errno of the failure
    /// The shell code for osError (2, 3, 5, 8, 11, 32 or 0).
    int code = SE_ERR_OTHER;
};

/// How a waited-for process ended.
struct QVUTEIS_EXPORT ProcessExit {
    bool exited = false;   ///< ended through exit(); exitCode is valid
    int exitCode = -1;
    bool signaled = false; ///< killed by a signal; signal is valid
    int signal = 0;
};

/// Starts program with args (argv[1..]) in workDir (empty: the caller's
/// current folder), with the caller's environment and no descriptor but 0, 1
/// and 2 inherited. program and workDir may be DOS-style paths (MapDosPath);
/// a relative program path counts from the caller's current folder; it is not
/// looked up in PATH. Detached children are left to the
/// system (no zombie, no wait); an attached one must be reaped with WaitProcess.
/// The exec failure itself (missing file, no permission, bad format) is
/// reported in the result, not by a child that exits.
QVUTEIS_EXPORT ProcessStart StartProcess(const QString &program, const QStringList &args,
                                         const QString &workDir = QString(), bool detached = true);

/// Waits without time limit for an attached child started by StartProcess.
QVUTEIS_EXPORT ProcessExit WaitProcess(qint64 pid);

/// Splits a command-line text into arguments by the Windows rules: blanks
/// (space, tab) separate arguments outside double quotes; 2n backslashes before
/// a quote give n backslashes and the quote opens or closes a quoted part,
/// 2n+1 give n backslashes and a literal quote; "" inside a quoted part is a
/// literal quote; other backslashes are literal.
QVUTEIS_EXPORT QStringList SplitCommandLine(const QString &text);

/// Outcome of ShellExecute.
struct QVUTEIS_EXPORT ShellExecuteResult {
    int code = SE_ERR_OTHER;  ///< > 32 on success, else a ShellError
    int osError = 0;          ///< errno behind the failure, when there is one
    qint64 pid = 0;           ///< the started process (the program, or xdg-open for a document)
    QString detail;           ///< what went wrong, in English, for logs
    bool waited = false;      ///< true when the call waited for the process
    ProcessExit exit;         ///< how it ended, when waited
    bool ok() const { return code > 32; }
};

/// Starts a program or opens a document (or folder) the way the classic shell
/// does. file and dir may be DOS-style paths (see MapDosPath). verb "" or
/// "open" (any case) opens; any other verb, "print" included, gives
/// SE_ERR_NOASSOC. A relative file counts from dir (or the current folder when
/// dir is empty); a bare name is looked for in dir when given, then in PATH as
/// a program, then in the current folder. A program is a regular file with an execute bit, or one starting
/// with an ELF or "#!" signature; it runs with params split by SplitCommandLine
/// in dir. Everything else is a document handed to xdg-open (params unused)
/// when `xdg-mime query default` names a program for its type, else
/// SE_ERR_NOASSOC. dir must exist (else SE_ERR_PNF). showCmd is accepted and
/// not applied. With wait, the call blocks until the started process ends
/// (for a document, until xdg-open ends; its "no method" exit then gives
/// SE_ERR_NOASSOC).
QVUTEIS_EXPORT ShellExecuteResult ShellExecute(const QString &verb, const QString &file,
                                               const QString &params, const QString &dir,
                                               int showCmd, bool wait);

/// The shell code for an errno met while starting a program.
QVUTEIS_EXPORT int ShellErrorFromErrno(int err);

} // namespace os
