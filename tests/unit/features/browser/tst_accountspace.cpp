#include "AccountFolder.h"
#include "AccountSpace.h"
#include "AwaitFuture.h"
#include "LocalDatabase.h"
#include "TabListNotifier.h"
#include "WebProfileHolder.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

using namespace nuvrela;
using namespace nuvrela::test;

namespace {

const QString kA = u"5f0c2b1e-7a3d-4c1e-9b2a-0d6e8f4a1c11"_qs;
const QString kB = u"9a8b7c6d-1234-4abc-8def-222233334444"_qs;

AuthState signedIn(const QString &id)
{
    return AuthState(
        AuthStatus::authenticated,
        AuthUser::fromJson(QJsonObject{{u"id"_qs, id}, {u"email"_qs, QString(id.left(4) + u"@example.com"_qs)}}));
}

HistoryItem visit(const QString &url)
{
    HistoryItem item;
    item.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    item.title = url;
    item.url = url;
    item.domain = QUrl(url).host();
    item.visitTime = QDateTime::currentDateTime();
    item.visitCount = 1;
    return item;
}

QStringList visitedUrls()
{
    QStringList urls;
    for (const HistoryItem &item : await(LocalDatabase::db().allHistory()))
        urls.append(item.url);
    return urls;
}

} // namespace

// Signing in and out of accounts one after another on one profile: each
// account's database, web storage and open tabs are its own.
class AccountSpaceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        LocalDatabase::resetForTesting();
        WebProfileHolder::useStorage({}, {});
    }

    void accountsBrowseApart()
    {
        QTemporaryDir profile;
        TabListNotifier tabs(nullptr);
        AccountSpace space(profile.path(), &tabs);
        QSignalSpy closed(&space, &AccountSpace::closed);

        // Someone signs in: the shell may show once the database is open in
        // the account's folder, and pages keep their storage there.
        space.apply(signedIn(kA));
        QVERIFY(!space.isReady());
        QTRY_VERIFY(space.isReady());
        const QString folderA = QDir(AccountFolder::accountsDir(profile.path())).filePath(kA);
        QCOMPARE(space.accountDir(), folderA);
        QVERIFY(QFile::exists(QDir(folderA).filePath(u"default.sqlite"_qs)));
        QCOMPARE(WebProfileHolder::storagePath(), AccountFolder::webEngineStoragePath(folderA));
        await(LocalDatabase::db().putHistoryItem(visit(u"https://a.example/"_qs)));
        tabs.updateTab(tabs.activeTabId(), {.url = u"https://a.example/"_qs, .title = u"A"_qs});
        tabs.addTab();
        tabs.updateTab(tabs.activeTabId(), {.url = u"https://a.example/two"_qs, .title = u"A2"_qs});
        const QList<TabItem> tabsOfA = tabs.tabs();
        const QString activeOfA = tabs.activeTabId();

        // Signing out closes the pages at once (the shell waits on ready),
        // before anything else happens, and leaves one blank tab.
        QSignalSpy readyChanged(&space, &AccountSpace::readyChanged);
        space.apply(AuthState(AuthStatus::unauthenticated));
        QCOMPARE(readyChanged.count(), 1);
        QVERIFY(!space.isReady());
        QCOMPARE(tabs.count(), 1);
        QCOMPARE(tabs.activeTab().url(), TabItem::blankUrl);
        QTRY_COMPARE(closed.count(), 1);
        QCOMPARE(closed.first().first().toString(), kA);
        QTRY_VERIFY(!LocalDatabase::isInitialized());
        QVERIFY(WebProfileHolder::storagePath().isEmpty());

        // The next account sees none of it.
        space.apply(signedIn(kB));
        QTRY_VERIFY(space.isReady());
        QCOMPARE(space.accountDir(), QDir(AccountFolder::accountsDir(profile.path())).filePath(kB));
        QCOMPARE(visitedUrls(), QStringList());
        QCOMPARE(tabs.count(), 1);
        QCOMPARE(tabs.activeTab().url(), TabItem::blankUrl);
        await(LocalDatabase::db().putHistoryItem(visit(u"https://b.example/"_qs)));

        // A failed sign-in in between changes nothing; then the first
        // account comes back to its own history and tabs.
        space.apply(AuthState(AuthStatus::unauthenticated));
        space.apply(AuthState(AuthStatus::authenticating));
        space.apply(AuthState(AuthStatus::error, std::nullopt, u"Invalid login credentials"_qs));
        space.apply(signedIn(kA));
        QTRY_VERIFY(space.isReady());
        QCOMPARE(space.accountDir(), folderA);
        QCOMPARE(visitedUrls(), QStringList{u"https://a.example/"_qs});
        QCOMPARE(tabs.count(), tabsOfA.size());
        for (qsizetype i = 0; i < tabsOfA.size(); ++i)
            QCOMPARE(tabs.tabs().at(i).url(), tabsOfA.at(i).url());
        QCOMPARE(tabs.activeTabId(), activeOfA);
    }

    // Signing out and another account signing in before the first one's
    // database has closed: the second waits for it and opens its own.
    void switchingQuickly()
    {
        QTemporaryDir profile;
        TabListNotifier tabs(nullptr);
        AccountSpace space(profile.path(), &tabs);
        space.apply(signedIn(kA));
        space.apply(AuthState(AuthStatus::unauthenticated));
        space.apply(signedIn(kB));
        QTRY_VERIFY(space.isReady());
        QCOMPARE(space.openUserId(), kB);
        QCOMPARE(space.accountDir(), QDir(AccountFolder::accountsDir(profile.path())).filePath(kB));
        QCOMPARE(visitedUrls(), QStringList());
    }

    // A user id that cannot name a folder opens nothing.
    void unusableUserId()
    {
        QTemporaryDir profile;
        AccountSpace space(profile.path(), nullptr);
        QSignalSpy failed(&space, &AccountSpace::failed);
        space.apply(signedIn(u"../../elsewhere"_qs));
        QCOMPARE(failed.count(), 1);
        QVERIFY(!space.isReady());
        QVERIFY(!LocalDatabase::isInitialized());
    }
};

QTEST_GUILESS_MAIN(AccountSpaceTest)
#include "tst_accountspace.moc"
