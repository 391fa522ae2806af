#include "ShellProcess.h"
#include "SystemPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace os {

namespace {

enum Stage : int { StageChdir = 1, StageExec = 2, StageFork = 3 };
struct ChildFailure {
    int stage;
    int err;
};

// Writes all of buf, ignoring EINTR; safe in a forked child.
void writeAll(int fd, const void *buf, size_t len)
{
    const char *p = static_cast<const char *>(buf);
    while (len > 0) {
        const ssize_t n = ::write(fd, p, len);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        p += n;
        len -= size_t(n);
    }
}

// Reads up to len bytes until EOF; returns the count read.
size_t readAll(int fd, void *buf, size_t len)
{
    char *p = static_cast<char *>(buf);
    size_t got = 0;
    while (got < len) {
        const ssize_t n = ::read(fd, p + got, len - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += size_t(n);
    }
    return got;
}

// What a child needs, prepared before fork so the child only makes
// async-signal-safe calls.
struct ExecPlan {
    QByteArray path;
    QByteArray dir;
    std::vector<QByteArray> argStore;
    std::vector<char *> argv;
    int maxFd = 1024;
};

[[noreturn]] void runChild(const ExecPlan &plan, int errFd)
{
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction dfl;
    std::memset(&dfl, 0, sizeof dfl);
    dfl.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig)
        if (sig != SIGKILL && sig != SIGSTOP)
            sigaction(sig, &dfl, nullptr);

    // Nothing but 0, 1 and 2 goes through exec.
    if (close_range(3, ~0u, CLOSE_RANGE_CLOEXEC) != 0) {
        for (int fd = 3; fd < plan.maxFd; ++fd)
            fcntl(fd, F_SETFD, FD_CLOEXEC);
    }

    if (!plan.dir.isEmpty() && chdir(plan.dir.constData()) != 0) {
        const ChildFailure f{StageChdir, errno};
        writeAll(errFd, &f, sizeof f);
        _exit(127);
    }
    execve(plan.path.constData(), plan.argv.data(), environ);
    const ChildFailure f{StageExec, errno};
    writeAll(errFd, &f, sizeof f);
    _exit(127);
}

ProcessStart failure(int err, int code)
{
    ProcessStart r;
    r.osError = err;
    r.code = code;
    return r;
}

} // namespace

int ShellErrorFromErrno(int err)
{
    switch (err) {
    case ENOENT: return SE_ERR_FNF;
    case ENOTDIR: return SE_ERR_PNF;
    case EACCES:
    case EPERM: return SE_ERR_ACCESSDENIED;
    case ENOMEM: return SE_ERR_OOM;
    case ENOEXEC:
    case ELIBBAD: return SE_ERR_BADFORMAT;
    default: return SE_ERR_OTHER;
    }
}

