/*
 * Ties a child to this process on Linux by having the child itself request a parent-death signal
 * before exec, through QProcess's modifier hook or a direct fork.
 */
#include "ChildProcess.h"

#include <QProcess>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

#include <vector>
#endif

namespace nuvrela::test {

#ifdef Q_OS_LINUX
namespace {
// Runs in the child between fork and exec: only async-signal-safe calls.
void tieToParent(pid_t parent)
{
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The parent may have died before the request was in place.
    if (::getppid() != parent)
        ::_exit(127);
}
} // namespace
#endif

void endWithTestProcess(QProcess &process)
{
#ifdef Q_OS_LINUX
    // Taken before the fork, so the child can notice that its parent has changed.
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([parent] { tieToParent(parent); });
#else
    Q_UNUSED(process);
#endif
}

qint64 startTiedProcess(const QString &program, const QStringList &arguments)
{
#ifdef Q_OS_LINUX
    // All allocation happens before fork(), and storage is complete before pointers into it are
    // taken, since growing it could move the texts.
    std::vector<QByteArray> storage;
    storage.push_back(program.toLocal8Bit());
    for (const QString &argument : arguments)
        storage.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &text : storage)
        argv.push_back(text.data());
    // execvp() finds the end of the arguments by this null.
    argv.push_back(nullptr);
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) {
        tieToParent(parent);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    // A failed fork() returns -1, reported as 0.
    return child > 0 ? child : 0;
#else
    qint64 pid = 0;
    return QProcess::startDetached(program, arguments, {}, &pid) ? pid : 0;
#endif
}

} // namespace nuvrela::test
