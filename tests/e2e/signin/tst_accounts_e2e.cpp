/*
 * Runs one browser through sign-out, sign-up and sign-in, and compares what each account finds in
 * its tabs, history, bookmarks and cookies. The whole scenario is a single test, since each stage
 * builds on the one before: the first account leaves its traces, the second looks for them, and
 * the first returns. The helpers read the database anew on each call, so the same call answers for
 * whichever account is signed in.
 */
#include "../ShellFixture.h"

#include "AccountSpace.h"
#include "AuthNotifier.h"
#include "AwaitFuture.h"
#include "LocalDatabase.h"
#include "SignInGate.h"
#include "SupabaseAuthClient.h"

#include <QTest>

using namespace nuvrela;
using namespace nuvrela::test;

namespace {
QByteArray page(const QByteArray &title)
{
    return "<!doctype html><html><head><title>" + title + "</title></head><body style='background:#235'><h1>" + title +
           "</h1></body></html>";
}

// Its title shows the cookies the page sees; with "#set" it also stores one
// for an hour.
const QByteArray kCookiePage = "<!doctype html><html><head><script>"
                               "document.title = 'cookies[' + document.cookie + ']';"
                               "if (location.hash === '#set') document.cookie = 'who=first; max-age=3600; path=/';"
                               "</script></head><body style='background:#352'>cookies</body></html>";
} // namespace

// Two accounts one after the other on one profile: each browses apart.
class AccountsE2ETest : public QObject
{
    Q_OBJECT

public:
    explicit AccountsE2ETest(StartupOptions options)
        : m_app(std::move(options))
    {}

private:
    bool signIn(const QString &email)
    {
        QFuture<AuthResponse> call = m_app.services().authClient()->signInWithPassword(email, ShellFixture::password);
        // The wait keeps the event loop running so the reply can arrive. result() is read only
        // once the call has finished, as it would block otherwise.
        if (!QTest::qWaitFor([&] { return call.isFinished(); }, 30000) || !call.result().ok())
            return false;
        return m_app.waitForShell();
    }

    QStringList history()
    {
        QStringList urls;
        for (const HistoryItem &item : await(LocalDatabase::db().allHistory()))
            urls.append(item.url);
        return urls;
    }

    QStringList bookmarks()
    {
        QStringList urls;
        for (const Bookmark &item : await(LocalDatabase::db().allBookmarks()))
            urls.append(item.url);
        return urls;
    }

    // Also checks what sign-out must leave behind: no browser screen and a single blank tab, from
    // which the next account starts.
    void signOut()
    {
        m_app.services().auth()->logout();
        QVERIFY(m_app.waitForLoginScreen());
        QVERIFY(!m_app.item(u"browserShellScreen"_qs));
        QCOMPARE(m_app.tabs().count(), 1);
        QCOMPARE(m_app.tabs().activeTab().url(), TabItem::blankUrl);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_pages.listen());
        m_pages.setPage(u"/one.html"_qs, page("Page One"));
        m_pages.setPage(u"/cookie.html"_qs, kCookiePage);
        QVERIFY(m_app.start());
    }

    void eachAccountBrowsesApart()
    {
        // Noted now, because signing in again at the end needs this address after another account
        // has been created.
        const QString first = m_app.email();
        const QString firstDir = m_app.services().accounts()->accountDir();
        QVERIFY(!firstDir.isEmpty());

        // The first account visits a page, keeps a bookmark and a cookie.
        QVERIFY(m_app.openAndWait(m_pages.url(u"/one.html"_qs), u"Page One"_qs));
        m_app.shell()->toggleBookmark();
        QTRY_COMPARE(bookmarks(), QStringList{m_pages.url(u"/one.html"_qs).toString()});
        m_app.tabs().addTab();
        const QUrl setCookie(m_pages.url(u"/cookie.html"_qs).toString() + u"#set"_qs);
        QVERIFY(m_app.openAndWait(setCookie, u"cookies[]"_qs));
        // Both visits must be stored before sign-out, as the comparison at the end expects exactly
        // these two addresses.
        QTRY_VERIFY_WITH_TIMEOUT(history().size() == 2, 10000);
        // A copy, taken before signOut() cuts the live list down to one blank tab.
        const QList<TabItem> tabsOfFirst = m_app.tabs().tabs();
        m_app.screenshot(u"accounts-first-account"_qs);

        signOut();

        // The second account sees none of it.
        QVERIFY(m_app.signUp(ShellFixture::uniqueEmail()));
        const QString secondDir = m_app.services().accounts()->accountDir();
        QVERIFY(secondDir != firstDir);
        QCOMPARE(m_app.tabs().count(), 1);
        QCOMPARE(history(), QStringList());
        QCOMPARE(bookmarks(), QStringList());
        // Opened without "#set", so its address differs from the first account's visit and would
        // stand out if it turned up in that history.
        QVERIFY(m_app.openAndWait(m_pages.url(u"/cookie.html"_qs), u"cookies[]"_qs));
        m_app.screenshot(u"accounts-second-account"_qs);

        signOut();

        // The first account gets its own back: tabs, history, bookmarks and
        // the cookie.
        QVERIFY(signIn(first));
        QCOMPARE(m_app.services().accounts()->accountDir(), firstDir);
        QCOMPARE(m_app.tabs().count(), tabsOfFirst.size());
        for (qsizetype i = 0; i < tabsOfFirst.size(); ++i)
            QCOMPARE(m_app.tabs().tabs().at(i).url(), tabsOfFirst.at(i).url());
        // Its own visits (the tabs' pages load again and add theirs), none
        // of the second account's.
        QStringList visited = history();
        // Reloaded tabs can record an address twice and in any order: one, cookie#set, one becomes
        // two entries here, and sorting both lists makes them comparable.
        visited.removeDuplicates();
        visited.sort();
        QStringList own{m_pages.url(u"/one.html"_qs).toString(), setCookie.toString()};
        own.sort();
        // Has to come before the cookie page is opened below, since that visit, without "#set",
        // would add a third address.
        QCOMPARE(visited, own);
        QCOMPARE(bookmarks(), QStringList{m_pages.url(u"/one.html"_qs).toString()});
        m_app.tabs().addTab();
        QVERIFY(m_app.openAndWait(m_pages.url(u"/cookie.html"_qs), u"cookies[who=first]"_qs));
        m_app.screenshot(u"accounts-first-account-back"_qs);
    }

private:
    ShellFixture m_app;
    PageServer m_pages;
};

int main(int argc, char *argv[])
{
    return runShellSuite<AccountsE2ETest>(argc, argv);
}

#include "tst_accounts_e2e.moc"