ProcessStart StartProcess(const QString &program, const QStringList &args, const QString &workDir,
                          bool detached)
{
    const QString local = MapDosPath(program);
    if (local.isEmpty())
        return failure(ENOENT, SE_ERR_FNF);
    const QString localDir = MapDosPath(workDir);
    if (!workDir.isEmpty() && localDir.isEmpty())
        return failure(ENOENT, SE_ERR_PNF);

    ExecPlan plan;
    plan.path = QFile::encodeName(QFileInfo(local).isAbsolute() ? local : QDir::current().absoluteFilePath(local));
    plan.dir = QFile::encodeName(localDir);
    plan.argStore.push_back(QFile::encodeName(local));
    for (const QString &a : args)
        plan.argStore.push_back(a.toLocal8Bit());
    for (QByteArray &a : plan.argStore)
        plan.argv.push_back(a.data());
    plan.argv.push_back(nullptr);
    struct rlimit rl;
    if (getrlimit(RLIMIT_NOFILE, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY)
        plan.maxFd = int(qMin<rlim_t>(rl.rlim_cur, 65536));

    int errPipe[2];
    int pidPipe[2] = {-1, -1};
    if (pipe2(errPipe, O_CLOEXEC) != 0)
        return failure(errno, ShellErrorFromErrno(errno));
    if (detached && pipe2(pidPipe, O_CLOEXEC) != 0) {
        const int e = errno;
        ::close(errPipe[0]);
        ::close(errPipe[1]);
        return failure(e, ShellErrorFromErrno(e));
    }

    const pid_t first = fork();
    if (first < 0) {
        const int e = errno;
        ::close(errPipe[0]);
        ::close(errPipe[1]);
        if (detached) {
            ::close(pidPipe[0]);
            ::close(pidPipe[1]);
        }
        return failure(e, ShellErrorFromErrno(e));
    }
    if (first == 0) {
        ::close(errPipe[0]);
        if (!detached)
            runChild(plan, errPipe[1]);
        ::close(pidPipe[0]);
        // Intermediate child: its own child runs the program and is left to
        // init. _Fork runs no fork handlers, so it is safe in a child of a
        // threaded process.
#if defined(__GLIBC__) && __GLIBC_PREREQ(2, 34)
        const pid_t second = _Fork();
#else
        const pid_t second = fork();
#endif
        if (second < 0) {
            const ChildFailure f{StageFork, errno};
            writeAll(errPipe[1], &f, sizeof f);
            _exit(1);
        }
        if (second == 0) {
            ::close(pidPipe[1]);
            runChild(plan, errPipe[1]);
        }
        writeAll(pidPipe[1], &second, sizeof second);
        _exit(0);
    }

    ::close(errPipe[1]);
    pid_t pid = first;
    if (detached) {
        ::close(pidPipe[1]);
        int status = 0;
        while (waitpid(first, &status, 0) < 0 && errno == EINTR) {
        }
        pid_t second = 0;
        if (readAll(pidPipe[0], &second, sizeof second) == sizeof second)
            pid = second;
        else
            pid = 0;
        ::close(pidPipe[0]);
    }
    ChildFailure f{0, 0};
    const size_t got = readAll(errPipe[0], &f, sizeof f);
    ::close(errPipe[0]);

    if (got == sizeof f) {
        if (!detached) {
            int status = 0;
            while (waitpid(first, &status, 0) < 0 && errno == EINTR) {
            }
        }
        int code = ShellErrorFromErrno(f.err);
        if (f.stage == StageChdir && (f.err == ENOENT || f.err == ENOTDIR))
            code = SE_ERR_PNF;
        else if (f.stage == StageExec && f.err == ENOENT && QFileInfo::exists(local))
            code = SE_ERR_DLLNOTFOUND; // the file is there, its interpreter is not
        return failure(f.err, code);
    }
    if (pid <= 0)
        return failure(ECHILD, SE_ERR_OTHER);
    ProcessStart r;
    r.ok = true;
    r.pid = pid;
    r.code = SE_SUCCESS;
    return r;
}

ProcessExit WaitProcess(qint64 pid)
{
    ProcessExit e;
    int status = 0;
    pid_t r;
    do {
        r = waitpid(pid_t(pid), &status, 0);
    } while (r < 0 && errno == EINTR);
    if (r < 0)
        return e;
    if (WIFEXITED(status)) {
        e.exited = true;
        e.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        e.signaled = true;
        e.signal = WTERMSIG(status);
    }
    return e;
}

QStringList SplitCommandLine(const QString &text)
{
    QStringList args;
    QString cur;
    bool inArg = false;
    bool quoted = false;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (!quoted && (c == u' ' || c == u'\t')) {
            if (inArg) {
                args << cur;
                cur.clear();
                inArg = false;
            }
            ++i;
            continue;
        }
        inArg = true;
        if (c == u'\\') {
            qsizetype slashes = 0;
            while (i < n && text[i] == u'\\') {
                ++slashes;
                ++i;
            }
            if (i < n && text[i] == u'"') {
                cur += QString(slashes / 2, u'\\');
                if (slashes % 2) {
                    cur += u'"';
                    ++i;
                }
                // an even count leaves the quote to the next round
            } else {
                cur += QString(slashes, u'\\');
            }
            continue;
        }
        if (c == u'"') {
            if (quoted && i + 1 < n && text[i + 1] == u'"') {
                cur += u'"';
                i += 2;
                continue;
            }
            quoted = !quoted;
            ++i;
            continue;
        }
        cur += c;
        ++i;
    }
    if (inArg)
        args << cur;
    return args;
}

namespace {

ShellExecuteResult shellFailure(int code, int err, const QString &detail)
{
    ShellExecuteResult r;
    r.code = code;
    r.osError = err;
    r.detail = detail;
    return r;
}

bool looksExecutable(const QString &path, const struct stat &st, bool *readable)
{
    *readable = true;
    if (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH))
        return true;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *readable = false;
        return false;
    }
    const QByteArray head = f.read(4);
    return head == QByteArray("\x7f" "ELF", 4) || head.startsWith("#!");
}

