/*
 * Tests the log filter in two ways. The first calls its predicate directly with single messages;
 * the second starts this same executable again as a child, which installs the filter, logs a fixed
 * set of messages and exits, while the parent searches its error output. An environment variable
 * read in main() decides which role a process plays.
 */
#include "QuietLogging.h"

#include <QLoggingCategory>
#include <QProcess>
#include <QtTest>

using namespace nuvrela;

// What the browser prints by default and what a logging rule brings back.
class QuietLoggingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void engineTypeWarnings_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("dropped");
        const QString typeWarning = u"QWebEngineLoadingInfo is neither a QObject, nor default- and "
                                    "copy-constructible. You should not use it as a QML type."_qs;
        QTest::newRow("the engine's type warning") << int(QtWarningMsg) << u"default"_qs << typeWarning << true;
        // Here ", nor uncreatable" sits inside the sentence, so the predicate cannot compare
        // against one fixed text.
        QTest::newRow("the same, newer wording")
            << int(QtWarningMsg) << u"default"_qs
            << u"QWebEngineCertificateError is neither a QObject, nor default- and copy-constructible, nor "
               "uncreatable. You should not use it as a QML type."_qs
            << true;
        // The same sentence about a type outside the web engine must be kept, since it may point
        // at a mistake in the application's own QML.
        QTest::newRow("another type's warning")
            << int(QtWarningMsg) << u"default"_qs
            << u"TabItem is neither a QObject, nor default- and copy-constructible. You should not use it as a QML "
               "type."_qs
            << false;
        QTest::newRow("a real warning") << int(QtWarningMsg) << u"default"_qs
                                        << u"nuvrela: later starts cannot reach this browser"_qs << false;
        // Text alone is not enough: the message must also be a warning and come from the default
        // category, as this row and the next show.
        QTest::newRow("as a critical message") << int(QtCriticalMsg) << u"default"_qs << typeWarning << false;
        QTest::newRow("in another category") << int(QtWarningMsg) << u"qt.qml"_qs << typeWarning << false;
    }

    void engineTypeWarnings()
    {
        QFETCH(int, type);
        QFETCH(QString, category);
        QFETCH(QString, message);
        QFETCH(bool, dropped);
        // Kept in a variable because constData() points into its buffer.
        const QByteArray name = category.toLatin1();
        QCOMPARE(QuietLogging::isEngineTypeWarning(QtMsgType(type), name.constData(), message), dropped);
    }

    void rules_data()
    {
        QTest::addColumn<QByteArray>("environmentRules");
        QTest::addColumn<QString>("printed");
        // An empty value means the variable is not set at all. The second column lists the
        // expected messages in the order rules() looks for them.
        QTest::newRow("by default: errors only") << QByteArray() << u"warning,critical"_qs;
        // Each rule revives one muted message: the first the graphics report, the second the type
        // warnings, under a category of their own.
        QTest::newRow("asked for") << QByteArray("qt.webenginecontext.info=true;nuvrela.enginetypes.warning=true")
                                   << u"report,types,warning,critical"_qs;
    }

    // In a process of its own, as the browser starts: the rules are read
    // once, at the first message.
    void rules()
    {
        QFETCH(QByteArray, environmentRules);
        QFETCH(QString, printed);
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Rules inherited from the developer's shell would otherwise change what the child prints.
        environment.remove(u"QT_LOGGING_RULES"_qs);
        if (!environmentRules.isEmpty())
            environment.insert(u"QT_LOGGING_RULES"_qs, QString::fromLatin1(environmentRules));
        environment.insert(u"NUVRELA_QUIET_LOGGING_CHILD"_qs, u"1"_qs);
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {u"-silent"_qs});
        // Also fails if the child could not be started.
        QVERIFY(child.waitForFinished(20000));
        const QString output = QString::fromLocal8Bit(child.readAllStandardError());
        QStringList seen;
        // Searches by fragment, and the order of these checks fixes the order of the joined list,
        // whatever order the child printed in.
        if (output.contains(u"GL Type: desktop"_qs))
            seen.append(u"report"_qs);
        if (output.contains(u"You should not use it as a QML type"_qs))
            seen.append(u"types"_qs);
        if (output.contains(u"a real warning"_qs))
            seen.append(u"warning"_qs);
        if (output.contains(u"a real error"_qs))
            seen.append(u"critical"_qs);
        QCOMPARE(seen.join(u','), printed);
    }
};

// The child prints what a browser start prints, through the browser's filter.
static int runChild()
{
    // Has to come before the first message, so that all of those below pass through the filter.
    QuietLogging::install();
    qSetMessagePattern(u"%{message}"_qs);
    // Rules match categories by name, so this local one stands in for the engine's. Info messages
    // are enabled by default in a category built this way, so their absence is the filter's doing.
    QLoggingCategory engine("qt.webenginecontext");
    qCInfo(engine, "\n\nGL Type: desktop\nSurface Type: OpenGL");
    qWarning("QWebEngineLoadingInfo is neither a QObject, nor default- and copy-constructible. You should not use "
             "it as a QML type.");
    qWarning("a real warning");
    qCritical("a real error");
    return 0;
}

// Written out instead of using a QTEST macro because the child must branch off before any test
// runs.
int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet("NUVRELA_QUIET_LOGGING_CHILD"))
        return runChild();
    QCoreApplication app(argc, argv);
    QuietLoggingTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_quietlogging.moc"
