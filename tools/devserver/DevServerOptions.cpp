/*
 * Turns the command line into a checked set of server options. parse() declares the options, deals
 * with syntax errors and help, then validates each given value into a local copy that starts from
 * the class defaults. Paths are made absolute at the end, and the copy reaches the caller only
 * when every check has passed. The first failing check ends the parse with its message.
 */
#include "DevServerOptions.h"

#include "HttpLimits.h"

#include <QCommandLineParser>
#include <QDir>
#include <QStandardPaths>
#include <QUrl>

namespace nuvrela::devserver {

namespace {

// Both bounds are inclusive and min may be 0, as for the port. *out keeps its old value on
// failure, so defaults survive.
bool parsePositive(const QString &text, qint64 min, qint64 max, qint64 *out)
{
    // ok turns false for empty text, for trailing letters as in "80x" and for numbers beyond 64
    // bits.
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value < min || value > max)
        return false;
    *out = value;
    return true;
}

} // namespace

// *out is written only on Ok, and *message only on Help or Error. The first element of arguments
// is taken as the program name and skipped.
DevServerOptions::ParseResult DevServerOptions::parse(const QStringList &arguments, DevServerOptions *out,
                                                      QString *message)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Local stand-in for the hosted authentication service (/auth/v1) and the product backend (/api/v1)."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help."));
    const QCommandLineOption host(QStringLiteral("host"),
                                  QStringLiteral("Address to listen on (default 127.0.0.1). Non-loopback addresses "
                                                 "need --allow-remote."),
                                  QStringLiteral("address"));
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Port to listen on (default 54321; 0 picks a free port)."),
                                  QStringLiteral("port"));
    const QCommandLineOption data(QStringLiteral("data"),
                                  QStringLiteral("Folder for the database and the signing secret."),
                                  QStringLiteral("dir"));
    const QCommandLineOption ttl(QStringLiteral("access-token-ttl"),
                                 QStringLiteral("Access token lifetime in seconds (default 3600)."),
                                 QStringLiteral("seconds"));
    const QCommandLineOption reuse(
        QStringLiteral("refresh-token-reuse-interval"),
        QStringLiteral("Seconds a rotated refresh token may still be replayed (default 10)."),
        QStringLiteral("seconds"));
    const QCommandLineOption flowLifetime(
        QStringLiteral("flow-state-lifetime"),
        QStringLiteral("Seconds an OAuth authorisation stays exchangeable (default 300)."), QStringLiteral("seconds"));
    const QCommandLineOption confirm(
        QStringLiteral("require-email-confirmation"),
        QStringLiteral("Sign-up returns a user without a session; unconfirmed accounts cannot sign in."));
    const QCommandLineOption autoApprove(
        QStringLiteral("oauth-auto-approve"),
        QStringLiteral("/authorize redirects at once instead of showing the consent page."));
    const QCommandLineOption oauthEmail(
        QStringLiteral("oauth-email"),
        QStringLiteral("Account used by --oauth-auto-approve when no login_hint is given."), QStringLiteral("email"));
    const QCommandLineOption siteUrl(
        QStringLiteral("site-url"),
        QStringLiteral("Fallback redirect target for OAuth (default http://127.0.0.1:3000)."), QStringLiteral("url"));
    const QCommandLineOption allowRemote(QStringLiteral("allow-remote"),
                                         QStringLiteral("Allow listening on a non-loopback address."));
    const QCommandLineOption secretFile(QStringLiteral("jwt-secret-file"),
                                        QStringLiteral("File holding the token signing secret (created when missing)."),
                                        QStringLiteral("file"));
    parser.addOptions({help, host, port, data, ttl, reuse, flowLifetime, confirm, autoApprove, oauthEmail, siteUrl,
                       allowRemote, secretFile});

    // parse() only reports problems, whereas process() would print them and exit, taking the
    // decision from the caller.
    if (!parser.parse(arguments)) {
        *message = parser.errorText();
        return ParseResult::Error;
    }
    // Checked before the values, so "--port x --help" still shows the help. An unknown option
    // beside --help is an error, because parsing has already failed above.
    if (parser.isSet(help)) {
        *message = parser.helpText() + QLatin1Char('\n') + HttpLimits().describe();
        return ParseResult::Help;
    }
    if (!parser.positionalArguments().isEmpty()) {
        *message = QStringLiteral("unexpected argument: ") + parser.positionalArguments().constFirst();
        return ParseResult::Error;
    }

    DevServerOptions options;
    // Read before the host check, so the order of the two options on the command line does not
    // matter.
    options.allowRemote = parser.isSet(allowRemote);
    if (parser.isSet(host)) {
        options.host = parser.value(host).trimmed();
        if (options.host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) {
            options.address = QHostAddress(QHostAddress::LocalHost);
        } else {
            // "[::1]" is accepted as well as "::1", since QHostAddress wants no brackets.
            // options.host keeps the text as typed for messages.
            QString literal = options.host;
            if (literal.startsWith(QLatin1Char('[')) && literal.endsWith(QLatin1Char(']')))
                literal = literal.mid(1, literal.size() - 2);
            options.address = QHostAddress(literal);
            // QHostAddress parses literals only and does no DNS lookup, so a host name ends up
            // null here.
            if (options.address.isNull()) {
                *message = QStringLiteral("--host must be an IP address or localhost, not \"") + options.host +
                           QStringLiteral("\"");
                return ParseResult::Error;
            }
        }
        if (!options.address.isLoopback() && !options.allowRemote) {
            *message = QStringLiteral("refusing to listen on non-loopback address ") + options.host +
                       QStringLiteral(": this server holds test accounts and tokens; pass --allow-remote to expose it");
            return ParseResult::Error;
        }
    }
    if (parser.isSet(port)) {
        qint64 value = 0;
        if (!parsePositive(parser.value(port), 0, 65535, &value)) {
            *message = QStringLiteral("--port must be a number from 0 to 65535");
            return ParseResult::Error;
        }
        // The range check above makes this narrowing lossless.
        options.port = quint16(value);
    }
    // The upper limit is ten years of 365 days, 315360000 seconds. An option not given skips the
    // parse and keeps its default; a valid value goes straight into options.
    if (parser.isSet(ttl) && !parsePositive(parser.value(ttl), 1, 10LL * 365 * 24 * 3600, &options.accessTokenTtl)) {
        *message = QStringLiteral("--access-token-ttl must be a positive number of seconds");
        return ParseResult::Error;
    }
    if (parser.isSet(reuse) && !parsePositive(parser.value(reuse), 0, 24 * 3600, &options.refreshTokenReuseInterval)) {
        *message = QStringLiteral("--refresh-token-reuse-interval must be a number of seconds from 0 to 86400");
        return ParseResult::Error;
    }
    if (parser.isSet(flowLifetime) &&
        !parsePositive(parser.value(flowLifetime), 1, 24 * 3600, &options.flowStateLifetime)) {
        *message = QStringLiteral("--flow-state-lifetime must be a number of seconds from 1 to 86400");
        return ParseResult::Error;
    }
    options.requireEmailConfirmation = parser.isSet(confirm);
    options.oauthAutoApprove = parser.isSet(autoApprove);
    if (parser.isSet(oauthEmail)) {
        options.oauthEmail = parser.value(oauthEmail).trimmed().toLower();
        if (!options.oauthEmail.contains(QLatin1Char('@'))) {
            *message = QStringLiteral("--oauth-email must be an e-mail address");
            return ParseResult::Error;
        }
    }
    if (parser.isSet(siteUrl)) {
        // Strict mode rejects malformed input that the tolerant default would try to repair.
        const QUrl url(parser.value(siteUrl), QUrl::StrictMode);
        if (!url.isValid() || (url.scheme() != QStringLiteral("http") && url.scheme() != QStringLiteral("https")) ||
            url.host().isEmpty()) {
            *message = QStringLiteral("--site-url must be an http or https URL");
            return ParseResult::Error;
        }
        // Stores the text as typed, not QUrl's normalised form.
        options.siteUrl = parser.value(siteUrl);
    }
    // GenericDataLocation is shared by all applications, hence the subfolder of its own.
    options.dataDir = parser.isSet(data) ? parser.value(data)
                                         : QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                                               QStringLiteral("/nuvrela-devserver");
    // Only an empty --data gets here, since the default ends in a fixed name. The test must come
    // before QDir, which would turn an empty path into the current folder.
    if (options.dataDir.isEmpty()) {
        *message = QStringLiteral("--data must name a folder");
        return ParseResult::Error;
    }
    options.dataDir = QDir(options.dataDir).absolutePath();
    // A relative --jwt-secret-file is resolved against the working directory, not against --data.
    // With "--data d --jwt-secret-file s" the secret is ./s; without the second option it is
    // d/jwt-secret.
    options.jwtSecretFile = parser.isSet(secretFile) ? QDir().absoluteFilePath(parser.value(secretFile))
                                                     : options.dataDir + QStringLiteral("/jwt-secret");
    *out = options;
    return ParseResult::Ok;
}

} // namespace nuvrela::devserver
