// The command-line contract of nuvrela-devserver, checked against the real executable.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

// Runs the built executable as a child process and checks what a user sees from outside: exit
// codes, start-up lines on standard output, messages on standard error and the modes of files in
// the data folder. Tests that expect a running server start it on port 0, read its start-up lines
// through one shared parser, then end it with SIGTERM and expect a normal exit. Tests that expect
// a refusal wait for the process to end by itself. A test that passes a data folder makes a
// temporary one of its own, so no state passes from test to test.
class TestDevServerCli : public QObject
{
    Q_OBJECT

private:
    // The values that follow the name on each start-up line. They are filled in only when
    // readStartLines() returns true.
    struct Started
    {
        QString authUrl;
        QString apiUrl;
        QString anonKey;
    };

    // QStringLiteral needs a literal, so the build must define the macro as a quoted string.
    static QString program() { return QStringLiteral(NUVRELA_DEVSERVER_PATH); }

    // Waits for the three start-up lines; fails the test when they do not come.
    static bool readStartLines(QProcess &process, Started *out)
    {
        QStringList lines;
        while (lines.size() < 3) {
            // Lines already buffered are looked for first, because waitForReadyRead() wakes for
            // new data only. The ten seconds apply to each wait, not to the three lines together,
            // and a process that exits early ends the wait with false.
            if (!process.canReadLine() && !process.waitForReadyRead(10000))
                return false;
            while (process.canReadLine() && lines.size() < 3)
                lines.append(QString::fromUtf8(process.readLine()).trimmed());
        }
        // The order of the lines is part of the contract. They were trimmed above, so a name
        // without a value has lost its space and fails here as well.
        if (!lines.at(0).startsWith(QStringLiteral("auth-url ")) ||
            !lines.at(1).startsWith(QStringLiteral("api-url ")) || !lines.at(2).startsWith(QStringLiteral("anon-key ")))
            return false;
        out->authUrl = lines.at(0).section(QLatin1Char(' '), 1);
        out->apiUrl = lines.at(1).section(QLatin1Char(' '), 1);
        out->anonKey = lines.at(2).section(QLatin1Char(' '), 1);
        return true;
    }

    // Call this only while the process runs: processId() is 0 otherwise, and kill() with 0 signals
    // the test's own process group. A failed check in here returns to the caller, which goes on,
    // but the test is still marked as failed.
    static void stop(QProcess &process)
    {
        ::kill(pid_t(process.processId()), SIGTERM);
        QVERIFY(process.waitForFinished(10000));
        // A process that dies from the signal itself is reported as CrashExit, so a normal exit
        // with code 0 shows that the server handles SIGTERM and shuts down by its own path.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
    }

private Q_SLOTS:
    void refusesBadOptions_data()
    {
        // Each row gives the arguments to refuse and a piece of text that the error message must
        // contain.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        // The first two addresses mean all interfaces and the third is a single address that is
        // not loopback. For all three the message must name the option --allow-remote.
        QTest::newRow("any IPv4") << QStringList{QStringLiteral("--host"), QStringLiteral("0.0.0.0")}
                                  << QStringLiteral("--allow-remote");
        QTest::newRow("any IPv6") << QStringList{QStringLiteral("--host"), QStringLiteral("::")}
                                  << QStringLiteral("--allow-remote");
        QTest::newRow("LAN address") << QStringList{QStringLiteral("--host"), QStringLiteral("192.0.2.10")}
                                     << QStringLiteral("--allow-remote");
        QTest::newRow("host name") << QStringList{QStringLiteral("--host"), QStringLiteral("example.com")}
                                   << QStringLiteral("IP address");
        // The highest TCP port is 65535, so 70000 is a number but not a port.
        QTest::newRow("port too big") << QStringList{QStringLiteral("--port"), QStringLiteral("70000")}
                                      << QStringLiteral("--port");
        QTest::newRow("port not a number")
            << QStringList{QStringLiteral("--port"), QStringLiteral("http")} << QStringLiteral("--port");
        QTest::newRow("zero token lifetime") << QStringList{QStringLiteral("--access-token-ttl"), QStringLiteral("0")}
                                             << QStringLiteral("--access-token-ttl");
        // The text is matched without its dashes, so the check does not depend on how the message
        // writes the option.
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--frobnicate")} << QStringLiteral("frobnicate");
    }

