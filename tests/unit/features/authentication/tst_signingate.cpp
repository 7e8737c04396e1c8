/*
 * Feeds sign-in states to a SignInGate and checks where it leads and when it asks for a new route
 * table. The rows write states as short text tokens; parse() turns a token into an AuthState and
 * user() supplies the account it carries. The first state builds the gate and the later ones go
 * through apply() in order, since a result depends on the state before it. The return value of
 * apply(), the rebuilt signal and the generation number are then compared with one another.
 */
#include "SignInGate.h"

#include <QJsonObject>
#include <QtTest>

using namespace nuvrela;

namespace {

// The result of fromJson is dereferenced directly, so the id and e-mail passed in must make a user
// that it accepts.
AuthUser user(const QString &id, const QString &email = QStringLiteral("ada@example.com"))
{
    return *AuthUser::fromJson(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("email"), email}});
}

// "status[:user[:email]]" with status one of unauth, busy, in, error, notice.
AuthState parse(const QString &token)
{
    // Rows separate states with a comma and a space, and the caller splits on the comma alone, so
    // the trim removes the leading space of " in:a" before the status is compared.
    const QStringList parts = token.trimmed().split(QLatin1Char(':'));
    std::optional<AuthUser> who;
    // Without a second part the user stays empty. That makes "error" and "error:a" different
    // states, which the failed sign-out rows rely on.
    if (parts.size() > 1)
        who = user(parts[1], parts.size() > 2 ? parts[2] : QStringLiteral("ada@example.com"));
    const QString status = parts[0];
    if (status == u"unauth")
        return AuthState(AuthStatus::unauthenticated, who);
    // Same status as "unauth"; the two differ by the notice text in the fourth argument.
    if (status == u"notice")
        return AuthState(AuthStatus::unauthenticated, who, std::nullopt, u"Check your e-mail"_qs);
    if (status == u"busy")
        return AuthState(AuthStatus::authenticating, who);
    if (status == u"in")
        return AuthState(AuthStatus::authenticated, who);
    if (status == u"error")
        return AuthState(AuthStatus::error, who, u"Invalid login credentials"_qs);
    // qFatal ends the process, so a misspelt status in a row stops the run instead of passing as
    // some other state.
    qFatal("unknown status %s", qPrintable(status));
}

} // namespace

// The sign-in gate: where "/" leads and when the route table is rebuilt.
class SignInGateTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void gateSendsAllButSignedInToLogin_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("location");
        QTest::newRow("unauthenticated") << int(AuthStatus::unauthenticated) << u"/login"_qs;
        QTest::newRow("authenticating") << int(AuthStatus::authenticating) << u"/login"_qs;
        QTest::newRow("error") << int(AuthStatus::error) << u"/login"_qs;
        QTest::newRow("authenticated") << int(AuthStatus::authenticated) << u"/"_qs;
    }

    void gateSendsAllButSignedInToLogin()
    {
        QFETCH(int, status);
        QFETCH(QString, location);
        // The static rule and a gate built from the same status must agree on the location.
        QCOMPARE(SignInGate::gate(AuthStatus(status)), location);
        SignInGate gate{AuthState(AuthStatus(status))};
        QCOMPARE(gate.location(), location);
        QCOMPARE(gate.isSignedIn(), status == int(AuthStatus::authenticated));
    }

    // Each row: the states published one after another (the gate starts
    // with the first), whether each later one rebuilt the table, and where
    // the last table lands.
    void rebuildsOnlyWhenSignedInOrUserChanges_data()
    {
        QTest::addColumn<QString>("states");
        // One digit per state after the first, 1 for a rebuild. Three states need two digits, or
        // the comparison fails on length alone.
        QTest::addColumn<QString>("rebuilds");
        QTest::addColumn<QString>("location");
        QTest::newRow("start without a stored session") << u"unauth, unauth"_qs << u"0"_qs << u"/login"_qs;
        QTest::newRow("start with a stored session") << u"unauth, in:a"_qs << u"1"_qs << u"/"_qs;
        QTest::newRow("session renewed for the same user") << u"unauth, in:a, in:a, in:a"_qs << u"100"_qs << u"/"_qs;
        // The id decides whether it is the same user; a changed e-mail does not rebuild.
        QTest::newRow("same user, record updated") << u"in:a, in:a:new@example.com"_qs << u"0"_qs << u"/"_qs;
        QTest::newRow("a different user signs in") << u"in:a, in:b"_qs << u"1"_qs << u"/"_qs;
        QTest::newRow("Google sign-in reported twice") << u"busy, in:g, in:g"_qs << u"10"_qs << u"/"_qs;
        QTest::newRow("login succeeds") << u"unauth, busy, in:a"_qs << u"01"_qs << u"/"_qs;
        QTest::newRow("login fails") << u"unauth, busy, error"_qs << u"00"_qs << u"/login"_qs;
        QTest::newRow("second failure, same message") << u"error, busy, error"_qs << u"00"_qs << u"/login"_qs;
        QTest::newRow("sign-out") << u"in:a, unauth"_qs << u"1"_qs << u"/login"_qs;
        // The last state carries user a again, but the gate was signed out before it and still is,
        // so no second rebuild is expected.
        QTest::newRow("failed sign-out") << u"in:a, unauth, error:a"_qs << u"10"_qs << u"/login"_qs;
        // The notice counts as a change of its own: status and user match the first state, yet a
        // rebuild is expected.
        QTest::newRow("sign-up waits for confirmation") << u"unauth, busy, notice"_qs << u"01"_qs << u"/login"_qs;
        QTest::newRow("sign-up refused, then sign-in")
            << u"unauth, busy, error, busy, in:a"_qs << u"0001"_qs << u"/"_qs;
        // An error that still carries a user is not signed in, so the gate leads back to the login
        // page.
        QTest::newRow("sign-out fails while signed in") << u"in:a, error:a"_qs << u"1"_qs << u"/login"_qs;
        QTest::newRow("sign-out, then another user") << u"in:a, unauth, busy, in:b"_qs << u"101"_qs << u"/"_qs;
    }

    void rebuildsOnlyWhenSignedInOrUserChanges()
    {
        QFETCH(QString, states);
        QFETCH(QString, rebuilds);
        QFETCH(QString, location);
        const QStringList tokens = states.split(QLatin1Char(','));
        SignInGate gate(parse(tokens.first()));
        QSignalSpy rebuilt(&gate, &SignInGate::rebuilt);
        QString seen;
        // Starts at 1 because the first token already went into the constructor.
        for (qsizetype i = 1; i < tokens.size(); ++i)
            seen += gate.apply(parse(tokens[i])) ? u'1' : u'0';
        QCOMPARE(seen, rebuilds);
        QCOMPARE(rebuilt.count(), int(rebuilds.count(u'1')));
        // A new gate is at generation 1 and a rebuild adds one. For "101" that means two signals
        // and generation 3.
        QCOMPARE(gate.generation(), 1 + int(rebuilds.count(u'1')));
        QCOMPARE(gate.location(), location);
    }

    void keepsTheLatestStateEvenWithoutRebuild()
    {
        SignInGate gate(parse(u"in:a"_qs));
        // Returning false means no rebuild, not that the state was dropped; the stored user must
        // already have the new e-mail.
        QVERIFY(!gate.apply(parse(u"in:a:renamed@example.com"_qs)));
        QCOMPARE(gate.state().user()->email(), u"renamed@example.com"_qs);
    }
};

QTEST_GUILESS_MAIN(SignInGateTest)
#include "tst_signingate.moc"
