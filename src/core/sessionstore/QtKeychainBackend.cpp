#include "KeychainBackend.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <qt6keychain/keychain.h>

namespace nuvrela {

namespace {

QMutex threadMutex;
QThread *runningThread = nullptr;

// The thread every QtKeychain job of the process runs on. QtKeychain keeps
// process-wide state (its queue of jobs) on the thread of the first job, so
// all jobs come from this one thread. It ends with the application.
QThread *keychainThread()
{
    QMutexLocker lock(&threadMutex);
    if (!runningThread) {
        runningThread = new QThread;
        runningThread->setObjectName(QStringLiteral("keychain"));
        runningThread->start();
        qAddPostRoutine([] {
            QMutexLocker lock(&threadMutex);
            if (!runningThread)
                return;
            runningThread->quit();
            runningThread->wait();
            delete runningThread;
            runningThread = nullptr;
        });
    }
    return runningThread;
}

} // namespace

// Where answers go: the backend on its caller's thread while it exists.
struct QtKeychainBackend::Shared
{
    QMutex mutex;
    QtKeychainBackend *owner = nullptr;

    void reply(const Callback &done, const Answer &answer)
    {
        QMutexLocker lock(&mutex);
        // Posted under the lock: once the owner has let go, nothing more is
        // posted, and what was posted before dies with it unanswered.
        if (owner)
            QMetaObject::invokeMethod(owner, [done, answer] { done(answer); }, Qt::QueuedConnection);
    }
};

// Runs the jobs, on the keychain thread.
class QtKeychainBackend::Runner : public QObject
{
public:
    void run(Action action, const QString &service, const QString &key, const QByteArray &data,
             std::function<void(const Answer &)> reply)
    {
        QKeychain::Job *job = nullptr;
        switch (action) {
        case Action::Read:
            job = new QKeychain::ReadPasswordJob(service);
            break;
        case Action::Write: {
            auto *write = new QKeychain::WritePasswordJob(service);
            // Binary mode: the keychain keeps the bytes as they are (base64
            // inside the Secret Service), where text mode would cut at a NUL.
            write->setBinaryData(data);
            job = write;
            break;
        }
        case Action::Remove:
            job = new QKeychain::DeletePasswordJob(service);
            break;
        }
        job->setKey(key);
        // Clear text on disk is exactly what the session store exists to avoid.
        job->setInsecureFallback(false);
        job->setAutoDelete(true);
        connect(job, &QKeychain::Job::finished, this,
                [this, action, reply = std::move(reply)](QKeychain::Job *finished) {
                    reply(answerOf(action, finished));
                });
        job->start();
    }

private:
    Answer answerOf(Action action, QKeychain::Job *finished)
    {
        Answer answer;
        switch (finished->error()) {
        case QKeychain::NoError:
            answer.status = Status::Ok;
            if (action == Action::Read)
                answer.data = static_cast<QKeychain::ReadPasswordJob *>(finished)->binaryData();
            break;
        case QKeychain::EntryNotFound:
            answer.status = Status::NotFound;
            break;
        case QKeychain::NoBackendAvailable:
        case QKeychain::NotImplemented:
            answer.status = Status::NoService;
            break;
        case QKeychain::OtherError:
            answer.status = m_everAnswered ? Status::Failed : Status::NoService;
            break;
        default:
            answer.status = Status::Failed;
            break;
        }
        if (answer.status == Status::Ok || answer.status == Status::NotFound)
            m_everAnswered = true;
        answer.errorText = finished->errorString();
        return answer;
    }

    // QtKeychain reports a missing D-Bus session or secret service only as
    // "OtherError". Before the keychain has ever answered, that means there is
    // none; afterwards it is a failure of one request.
    bool m_everAnswered = false;
};

QtKeychainBackend::QtKeychainBackend()
    : m_shared(std::make_shared<Shared>())
    , m_runner(new Runner)
{
    m_shared->owner = this;
    m_runner->moveToThread(keychainThread());
}

QtKeychainBackend::~QtKeychainBackend()
{
    {
        QMutexLocker lock(&m_shared->mutex);
        m_shared->owner = nullptr;
    }
    // A job still running finishes on the keychain thread; its answer goes
    // nowhere.
    m_runner->deleteLater();
}

void QtKeychainBackend::start(Action action, const QString &service, const QString &key, const QByteArray &data,
                              Callback done)
{
    QMetaObject::invokeMethod(
        m_runner,
        [runner = m_runner, shared = m_shared, action, service, key, data, done = std::move(done)] {
            runner->run(action, service, key, data,
                        [shared, done](const Answer &answer) { shared->reply(done, answer); });
        },
        Qt::QueuedConnection);
}

} // namespace nuvrela