    void refusesBadOptions()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        QTemporaryDir data;
        QProcess process;
        process.start(program(), arguments + QStringList{QStringLiteral("--data"), data.path()});
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        // Code 2 stands for a bad command line. A secret file that is refused gives 1 instead, as
        // usesAGivenSecretFile() checks.
        QCOMPARE(process.exitCode(), 2);
        // Standard output carries the start-up lines, so a script that reads them must find
        // nothing there after a refusal.
        QVERIFY(process.readAllStandardOutput().isEmpty());
        const QString error = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(error.contains(message), qPrintable(error));
        QVERIFY2(QDir(data.path()).isEmpty(), "a refused start touches nothing");
    }

    void startsOnAFreePortAndStopsOnSigterm()
    {
        QTemporaryDir data;
        QProcess process;
        // Port 0 lets the system pick a free port, so the test cannot collide with another server
        // on the machine.
        process.start(program(),
                      {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), data.path()});
        Started started;
        QVERIFY(readStartLines(process, &started));
        const QUrl auth(started.authUrl);
        // No --host is given, so this checks the default address.
        QCOMPARE(auth.host(), QStringLiteral("127.0.0.1"));
        QVERIFY(auth.port() > 0);
        QCOMPARE(auth.path(), QStringLiteral("/auth/v1"));
        QCOMPARE(started.apiUrl, started.authUrl.chopped(int(qstrlen("/auth/v1"))) + QStringLiteral("/api/v1"));
        // The length depends on the token's header and claims, so a change to either that makes
        // the key longer or shorter fails here.
        QCOMPARE(started.anonKey.size(), 208);
        QCOMPARE(started.anonKey.count(QLatin1Char('.')), 2);
        // Qt reports the rights of the owner and of the current user as separate flags, and here
        // they are the same person, so both pairs appear. Together they equal mode 600, and the
        // exact comparison fails on any bit for group or others.
        QVERIFY2(
            QFile::permissions(data.filePath(QStringLiteral("jwt-secret"))) ==
                (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser),
            "the signing secret is readable by its owner only");
        stop(process);
    }

    void helpStatesTheLimits()
    {
        QProcess process;
        process.start(program(), {QStringLiteral("--help")});
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitCode(), 0);
        const QString help = QString::fromUtf8(process.readAllStandardOutput());
        // The four numbers are the HTTP statuses for a body too large, header fields too large, a
        // request time-out and an unavailable service. Only their presence is checked, so the
        // wording around them may change.
        for (const char *needle : {"1024 KiB", "413", "431", "408", "503", "connections", "Transfer-Encoding"})
            QVERIFY2(help.contains(QLatin1String(needle)), needle);
    }

    // The data folder is closed to others only when the server made it; an existing
    // folder keeps the mode its owner gave it, and a secret others can read is reported.
    void folderModesAndSecretWarning_data()
    {
        // The secret is written inside the existing folder, so secretShared needs folderExists to
        // be true as well.
        QTest::addColumn<bool>("folderExists");
        QTest::addColumn<bool>("secretShared");
        QTest::newRow("new folder") << false << false;
        QTest::newRow("existing shared folder") << true << false;
        QTest::newRow("existing secret readable by others") << true << true;
    }

    void folderModesAndSecretWarning()
    {
        QFETCH(bool, folderExists);
        QFETCH(bool, secretShared);
        QTemporaryDir root;
        // This path does not exist yet, so in the first row the server has to create the folder
        // itself.
        const QString dataPath = root.filePath(QStringLiteral("data"));
        // This is mode 755, with the current user's flags added because Qt reports them too.
        const QFileDevice::Permissions shared = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ExeOwner | QFileDevice::ReadUser | QFileDevice::WriteUser |
                                                QFileDevice::ExeUser | QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                                QFileDevice::ReadOther | QFileDevice::ExeOther;
        if (folderExists) {
            QVERIFY(QDir().mkpath(dataPath));
            // The mode that mkpath() leaves depends on the umask, so it is set explicitly.
            QVERIFY(QFile::setPermissions(dataPath, shared));
        }
        if (secretShared) {
            QFile secret(dataPath + QStringLiteral("/jwt-secret"));
            QVERIFY(secret.open(QIODevice::WriteOnly));
            secret.write("a-long-enough-signing-secret-for-tests-0123456789\n");
            secret.close();
            QVERIFY(secret.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                          QFileDevice::ReadOther));
        }
        QProcess process;
        process.start(program(), {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), dataPath});
        Started started;
        QVERIFY(readStartLines(process, &started));
        stop(process);
        // The process has ended, so this holds everything it wrote to standard error.
        const QString errors = QString::fromUtf8(process.readAllStandardError());

        const QFileDevice::Permissions folderMode = QFile::permissions(dataPath);
        if (folderExists)
            QCOMPARE(folderMode, shared);
        else
            QCOMPARE(folderMode, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                     QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
        // The check works both ways: a shared secret must give a warning, and a shared folder
        // alone must not.
        QCOMPARE(errors.contains(QStringLiteral("warning")), secretShared);
        if (secretShared) {
            QVERIFY2(errors.contains(QStringLiteral("jwt-secret")) && errors.contains(QStringLiteral("chmod 600")),
                     qPrintable(errors));
            QVERIFY2(!errors.contains(QStringLiteral("a-long-enough")), "the secret is never printed");
            QVERIFY2(QFile::permissions(dataPath + QStringLiteral("/jwt-secret")) & QFileDevice::ReadOther,
                     "the owner's mode is reported, not changed");
        }
    }

    void keepsItsKeyAcrossRestarts()
    {
        QTemporaryDir data;
        QString keys[2];
        // Each process is stopped before the next one starts on the same folder. A new signing
        // secret or a claim that changes between starts would give a different key.
        for (QString &key : keys) {
            QProcess process;
            process.start(program(),
                          {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), data.path()});
            Started started;
            QVERIFY(readStartLines(process, &started));
            key = started.anonKey;
            stop(process);
        }
        QCOMPARE(keys[1], keys[0]);
    }

    void usesAGivenSecretFile()
    {
        QTemporaryDir data;
        const QString secretPath = data.filePath(QStringLiteral("given-secret"));
        QFile secret(secretPath);
        QVERIFY(secret.open(QIODevice::WriteOnly));
        // These are 9 characters and a line end, well below the 32 that the message names.
        secret.write("too-short\n");
        secret.close();

        QProcess refused;
        refused.start(program(), {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), data.path(),
                                  QStringLiteral("--jwt-secret-file"), secretPath});
        QVERIFY(refused.waitForFinished(10000));
        QCOMPARE(refused.exitCode(), 1);
        QVERIFY(QString::fromUtf8(refused.readAllStandardError()).contains(QStringLiteral("shorter than 32")));
        QVERIFY2(!QString::fromUtf8(refused.readAllStandardOutput()).contains(QStringLiteral("too-short")),
                 "the secret is never printed");

        QVERIFY(secret.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The line end is not part of the secret: the signature below is computed without it.
        secret.write("a-long-enough-signing-secret-for-tests-0123456789\n");
        secret.close();
        // A fresh folder makes the later check for a missing jwt-secret file speak about this
        // start alone.
        QTemporaryDir otherData;
        QProcess process;
        process.start(program(), {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"),
                                  otherData.path(), QStringLiteral("--jwt-secret-file"), secretPath});
        Started started;
        QVERIFY(readStartLines(process, &started));
        QVERIFY(!QFile::exists(otherData.filePath(QStringLiteral("jwt-secret"))));
        // The anon key must be signed with the given secret.
        const QByteArray key = started.anonKey.toLatin1();
        // A JWT signature covers the header and the payload with the dot between them, which is
        // everything before the last dot.
        const QByteArray signingInput = key.left(key.lastIndexOf('.'));
        const QByteArray expected = QMessageAuthenticationCode::hash(
            signingInput, "a-long-enough-signing-secret-for-tests-0123456789", QCryptographicHash::Sha256);
        // JWTs use the URL-safe base64 alphabet without padding, so the 32 bytes of the digest
        // become 43 characters.
        QCOMPARE(key.mid(key.lastIndexOf('.') + 1),
                 expected.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
        stop(process);
    }
};

QTEST_GUILESS_MAIN(TestDevServerCli)
#include "tst_devservercli.moc"
