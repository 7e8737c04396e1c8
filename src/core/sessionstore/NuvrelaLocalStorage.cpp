/*
 * Queues reads, writes and removals of one text entry and hands them to a keychain backend one at
 * a time. Each public call wraps a promise in a callback; enqueue() appends it, runNext() starts
 * the front operation, and answered() pops it, completes the callback and calls runNext() again.
 * The running operation stays at the front while m_busy is set, which enqueue() relies on when it
 * discards waiting writes. A NoService answer switches the store to m_memory, and whatever is
 * still queued then runs there without the backend. Nothing here takes a lock, so calls belong on
 * the object's own thread.
 */
#include "NuvrelaLocalStorage.h"

#include <QPointer>
#include <QPromise>

#include <memory>

namespace nuvrela {

NuvrelaLocalStorage::NuvrelaLocalStorage(QObject *parent)
    : NuvrelaLocalStorage(defaultService(), defaultKey(), parent)
{}

NuvrelaLocalStorage::NuvrelaLocalStorage(const QString &service, const QString &key, QObject *parent)
    : NuvrelaLocalStorage(std::make_unique<QtKeychainBackend>(), service, key, parent)
{}

NuvrelaLocalStorage::NuvrelaLocalStorage(std::unique_ptr<KeychainBackend> backend, const QString &service,
                                         const QString &key, QObject *parent)
    : QObject(parent)
    , m_backend(std::move(backend))
    , m_service(service)
    , m_key(key)
{
    // Single shot, and restarted for each keychain request, so one slow request gives at most one
    // notice.
    m_slowNotice.setSingleShot(true);
    connect(&m_slowNotice, &QTimer::timeout, this, [this] {
        if (m_busy)
            Q_EMIT keychainWaiting(tr("Waiting for the keychain. If it asks to be unlocked, unlock it to go on; "
                                      "your sign-in is kept until then."));
    });
}

NuvrelaLocalStorage::~NuvrelaLocalStorage()
{
    // Callers still waiting see their futures finish without a result rather
    // than hang. The backend goes first, so no late answer reaches this object.
    m_backend.reset();
    // The callbacks hold the last references to their promises. Destroying an unfinished QPromise
    // cancels and finishes its future, which is what releases the waiting callers.
    m_queue.clear();
}

QString NuvrelaLocalStorage::defaultService()
{
    return QStringLiteral("Nuvrela Browser");
}

// Together with the service this names the stored entry; after a change to either, a session saved
// under the old name is no longer found.
QString NuvrelaLocalStorage::defaultKey()
{
    return QStringLiteral("nuvrela_supabase_session");
}

// Nothing is loaded ahead of time: the keychain is first asked when an operation is queued.
QFuture<void> NuvrelaLocalStorage::initialize()
{
    return QtFuture::makeReadyFuture();
}

// Reads the whole entry and reports only whether there was one. A stored empty text counts as
// true, while a refused read gives false just like a missing entry.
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

// The future finishes whether the text was saved, refused by the keychain or dropped because a
// removal followed. A refusal shows only through persistenceUnavailable.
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
    if (op.kind == Kind::Remove) {
        // Writes still waiting right before a removal would only be undone by it:
        // they are answered at once and never reach the keychain. The one already
        // running (the front) is waited for, and the removal follows it.
        std::deque<Operation> dropped;
        // With a running write A, then Read, B and C waiting, a removal drops C and B and stops at
        // the Read, leaving A, Read, Remove. The Read still sees A, as its caller would expect.
        // The limit of 1 while busy protects the front, whose answer is still to come.
        while (m_queue.size() > (m_busy ? 1u : 0u) && m_queue.back().kind == Kind::Write) {
            // Taken from the back but pushed to the front, so the dropped writes are answered in
            // call order: B, then C.
            dropped.push_front(std::move(m_queue.back()));
            m_queue.pop_back();
        }
        for (const Operation &write : dropped)
            write.done(std::nullopt);
    }
    m_queue.push_back(std::move(op));
    if (!m_busy)
        runNext();
}

