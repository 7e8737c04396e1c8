#pragma once

#include <QString>
#include <QStringList>

class QProcess;

namespace nuvrela::test {

// Makes a process that a test starts end with the test process, however that
// one ends: a crash, an abort on a time-out or a kill leaves no server behind
// on the machine. Call before QProcess::start(). On Linux the kernel sends the
// child SIGTERM when the test process dies; elsewhere nothing is added and the
// test's own clean-up is all there is.
void endWithTestProcess(QProcess &process);

// Starts `program` without a QProcess (so before the application object
// exists, and without waiting on it), tied to the test process as above.
// Returns its process id, or 0 when it could not start.
qint64 startTiedProcess(const QString &program, const QStringList &arguments);

} // namespace nuvrela::test
