#include "NuvrelaLocalStorage.h"

#include <QPromise>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <memory>

namespace nuvrela {

namespace {

bool isMissingEntry(QKeychain::Error error)
{
    return error == QKeychain::EntryNotFound;
}

} // namespace

NuvrelaLocalStorage::NuvrelaLocalStorage(QObject *parent)
    : NuvrelaLocalStorage(defaultService(), defaultKey(), parent)
{}

NuvrelaLocalStorage::NuvrelaLocalStorage(const QString &service, const QString &key, QObject *parent)
    : QObject(parent)
    , m_service(service)
    , m_key(key)
{}

NuvrelaLocalStorage::~NuvrelaLocalStorage()
{
    // Callers still waiting see their futures finish without a result rather
    // than hang; every `done` below only touches its own promise.
    m_generation++;
    m_queue.clear();
}

QString NuvrelaLocalStorage::defaultService()
{
    return QStringLiteral("Nuvrela Browser");
}

QString NuvrelaLocalStorage::defaultKey()
{
    return QStringLiteral("nuvrela_supabase_session");
}

QFuture<void> NuvrelaLocalStorage::initialize()
{
    return QtFuture::makeReadyFuture();
}

QFuture<bool> NuvrelaLocalStorage::hasAccessToken()
{
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    enqueue({Kind::Read, QString(), [promise](const std::optional<QString> &text) {
                 promise->addResult(text.has_value());
                 promise->finish();
             }});
    return promise->future();
}

QFuture<std::optional<QString>> NuvrelaLocalStorage::accessToken()
{
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    promise->start();
    enqueue({Kind::Read, QString(), [promise](const std::optional<QString> &text) {
                 promise->addResult(text);
                 promise->finish();
             }});
    return promise->future();
}

QFuture<void> NuvrelaLocalStorage::persistSession(const QString &persistSessionString)
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    enqueue({Kind::Write, persistSessionString, [promise](const std::optional<QString> &) { promise->finish(); }});
    return promise->future();
}

QFuture<void> NuvrelaLocalStorage::removePersistedSession()
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    enqueue({Kind::Remove, QString(), [promise](const std::optional<QString> &) { promise->finish(); }});
    return promise->future();
}

void NuvrelaLocalStorage::enqueue(Operation op)
{
    m_queue.push_back(std::move(op));
    if (!m_busy)
        runNext();
}

void NuvrelaLocalStorage::runNext()
{
    while (!m_queue.empty() && !m_busy) {
        if (m_memoryOnly) {
            Operation op = std::move(m_queue.front());
            m_queue.pop_front();
            runInMemory(op);
            continue;
        }
        m_busy = true;
        startKeychainJob(m_queue.front());
    }
}

void NuvrelaLocalStorage::runInMemory(const Operation &op)
{
    switch (op.kind) {
    case Kind::Read:
        op.done(m_memory);
        return;
    case Kind::Write:
        m_memory = op.text;
        op.done(std::nullopt);
        return;
    case Kind::Remove:
        m_memory.reset();
        // An entry written before the keychain went away must not bring a
        // signed-out user back on the next start; try to drop it, unawaited.
        {
            auto *job = new QKeychain::DeletePasswordJob(m_service);
            job->setKey(m_key);
            job->setInsecureFallback(false);
            job->setAutoDelete(true);
            job->start();
        }
        op.done(std::nullopt);
        return;
    }
}

void NuvrelaLocalStorage::startKeychainJob(const Operation &op)
{
    const quint64 generation = ++m_generation;
    QKeychain::Job *job = nullptr;
    switch (op.kind) {
    case Kind::Read:
        job = new QKeychain::ReadPasswordJob(m_service);
        break;
    case Kind::Write: {
        auto *write = new QKeychain::WritePasswordJob(m_service);
        // Binary mode: the keychain keeps the bytes as they are (base64 inside
        // the Secret Service), where text mode would cut at a NUL.
        write->setBinaryData(op.text.toUtf8());
        job = write;
        break;
    }
    case Kind::Remove:
        job = new QKeychain::DeletePasswordJob(m_service);
        break;
    }
    job->setKey(m_key);
    // Clear text on disk is exactly what this store exists to avoid.
    job->setInsecureFallback(false);
    job->setAutoDelete(true);

    const Kind kind = op.kind;
    connect(job, &QKeychain::Job::finished, this, [this, generation, kind](QKeychain::Job *finished) {
        if (generation != m_generation || !m_busy)
            return; // timed out earlier and already answered from memory
        const QKeychain::Error error = finished->error();
        if (error == QKeychain::NoError) {
            if (kind == Kind::Read)
                finishCurrent(QString::fromUtf8(static_cast<QKeychain::ReadPasswordJob *>(finished)->binaryData()));
            else
                finishCurrent(std::nullopt);
            return;
        }
        if (isMissingEntry(error) && kind != Kind::Write) {
            finishCurrent(std::nullopt);
            return;
        }
        fallBackToMemory(finished->errorString());
    });
    QTimer::singleShot(m_jobTimeoutMs, this, [this, generation] {
        if (generation == m_generation && m_busy)
            fallBackToMemory(QStringLiteral("the keychain did not answer in time"));
    });
    job->start();
}

void NuvrelaLocalStorage::finishCurrent(const std::optional<QString> &readResult)
{
    Operation op = std::move(m_queue.front());
    m_queue.pop_front();
    m_busy = false;
    m_generation++;
    op.done(readResult);
    runNext();
}

void NuvrelaLocalStorage::fallBackToMemory(const QString &reason)
{
    Q_UNUSED(reason) // keychain error texts are for developers; the user gets one plain message
    m_memoryOnly = true;
    m_busy = false;
    m_generation++;
    Operation op = std::move(m_queue.front());
    m_queue.pop_front();
    if (!m_warned) {
        m_warned = true;
        Q_EMIT persistenceUnavailable(
            tr("Your sign-in can't be saved on this computer because no keychain is available. "
               "You will need to sign in again the next time you start the browser."));
    }
    runInMemory(op);
    runNext();
}

} // namespace nuvrela