KeychainBackend::Action NuvrelaLocalStorage::actionFor(Kind kind)
{
    switch (kind) {
    case Kind::Read:
        return KeychainBackend::Action::Read;
    case Kind::Write:
        return KeychainBackend::Action::Write;
    case Kind::Remove:
        break;
    }
    return KeychainBackend::Action::Remove;
}

void NuvrelaLocalStorage::runNext()
{
    while (!m_queue.empty() && !m_busy) {
        if (m_memoryOnly) {
            // Popped before its callback runs, because the callback may queue another operation
            // and re-enter this function.
            Operation op = std::move(m_queue.front());
            m_queue.pop_front();
            runInMemory(op);
            continue;
        }
        // Both the flag and the timer are set before start(): an answer that arrives inside that
        // call is ignored unless m_busy is set, and it has to find the timer running to stop it.
        m_busy = true;
        m_slowNotice.start(m_slowNoticeMs);
        // Only a reference: the operation stays in the queue until answered() removes it.
        const Operation &op = m_queue.front();
        QPointer<NuvrelaLocalStorage> self(this);
        // The backend may answer before start() returns; nothing of `op` is used afterwards.
        m_backend->start(actionFor(op.kind), m_service, m_key, op.kind == Kind::Write ? op.text.toUtf8() : QByteArray(),
                         [self](const KeychainBackend::Answer &answer) {
                             if (self)
                                 self->answered(answer);
                         });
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
        op.done(std::nullopt);
        return;
    }
}

void NuvrelaLocalStorage::answered(const KeychainBackend::Answer &answer)
{
    // An answer with no request in flight has no operation to belong to.
    if (!m_busy || m_queue.empty())
        return;
    m_slowNotice.stop();
    Operation op = std::move(m_queue.front());
    m_queue.pop_front();
    // Cleared before the callback, so an operation queued from inside it can start at once.
    m_busy = false;

    switch (answer.status) {
    case KeychainBackend::Status::Ok:
        // Turns back into text the UTF-8 bytes that runNext() wrote. Writes and removals carry no
        // value.
        op.done(op.kind == Kind::Read ? std::optional<QString>(QString::fromUtf8(answer.data)) : std::nullopt);
        break;
    case KeychainBackend::Status::NotFound:
        op.done(std::nullopt);
        break;
    case KeychainBackend::Status::NoService:
        fallBackToMemory(op);
        break;
    case KeychainBackend::Status::Failed:
        // The keychain is there but refused this one request (the user declined
        // to unlock it, for example): later requests still go to it.
        if (op.kind == Kind::Write)
            Q_EMIT persistenceUnavailable(tr("Your sign-in could not be saved in the keychain, so you will need to "
                                             "sign in again the next time you start the browser."));
        else if (op.kind == Kind::Remove)
            Q_EMIT persistenceUnavailable(tr("The saved sign-in could not be removed from the keychain. Remove the "
                                             "entry \"%1\" there to stay signed out.")
                                              .arg(m_service));
        // A refused read looks like a missing entry to the caller, and no signal is sent for it.
        op.done(std::nullopt);
        break;
    }
    // If the callback has already started the next request, m_busy is set again and this call does
    // nothing.
    runNext();
}

void NuvrelaLocalStorage::fallBackToMemory(const Operation &op)
{
    // Never reset, so the store stays in memory for the rest of its life.
    m_memoryOnly = true;
    m_slowNotice.stop();
    if (!m_warned) {
        m_warned = true;
        Q_EMIT persistenceUnavailable(
            tr("Your sign-in can't be saved on this computer because no keychain is available. "
               "You will need to sign in again the next time you start the browser."));
    }
    // The operation that found no keychain is carried out in memory rather than lost: a write is
    // kept for later reads, and a read finds nothing yet.
    runInMemory(op);
}

} // namespace nuvrela
