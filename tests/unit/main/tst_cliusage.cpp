/*
 * Runs the real browser program with --help as a child process and checks its exit and its usage
 * text.
 */
#include <QProcess>
#include <QTest>

// The browser's command line as a person reads it from --help.
class CliUsageTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void helpNamesTheProgram()
    {
        QProcess process;
        process.start(QStringLiteral(NUVRELA_BROWSER_PROGRAM), {QStringLiteral("--help")});
        // False when the program could not start or is still running after 30 seconds.
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        const QString help = QString::fromLocal8Bit(process.readAllStandardOutput());
        // section(..., 0, 0) picks the first line, which must match in full.
        QCOMPARE(help.section(QLatin1Char('\n'), 0, 0), QStringLiteral("Usage: nuvrela [options] [url...]"));
        QVERIFY2(!help.contains(QLatin1String("<executable_name>")), qPrintable(help));
        QVERIFY(help.contains(QLatin1String("--profile <dir>")));
    }
};

QTEST_GUILESS_MAIN(CliUsageTest)
#include "tst_cliusage.moc"
