#include "KeychainBackend.h"

#include <qt6keychain/keychain.h>

namespace nuvrela {

void QtKeychainBackend::start(Action action, const QString &service, const QString &key, const QByteArray &data,
                              Callback done)
{
    QKeychain::Job *job = nullptr;
    switch (action) {
    case Action::Read:
        job = new QKeychain::ReadPasswordJob(service);
        break;
    case Action::Write: {
        auto *write = new QKeychain::WritePasswordJob(service);
        // Binary mode: the keychain keeps the bytes as they are (base64 inside
        // the Secret Service), where text mode would cut at a NUL.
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
    connect(job, &QKeychain::Job::finished, this, [this, action, done = std::move(done)](QKeychain::Job *finished) {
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
        done(answer);
    });
    job->start();
}

} // namespace nuvrela
