// nuvrela-bench-signin: signs a new account up at an authentication service
// (the dev server) and leaves its session in the keychain entry the browser
// reads at start-up, so a benchmark can start the browser signed in, the way
// a returning user starts it. Prints "signed-in <email>" when the session is
// stored. With --sign-out it removes a stored session instead, so the next
// start shows the login screen, and prints "signed-out".
//
//   nuvrela-bench-signin --url <project url> --anon-key <key> [--email E] [--password P]
//   nuvrela-bench-signin --sign-out

#include "NuvrelaLocalStorage.h"
#include "SupabaseAuthClient.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTimer>
#include <QUuid>

#include <cstdio>

using namespace nuvrela;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("url"), QStringLiteral("Project URL (without /auth/v1)."), QStringLiteral("url")});
    parser.addOption({QStringLiteral("anon-key"), QStringLiteral("Public anonymous key."), QStringLiteral("key")});
    parser.addOption({QStringLiteral("email"), QStringLiteral("Account address (new by default)."), QStringLiteral("email")});
    parser.addOption({QStringLiteral("password"), QStringLiteral("Account password."), QStringLiteral("password")});
    parser.addOption({QStringLiteral("sign-out"), QStringLiteral("Remove the stored session.")});
    parser.process(app);
    if (parser.isSet(QStringLiteral("sign-out"))) {
        auto *storage = new NuvrelaLocalStorage(&app);
        int status = 1;
        storage->removePersistedSession().then(&app, [&] {
            // Requests run in order: this read answers after the removal.
            storage->hasAccessToken().then(&app, [&](bool stored) {
                if (stored) {
                    std::fputs("nuvrela-bench-signin: the session is still stored\n", stderr);
                } else {
                    std::puts("signed-out");
                    status = 0;
                }
                QCoreApplication::exit(0);
            });
        });
        QTimer::singleShot(60000, &app, [] { QCoreApplication::exit(1); });
        const int code = app.exec();
        return code == 0 ? status : code;
    }
    if (!parser.isSet(QStringLiteral("url"))) {
        std::fputs("nuvrela-bench-signin: --url is required\n", stderr);
        return 2;
    }
    const QString email = parser.isSet(QStringLiteral("email"))
                              ? parser.value(QStringLiteral("email"))
                              : QStringLiteral("bench-") + QUuid::createUuid().toString(QUuid::Id128).left(12)
                                    + QStringLiteral("@example.com");
    const QString password = parser.isSet(QStringLiteral("password")) ? parser.value(QStringLiteral("password"))
                                                                      : QStringLiteral("bench-password-42");

    auto *storage = new NuvrelaLocalStorage(&app);
    auto *client = new SupabaseAuthClient(&app);
    SupabaseSettings settings;
    settings.url = QUrl(parser.value(QStringLiteral("url")));
    settings.anonKey = parser.value(QStringLiteral("anon-key"));
    settings.autoRefreshToken = false;
    int status = 1;
    QTimer::singleShot(60000, &app, [] {
        std::fputs("nuvrela-bench-signin: timed out\n", stderr);
        QCoreApplication::exit(1);
    });
    client->initialize(settings, storage).then(&app, [&] {
        client->signUp(email, password).then(&app, [&](const AuthResponse &response) {
            if (!response.ok() || !response.session) {
                std::fprintf(stderr, "nuvrela-bench-signin: sign-up failed: %s\n",
                             qPrintable(response.error ? response.error->toString() : QStringLiteral("no session")));
                QCoreApplication::exit(1);
                return;
            }
            // The store writes in call order: once this read answers, the
            // session written before it is in the keychain.
            storage->accessToken().then(&app, [&](const std::optional<QString> &stored) {
                if (!stored || storage->isMemoryOnly()) {
                    std::fputs("nuvrela-bench-signin: no keychain answered; the session was not stored\n", stderr);
                    QCoreApplication::exit(1);
                    return;
                }
                std::printf("signed-in %s\n", qPrintable(email));
                std::fflush(stdout);
                status = 0;
                QCoreApplication::exit(0);
            });
        });
    });
    const int code = app.exec();
    return code == 0 ? status : code;
}
