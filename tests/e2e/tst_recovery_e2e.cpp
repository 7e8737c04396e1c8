#include "AccountSpace.h"
#include "ShellFixture.h"

#include "MessageBar.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace nuvrela;
using namespace nuvrela::test;

namespace {
const QByteArray garbage = QByteArrayLiteral("this is not a database, just some damaged bytes\n").repeated(200);
}

// A damaged database file does not keep the browser from starting: the file
// is kept aside, a fresh store is used, and the user is told once.
class RecoveryE2ETest : public QObject
{
    Q_OBJECT

public:
    RecoveryE2ETest(StartupOptions options)
        : m_app(options)
        , m_profile(options.profileDir)
    {}

private Q_SLOTS:
    void startsWithAFreshStoreAndKeepsTheDamagedFile()
    {
        QVERIFY(m_app.start());
        MessageBar *bar = m_app.services().messages();
        QTRY_VERIFY(bar->isVisible());
        QVERIFY2(bar->text().contains(u"default.sqlite.corrupt-"_qs), qPrintable(bar->text()));
        QQuickItem *view = m_app.item(u"messageBar"_qs);
        QVERIFY(view);
        QTRY_VERIFY(view->isVisible() && view->opacity() == 1.0);
        m_app.screenshot(u"recovery-message"_qs);

        // The profile's older database went to the first account, whose
        // folder now keeps the damaged copy beside a fresh store.
        const QString account = m_app.services().accounts()->accountDir();
        QVERIFY(account.startsWith(m_profile + u"/accounts/"_qs));
        QVERIFY(!QFile::exists(QDir(m_profile).filePath(u"default.sqlite"_qs)));
        const QStringList kept = QDir(account).entryList({u"default.sqlite.corrupt-*"_qs}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        QVERIFY(bar->text().contains(kept.first()));
        QFile keptFile(QDir(account).filePath(kept.first()));
        QVERIFY(keptFile.open(QIODevice::ReadOnly));
        QCOMPARE(keptFile.readAll(), garbage);

        // The fresh store works.
        QVERIFY(QFile::exists(QDir(account).filePath(u"default.sqlite"_qs)));
        QCOMPARE(m_app.tabs().count(), 1);
    }

private:
    ShellFixture m_app;
    QString m_profile;
};

int main(int argc, char *argv[])
{
    return runShellSuite<RecoveryE2ETest>(argc, argv, [](StartupOptions &options) {
        QDir().mkpath(options.profileDir);
        QFile file(QDir(options.profileDir).filePath(u"default.sqlite"_qs));
        if (!file.open(QIODevice::WriteOnly) || file.write(garbage) != garbage.size())
            qFatal("cannot prepare the damaged file");
    });
}

#include "tst_recovery_e2e.moc"
