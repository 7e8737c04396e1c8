/*
 * Starts the development server from the command line and runs it until a termination signal quits
 * the event loop. Options are parsed first, then the signal watcher and the server are set up, and
 * the addresses and key are printed only after a successful start. The exit code is 0 for help, 2
 * for bad options and 1 for a failed start.
 */
#include "DevServer.h"
#include "DevServerOptions.h"
#include "SignalWatcher.h"

#include <QCoreApplication>

#include <cstdio>

using namespace nuvrela::devserver;

namespace {

void printLine(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fputc('\n', stream);
    // Output to a pipe is buffered in blocks; without the flush a waiting reader would not see the
    // line.
    std::fflush(stream);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("nuvrela-devserver"));

    DevServerOptions options;
    QString message;
    switch (DevServerOptions::parse(QCoreApplication::arguments(), &options, &message)) {
    case DevServerOptions::ParseResult::Help:
        printLine(stdout, message);
        return 0;
    case DevServerOptions::ParseResult::Error:
        printLine(stderr, QStringLiteral("nuvrela-devserver: ") + message);
        return 2;
    case DevServerOptions::ParseResult::Ok:
        break;
    }

    // Created before the server, so a signal during start-up waits in the socket pair for the
    // event loop, and the server is destroyed first on the way out.
    SignalWatcher signalWatcher;
    QObject::connect(&signalWatcher, &SignalWatcher::terminationRequested, &app, [] { QCoreApplication::quit(); });

    DevServer server(options);
    QString error;
    if (!server.start(&error)) {
        printLine(stderr, QStringLiteral("nuvrela-devserver: ") + error);
        return 1;
    }
    // Warnings go to stderr, which keeps them out of the output that is read by program.
    for (const QString &warning : server.warnings())
        printLine(stderr, QStringLiteral("nuvrela-devserver: warning: ") + warning);
    // The three lines below are the contract the tests and the browser read; keep them stable.
    printLine(stdout, QStringLiteral("auth-url ") + server.authUrl());
    printLine(stdout, QStringLiteral("api-url ") + server.apiUrl());
    printLine(stdout, QStringLiteral("anon-key ") + server.anonKey());
    return app.exec();
}
