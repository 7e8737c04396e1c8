#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The browser started on a profile it cannot write: one line on stderr, a
// small window saying the same, exit status 1 once the window is closed.
class StartupFailureTest : public QObject
{
    Q_OBJECT

private:
    static QString run(const QString &program, const QStringList &arguments)
    {
        QProcess process;
        process.start(program, arguments);
        process.waitForFinished(5000);
        return QString::fromLocal8Bit(process.readAllStandardOutput());
    }

    // Whether a window titled `title` belongs to process `pid`: other
    // suites may have browser windows with the same title on the display.
    static bool hasWindowOf(qint64 pid, const QString &title)
    {
        const QString quoted = u"\""_qs + title + u"\""_qs;
        const QStringList lines = run(u"xwininfo"_qs, {u"-root"_qs, u"-tree"_qs}).split(u'\n');
        for (const QString &line : lines) {
            if (!line.contains(quoted))
                continue;
            const QString id = line.trimmed().section(u' ', 0, 0);
            const QString owner = run(u"xprop"_qs, {u"-id"_qs, id, u"_NET_WM_PID"_qs});
            if (owner.trimmed().endsWith(u" = "_qs + QString::number(pid)))
                return true;
        }
        return false;
    }

private Q_SLOTS:
    void unusableProfileIsReported()
    {
        if (QStandardPaths::findExecutable(u"xwininfo"_qs).isEmpty() ||
            QStandardPaths::findExecutable(u"xprop"_qs).isEmpty())
            QSKIP("xwininfo or xprop is not installed");
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QProcess browser;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"NUVRELA_STARTUP_DIALOG_CLOSE_MS"_qs, u"8000"_qs);
        env.insert(u"HOME"_qs, home.path());
        env.insert(u"DBUS_SESSION_BUS_ADDRESS"_qs, u"unix:path=/nonexistent/bus"_qs);
        env.remove(u"QT_QPA_PLATFORM"_qs);
        browser.setProcessEnvironment(env);
        // Nothing can be made under /proc.
        browser.start(QStringLiteral(NUVRELA_BINARY), {u"--profile"_qs, u"/proc/nuvrela-test/profile"_qs});
        QVERIFY(browser.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(hasWindowOf(browser.processId(), u"Nuvrela Browser"_qs), 30000);
        QCOMPARE(browser.state(), QProcess::Running);
        const QByteArray early = browser.readAllStandardError();
        QVERIFY2(early.contains("nuvrela: start-up failed at profile:"), early.constData());
        // Closing the window (here: by itself, after the time set above) ends the program.
        QVERIFY(browser.waitForFinished(30000));
        QCOMPARE(browser.exitStatus(), QProcess::NormalExit);
        QCOMPARE(browser.exitCode(), 1);
    }
};

QTEST_GUILESS_MAIN(StartupFailureTest)
#include "tst_startupfailure_e2e.moc"
