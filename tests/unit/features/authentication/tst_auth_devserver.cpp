/*
 * Runs the account code end to end against a development server started as a separate process for
 * each case. Accounts wires storage, auth client, API client, repository and notifier together and
 * records the events and states they emit; the tests act mostly through the notifier and then
 * compare its state with the client's session and the stored one. The executable also has a second
 * role: started with --child-signup it signs up and exits, which lets a test find a session left
 * by an earlier process. cleanup() closes each case by clearing its stored session and searching
 * the server's output for secrets.
 */
#include "ApiClient.h"
#include "AuthNotifier.h"
#include "AuthRepository.h"
#include "AwaitFuture.h"
#include "DevServerProcess.h"
#include "NuvrelaLocalStorage.h"
#include "SupabaseAuthClient.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSet>
#include <QUrlQuery>
#include <QUuid>
#include <QtTest>

#include <memory>

using namespace nuvrela;
using namespace nuvrela::test;

namespace {

// The parent and the child process must use the same service name and storage key, or the restart
// test would not find the stored session.
const QString kService = QStringLiteral("Nuvrela Browser Test");
const QString kPassword = QStringLiteral("correct-horse-42");

QString uniqueEmail()
{
    // Id128 gives 32 hex digits without dashes or braces; the first 12 make the address unlikely
    // to repeat between runs.
    return QStringLiteral("user-") + QUuid::createUuid().toString(QUuid::Id128).left(12) +
           QStringLiteral("@example.com");
}

// One browser run's worth of account objects, wired as start-up wires them.
struct Accounts
{
    // The owners are declared in the order they depend on each other. Destruction runs backwards,
    // so the notifier goes before the repository and clients it points to, and the storage goes
    // after them.
    std::unique_ptr<NuvrelaLocalStorage> storage;
    std::unique_ptr<SupabaseAuthClient> client;
    std::unique_ptr<ApiClient> api;
    std::unique_ptr<AuthRepository> repository;
    std::unique_ptr<AuthNotifier> notifier;
    // Filled in order of arrival. Tests clear these lists before the step they want to count.
    QList<AuthState> states;
    QList<AuthStateChange> events;

    Accounts(const DevServerProcess &server, const QString &storageKey, QSet<QString> *secrets)
    {
        storage = std::make_unique<NuvrelaLocalStorage>(kService, storageKey);
        client = std::make_unique<SupabaseAuthClient>();
        // Connected before initialize(), so an event for a restored session is recorded as well.
        // The lambda holds this and the secrets set by address: an Accounts must stay where it was
        // built, and the set must outlive it.
        QObject::connect(client.get(), &SupabaseAuthClient::authStateChanged,
                         [this, secrets](const AuthStateChange &change) {
                             events.append(change);
                             // Some changes carry no session. Where there is one, both tokens are
                             // collected, including those from later renewals, for the search in
                             // cleanup().
                             if (change.session) {
                                 secrets->insert(change.session->accessToken());
                                 secrets->insert(change.session->refreshToken());
                             }
                         });
        SupabaseSettings settings;
        settings.url = server.projectUrl();
        settings.anonKey = server.anonKey();
        // Waits for start-up to finish, so that any stored session is loaded before the notifier
        // below asks for the state.
        await(client->initialize(settings, storage.get()));
        api = std::make_unique<ApiClient>(server.apiUrl(), client.get());
        repository = std::make_unique<AuthRepository>(client.get(), api.get(), QStringLiteral("127.0.0.1"));
        notifier = std::make_unique<AuthNotifier>(repository.get(), client.get());
        // Connected after construction: a state the notifier takes on while being built can be
        // read from state() but is not in the states list.
        QObject::connect(notifier.get(), &AuthNotifier::stateChanged,
                         [this](const AuthState &state) { states.append(state); });
    }

    // A failed request comes back as a result holding an error, so callers can check refusals as
    // well as successes.
    ApiResult chat(const QString &message)
    {
        return await(api->post(QStringLiteral("/ai/chat"), QJsonObject{{QStringLiteral("message"), message}}));
    }
};

// Child process: one browser run that signs up and ends, leaving its session behind.
int runSignUpChild(const QStringList &args)
{
    // The arguments are 2 project URL, 3 anon key, 4 storage key and 5 email; 0 is the program and
    // 1 the flag. value() gives an empty string for a missing one instead of asserting.
    QUrl project(args.value(2));
    SupabaseAuthClient client;
    NuvrelaLocalStorage storage(kService, args.value(4));
    SupabaseSettings settings;
    settings.url = project;
    settings.anonKey = args.value(3);
    // The run ends right after signing up, so nothing should renew the session it leaves behind.
    settings.autoRefreshToken = false;
    await(client.initialize(settings, &storage));
    const AuthResponse response = await(client.signUp(
        args.value(5), kPassword, QJsonObject{{QStringLiteral("display_name"), QStringLiteral("Restarted")}}));
    // Exit code 2 means there is no session to leave, either because sign-up failed or because it
    // gave none.
    if (!response.ok() || !response.session)
        return 2;
    // Exit code 3 means the session was kept in memory only and ends with this process, so the
    // next run could not restore it.
    return storage.isMemoryOnly() ? 3 : 0;
}

} // namespace

class AuthDevServerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void signUpSignsIn();
    void signUpNeedingConfirmationSettles();
    void loginFailureThenSecondTry();
    void restartWithStoredSession();
    void automaticRefreshWith60SecondTokens();
    void logoutEndsUnauthenticated();
    void failedSignOutStillSignsOut();
    void backendNeedsTheSession();
    void googleSignInWithPkce();

private:
    bool startServer(const QStringList &arguments = {});

    std::unique_ptr<DevServerProcess> m_server;
    QString m_key;
    // Reset to the password alone by init(), then filled by each Accounts the case builds.
    QSet<QString> m_secrets;
};

void AuthDevServerTest::init()
{
    m_secrets = {kPassword};
    // A new key for each case keeps a session stored by one from being restored in another.
    m_key = QStringLiteral("nuvrela_supabase_session_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

void AuthDevServerTest::cleanup()
{
    // Leave nothing in the test keyring for the next case.
    NuvrelaLocalStorage storage(kService, m_key);
    // Done before the output check, because a failing QVERIFY2 returns at once and would leave the
    // entry in the keyring.
    await(storage.removePersistedSession());
    if (m_server) {
        // Stopped before its output is read, so the search covers everything the server wrote in
        // this case.
        m_server->stop();
        const QByteArray output = m_server->output();
        for (const QString &secret : std::as_const(m_secrets))
            QVERIFY2(!output.contains(secret.toUtf8()), "a password or token reached the dev server's output");
    }
    m_server.reset();
}

// Returns a bool so that the test itself can fail: QVERIFY leaves with a plain return, which does
// not fit a function with a result. The reason for a failed start goes to the log.
bool AuthDevServerTest::startServer(const QStringList &arguments)
{
    m_server = std::make_unique<DevServerProcess>();
    if (!m_server->start(arguments)) {
        qWarning("%s", qPrintable(m_server->errorString()));
        return false;
    }
    return true;
}

void AuthDevServerTest::signUpSignsIn()
{
    QVERIFY(startServer());
    Accounts accounts(*m_server, m_key, &m_secrets);
    // The storage key is new, so there is nothing to restore and the start state is signed out.
    QCOMPARE(accounts.notifier->state().status(), AuthStatus::unauthenticated);

    const QString email = uniqueEmail();
    await(accounts.notifier->signup(email, kPassword, QStringLiteral("Ada")));
    QCOMPARE(accounts.states.first().status(), AuthStatus::authenticating);
    QCOMPARE(accounts.notifier->state().status(), AuthStatus::authenticated);
    QCOMPARE(accounts.notifier->userEmail(), email);
    QCOMPARE(accounts.notifier->userDisplayName(), QStringLiteral("Ada"));
    // Proves that the session went to the real keyring and not to the memory fallback.
    QVERIFY(!accounts.storage->isMemoryOnly());
    QVERIFY(await(accounts.storage->hasAccessToken()));

    const ApiResult chat = accounts.chat(QStringLiteral("hello"));
    QVERIFY2(chat.ok(), qPrintable(chat.error ? chat.error->toString() : QString()));
    // The development server repeats the prompt in its reply, so finding "hello" shows that the
    // request body arrived.
    QVERIFY(chat.response->data.toMap().value(QStringLiteral("response")).toString().contains(QStringLiteral("hello")));
}

// With confirmation required, sign-up succeeds without a session. The notifier must leave the
// authenticating state, show the notice and store nothing.
void AuthDevServerTest::signUpNeedingConfirmationSettles()
{
    QVERIFY(startServer({QStringLiteral("--require-email-confirmation")}));
    Accounts accounts(*m_server, m_key, &m_secrets);
    await(accounts.notifier->signup(uniqueEmail(), kPassword, QStringLiteral("Ada")));
    QCOMPARE(accounts.notifier->state().status(), AuthStatus::unauthenticated);
    QCOMPARE(accounts.notifier->noticeText(), AuthNotifier::confirmEmailNotice());
    QVERIFY(!accounts.client->currentSession());
    QVERIFY(!await(accounts.storage->hasAccessToken()));
}

// After a refused login the notifier must still accept another try.
void AuthDevServerTest::loginFailureThenSecondTry()
{
    QVERIFY(startServer());
    Accounts accounts(*m_server, m_key, &m_secrets);
    const QString email = uniqueEmail();
    // Creates the account and signs out again, so that the logins below meet an existing user.
    await(accounts.notifier->signup(email, kPassword, QStringLiteral("Ada")));
    await(accounts.notifier->logout());
    QCOMPARE(accounts.notifier->state().status(), AuthStatus::unauthenticated);

    await(accounts.notifier->login(email, QStringLiteral("wrong-password")));
    QCOMPARE(accounts.notifier->state().status(), AuthStatus::error);
    const QString message = QStringLiteral("Invalid login credentials");
    QCOMPARE(accounts.notifier->errorMessageText(), message);

    // Drops what was recorded so far, so that the size of 2 counts just the second login.
    accounts.states.clear();
    await(accounts.notifier->login(email, kPassword));
    QCOMPARE(accounts.states.size(), 2);
    QCOMPARE(accounts.states.at(0).status(), AuthStatus::authenticating);
    // The old message stays while the new try is running and is gone once it succeeds, as the last
    // check shows.
    QCOMPARE(accounts.states.at(0).errorMessage(), std::optional<QString>(message));
    QCOMPARE(accounts.states.at(1).status(), AuthStatus::authenticated);
    QVERIFY(!accounts.states.at(1).errorMessage());
}

void AuthDevServerTest::restartWithStoredSession()
{
    QVERIFY(startServer());
    const QString email = uniqueEmail();
    QProcess previousRun;
    // Starts this same executable; main() sees the flag and calls runSignUpChild(). A separate
    // process shares no memory with this one, so the session can only come back through the stored
    // entry.
    previousRun.start(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--child-signup"), m_server->projectUrl().toString(), m_server->anonKey(), m_key, email});
    QVERIFY(previousRun.waitForFinished(60000));
    // A 2 or 3 here tells which part of the child's run went wrong.
    QCOMPARE(previousRun.exitCode(), 0);

    // This run never signs in: the restored session's event arrives as the
    // notifier subscribes.
    Accounts accounts(*m_server, m_key, &m_secrets);
    QCOMPARE(accounts.notifier->state().status(), AuthStatus::authenticated);
    QCOMPARE(accounts.notifier->userEmail(), email);
    // Exactly one event: the restored session must not also be announced as a new sign-in.
    QCOMPARE(accounts.events.size(), 1);
    QCOMPARE(accounts.events.first().event, AuthStateChange::Event::InitialSession);
    QVERIFY(accounts.chat(QStringLiteral("still me?")).ok());
}

// Waits for a real renewal, so this case can take over half a minute.
void AuthDevServerTest::automaticRefreshWith60SecondTokens()
{
    QVERIFY(startServer({QStringLiteral("--access-token-ttl"), QStringLiteral("60")}));
    Accounts accounts(*m_server, m_key, &m_secrets);
    await(accounts.notifier->signup(uniqueEmail(), kPassword, QStringLiteral("Ada")));
    QCOMPARE(accounts.notifier->state().status(), AuthStatus::authenticated);
    // A copy, because the client's current session is replaced by the renewal and both are
    // compared below.
    const AuthSession first = *accounts.client->currentSession();
    QVERIFY(first.secondsLeft(QDateTime::currentSecsSinceEpoch()) <= 60);
    accounts.events.clear();
    accounts.states.clear();

    // The official client's 30 s tick and 120 s margin: a 60 s token is
    // renewed at the next tick.
    QTRY_VERIFY_WITH_TIMEOUT(!accounts.events.isEmpty(), 40000);
    QCOMPARE(accounts.events.first().event, AuthStateChange::Event::TokenRefreshed);
    const AuthSession renewed = *accounts.client->currentSession();
    QVERIFY(renewed.accessToken() != first.accessToken());
    // The refresh token changes too, so the stored copy must be replaced along with it or the next
    // restart would use an old one.
    QVERIFY(renewed.refreshToken() != first.refreshToken());
    QCOMPARE(accounts.notifier->state().status(), AuthStatus::authenticated);
    // The renewal is reported once, and the user stays signed in throughout.
    QCOMPARE(accounts.states.size(), 1);

    const std::optional<QString> stored = await(accounts.storage->accessToken());
    QVERIFY(stored);
    // Despite the method's name, the stored text is a whole session as JSON, so it is parsed
    // before the tokens are compared.
    QCOMPARE(AuthSession::fromStoredJson(*stored)->accessToken(), renewed.accessToken());
    QVERIFY(accounts.chat(QStringLiteral("after renewal")).ok());
}

void AuthDevServerTest::logoutEndsUnauthenticated()
{
    QVERIFY(startServer());
    Accounts accounts(*m_server, m_key, &m_secrets);
    await(accounts.notifier->signup(uniqueEmail(), kPassword, QStringLiteral("Ada")));
    // Taken before logout(), after which the client no longer has a session to read it from.
    const QString oldRefreshToken = accounts.client->currentSession()->refreshToken();

    await(accounts.notifier->logout());
    // Compares the whole state, so a leftover error message would fail here too.
    QCOMPARE(accounts.notifier->state(), AuthState(AuthStatus::unauthenticated));
    QVERIFY(!await(accounts.storage->hasAccessToken()));
    // The service revoked the session: its refresh token is dead.
    const AuthResponse revived = await(accounts.client->setSession(oldRefreshToken));
    QVERIFY(!revived.ok());
    QCOMPARE(revived.error->status, 400);
}

void AuthDevServerTest::failedSignOutStillSignsOut()
{
    QVERIFY(startServer());
    Accounts accounts(*m_server, m_key, &m_secrets);
    await(accounts.notifier->signup(uniqueEmail(), kPassword, QStringLiteral("Ada")));
    // Stops the server while the user is signed in, so the sign-out request has nobody to answer
    // it.
    m_server->stop();
    accounts.states.clear();

    await(accounts.notifier->logout());
    // Two states in a fixed order: signed out first, then the error. The local session and its
    // stored copy go even though the server was never told.
    QCOMPARE(accounts.states.size(), 2);
    QCOMPARE(accounts.states.at(0).status(), AuthStatus::unauthenticated);
    QCOMPARE(accounts.states.at(1).status(), AuthStatus::error);
    QVERIFY(accounts.notifier->errorMessageText().startsWith(
        QStringLiteral("The authentication server could not be reached")));
    QVERIFY(!accounts.client->currentSession());
    QVERIFY(!await(accounts.storage->hasAccessToken()));
}

// The same ApiClient is used before and after sign-up, so it must pick up the new session without
// being rebuilt.
void AuthDevServerTest::backendNeedsTheSession()
{
    QVERIFY(startServer());
    Accounts accounts(*m_server, m_key, &m_secrets);
    const ApiResult anonymous = accounts.chat(QStringLiteral("who am I"));
    QVERIFY(!anonymous.ok());
    QCOMPARE(anonymous.error->statusCode(), 401);

    await(accounts.notifier->signup(uniqueEmail(), kPassword, QStringLiteral("Ada")));
    QVERIFY(accounts.chat(QStringLiteral("who am I")).ok());
}

void AuthDevServerTest::googleSignInWithPkce()
{
    // Approves the sign-in without a person, so /authorize answers with the redirect straight
    // away.
    QVERIFY(startServer({QStringLiteral("--oauth-auto-approve")}));
    Accounts accounts(*m_server, m_key, &m_secrets);
    const AuthResponse built = await(accounts.notifier->getGoogleAuthUrl());
    QVERIFY(built.ok());

    // What the sign-in window's web view would do: follow /authorize to the
    // loopback redirect and read the code from it.
    QNetworkAccessManager network;
    // The redirect must not be followed: the code is in its Location header, and nothing in this
    // test listens at the callback address.
    network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = network.get(QNetworkRequest(built.url));
    QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 10000);
    // Deletion waits for the event loop, so the header can still be read on the next line.
    reply->deleteLater();
    const QUrl location(QString::fromUtf8(reply->rawHeader("Location")));
    QCOMPARE(location.port(), 3000);
    QCOMPARE(location.path(), QStringLiteral("/auth/callback"));
    const QString code = QUrlQuery(location).queryItemValue(QStringLiteral("code"));
    QVERIFY(!code.isEmpty());

    // A wrong code is refused without spoiling the pending sign-in: the right code still works on
    // the next line.
    QVERIFY(!await(accounts.client->exchangeCodeForSession(QStringLiteral("not-the-code"))).ok());
    const AuthResponse exchanged = await(accounts.client->exchangeCodeForSession(code));
    QVERIFY2(exchanged.ok(), qPrintable(exchanged.error ? exchanged.error->toString() : QString()));
    // The exchange was made on the client directly, so the notifier is told here that the sign-in
    // is complete.
    accounts.notifier->setAuthenticatedSuccess();
    QCOMPARE(accounts.notifier->state().status(), AuthStatus::authenticated);
    // The code is spent.
    QVERIFY(!await(accounts.client->exchangeCodeForSession(code)).ok());
}

// Written by hand because the program has two roles. The flag is checked before qExec(), which
// would reject it as an unknown option, while the application object is needed by both roles for
// their event loop.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("--child-signup"))
        return runSignUpChild(args);
    AuthDevServerTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_auth_devserver.moc"