// Runs a helper and returns its first output line; empty on any failure.
QString firstLine(const QString &program, const QStringList &args)
{
    QProcess p;
    p.setProgram(program);
    p.setArguments(args);
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start();
    if (!p.waitForFinished(15000)) {
        p.kill();
        p.waitForFinished(1000);
        return QString();
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString();
    return QString::fromLocal8Bit(p.readAllStandardOutput()).section(u'\n', 0, 0).trimmed();
}

void finish(ShellExecuteResult &r, const ProcessStart &start, bool wait)
{
    r.pid = start.pid;
    r.code = SE_SUCCESS;
    if (wait) {
        r.exit = WaitProcess(start.pid);
        r.waited = true;
    }
}

} // namespace

ShellExecuteResult ShellExecute(const QString &verb, const QString &file, const QString &params,
                                const QString &dir, int showCmd, bool wait)
{
    Q_UNUSED(showCmd);
    const QString v = verb.trimmed().toLower();
    if (!v.isEmpty() && v != QLatin1String("open"))
        return shellFailure(SE_ERR_NOASSOC, 0, QStringLiteral("verb \"%1\" is not supported").arg(verb));

    QString localDir;
    if (!dir.isEmpty()) {
        localDir = MapDosPath(dir);
        if (localDir.isEmpty())
            return shellFailure(SE_ERR_PNF, ENOENT, QStringLiteral("drive of \"%1\" is not mapped").arg(dir));
        struct stat st;
        if (::stat(QFile::encodeName(localDir).constData(), &st) != 0) {
            const int e = errno;
            return shellFailure(e == EACCES ? SE_ERR_ACCESSDENIED : e == ENOENT || e == ENOTDIR ? SE_ERR_PNF
                                                                                              : SE_ERR_OTHER,
                                e, localDir);
        }
        if (!S_ISDIR(st.st_mode))
            return shellFailure(SE_ERR_PNF, ENOTDIR, localDir);
    }

    if (file.isEmpty())
        return shellFailure(SE_ERR_FNF, ENOENT, QStringLiteral("no file given"));
    const QString localFile = MapDosPath(file, localDir);
    if (localFile.isEmpty())
        return shellFailure(SE_ERR_FNF, ENOENT, QStringLiteral("drive of \"%1\" is not mapped").arg(file));

    // A bare name: the folder given, then PATH, then the current folder (a
    // program planted in the current folder does not shadow one in PATH).
    const QDir base = localDir.isEmpty() ? QDir::current() : QDir(localDir);
    QString path = base.absoluteFilePath(localFile);
    if (!localFile.contains(u'/') && (localDir.isEmpty() || !QFileInfo::exists(path))) {
        const QString found = QStandardPaths::findExecutable(localFile);
        const QString here = QDir::current().absoluteFilePath(localFile);
        if (!found.isEmpty())
            path = found;
        else if (!localDir.isEmpty() && QFileInfo::exists(here))
            path = here;
    }

    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        const int e = errno;
        if (e == ENOENT || e == ENOTDIR)
            return shellFailure(SE_ERR_FNF, e, path);
        return shellFailure(ShellErrorFromErrno(e), e, path);
    }

    bool readable = true;
    if (S_ISREG(st.st_mode) && looksExecutable(path, st, &readable)) {
        const ProcessStart start = StartProcess(path, SplitCommandLine(params), localDir, !wait);
        if (!start.ok)
            return shellFailure(start.code, start.osError, path);
        ShellExecuteResult r;
        finish(r, start, wait);
        return r;
    }
    if (!readable)
        return shellFailure(SE_ERR_ACCESSDENIED, EACCES, path);

    // A document or a folder: its type must have a program.
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgOpen.isEmpty() || xdgMime.isEmpty())
        return shellFailure(SE_ERR_NOASSOC, 0, QStringLiteral("xdg-open is not installed"));
    const QString type = firstLine(xdgMime, {QStringLiteral("query"), QStringLiteral("filetype"), path})
                             .section(u';', 0, 0)
                             .trimmed();
    if (type.isEmpty())
        return shellFailure(SE_ERR_NOASSOC, 0, QStringLiteral("type of \"%1\" unknown").arg(path));
    const QString handler = firstLine(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), type});
    if (handler.isEmpty())
        return shellFailure(SE_ERR_NOASSOC, 0, QStringLiteral("no program for %1").arg(type));

    const ProcessStart start = StartProcess(xdgOpen, {path}, localDir, !wait);
    if (!start.ok)
        return shellFailure(start.code, start.osError, xdgOpen);
    ShellExecuteResult r;
    finish(r, start, wait);
    // xdg-open's own "no method available" exit, seen only when waiting.
    if (r.waited && r.exit.exited && r.exit.exitCode == 3) {
        r.code = SE_ERR_NOASSOC;
        r.detail = QStringLiteral("xdg-open found no program for \"%1\"").arg(path);
    }
    return r;
}

} // namespace os
