/*
 * Sends typed texts to a suggestion controller backed by a temporary database file and checks
 * which history rows end up on show. Each test starts from the ten visits that init() stores, and
 * the expected lists rest on the ages given there. After a fetch the test lets the event loop
 * deliver the answer, then reads the model, the signal count and the number of queries started.
 * These counts show that a text arriving during a query waits for it to finish, and that a newer
 * text replaces the waiting one.
 */
#include "AwaitFuture.h"
#include "LocalDatabase.h"
#include "OmniboxController.h"
#include "SqliteConnection.h"

#include <QAbstractItemModelTester>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <sqlite3.h>

using namespace nuvrela;
using nuvrela::test::await;
using namespace Qt::StringLiterals;

namespace {
QStringList urls(const OmniboxController &controller)
{
    QStringList result;
    // The cast lets a const controller be read here; the loop copies addresses and changes
    // nothing.
    for (const HistoryItem &item : const_cast<OmniboxController &>(controller).suggestions()->items())
        result.append(item.url);
    return result;
}
} // namespace

// The address bar's suggestion fetching against a real database file.
class OmniboxControllerTest : public QObject
{
    Q_OBJECT

private:
    // A larger `secondsAgo` makes an older visit. The write is awaited, so the row is stored
    // before the next one is added.
    void addVisit(const QString &title, const QString &url, int secondsAgo)
    {
        HistoryItem item;
        item.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        item.title = title;
        item.url = url;
        item.visitTime = QDateTime::currentDateTime().addSecs(-secondsAgo);
        await(LocalDatabase::db().putHistoryItem(std::move(item)));
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        await(LocalDatabase::initialize(m_dir->path()));
        // Page 1 is 99 seconds old and Page 8 is 92, so a higher number is newer. Alpha (50) and
        // Alphabet (40) are newer still.
        for (int n = 1; n <= 8; ++n)
            addVisit(u"Page %1"_s.arg(n), u"https://site%1.example/"_s.arg(n), 100 - n);
        addVisit(u"Alpha"_s, u"https://alpha.example/"_s, 50);
        addVisit(u"Alphabet"_s, u"https://alphabet.example/"_s, 40);
    }

    void cleanup()
    {
        // The database is reset first because its files live in the directory that goes next.
        LocalDatabase::resetForTesting();
        m_dir.reset();
    }

    void choosesTheQueryByTrimmedText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        // Newest first, by the ages set in init(): 40, 50, 92, 93 and 94 seconds.
        const QStringList latest{u"https://alphabet.example/"_s, u"https://alpha.example/"_s,
                                 u"https://site8.example/"_s, u"https://site7.example/"_s,
                                 u"https://site6.example/"_s};
        QTest::newRow("empty: five latest") << QString() << latest;
        QTest::newRow("spaces: five latest") << u"  \t "_s << latest;
        // Lower-case "page" matches all eight "Page n" titles. The six oldest come back, oldest
        // first, so sites 7 and 8 are cut.
        QTest::newRow("text: six oldest matches") << u"page"_s
                                                  << QStringList{u"https://site1.example/"_s, u"https://site2.example/"_s,
                                                                 u"https://site3.example/"_s, u"https://site4.example/"_s,
                                                                 u"https://site5.example/"_s, u"https://site6.example/"_s};
        // Trimming only decides whether the text counts as blank. The search itself gets "alpha "
        // with its space, which no stored title or address contains.
        QTest::newRow("text keeps its spaces") << u"alpha "_s << QStringList{};
    }

    void choosesTheQueryByTrimmedText()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        OmniboxController controller;
        // Watches the model while the rows are replaced and fails the test if its signals and
        // contents disagree.
        QAbstractItemModelTester tester(controller.suggestions());
        QSignalSpy applied(&controller, &OmniboxController::suggestionsApplied);
        controller.fetchSuggestions(text);
        QTRY_COMPARE(applied.count(), 1);
        QCOMPARE(urls(controller), expected);
        QCOMPARE(controller.showSuggestions(), !expected.isEmpty());
    }

    void onlyTheNewestTextIsQueriedAndShown()
    {
        OmniboxController controller;
        QSignalSpy applied(&controller, &OmniboxController::suggestionsApplied);
        // Keystrokes faster than the database answers: the first is sent,
        // the middle ones are superseded before they are ever sent.
        controller.fetchSuggestions(u"a"_s);
        controller.fetchSuggestions(u"al"_s);
        controller.fetchSuggestions(u"alp"_s);
        controller.fetchSuggestions(u"alphab"_s);
        // The event loop has not run since the first call, so only "a" can have been sent.
        QCOMPARE(controller.queriesStarted(), 1);
        QTRY_COMPARE(applied.count(), 1);
        // The answer for "a" is never applied: the one signal carries the last text, and the
        // second query was sent for it.
        QCOMPARE(applied.first().first().toString(), u"alphab"_s);
        QCOMPARE(controller.queriesStarted(), 2);
        QCOMPARE(urls(controller), QStringList{u"https://alphabet.example/"_s});
        // Gives a stray answer time to arrive before the count is checked again.
        QTest::qWait(50);
        QCOMPARE(applied.count(), 1);
        QVERIFY(!controller.isQueryInFlight());

        // With nothing outstanding the next edit is sent at once.
        controller.fetchSuggestions(u"site3"_s);
        QCOMPARE(controller.queriesStarted(), 3);
        QTRY_COMPARE(urls(controller), QStringList{u"https://site3.example/"_s});
    }

    void answersForAControllerThatIsGoneAreDropped()
    {
        // On the heap, so that it can be destroyed while its query is still open.
        auto *controller = new OmniboxController;
        QSignalSpy applied(controller, &OmniboxController::suggestionsApplied);
        // "a" is sent and "alpha" waits behind it; losing the focus adds the delayed hiding. All
        // of this is pending at the delete.
        controller->fetchSuggestions(u"a"_s);
        controller->fetchSuggestions(u"alpha"_s);
        controller->focusLost();
        delete controller;
        // Everything the controller asked for has been answered by now.
        await(LocalDatabase::db().latestHistory(1));
        // Runs the event loop, so anything still queued for the dead controller would be delivered
        // now.
        QTest::qWait(300);
        QCOMPARE(applied.count(), 0);
    }

    void failedQueryLeavesTheListAsItWas()
    {
        OmniboxController controller;
        QSignalSpy applied(&controller, &OmniboxController::suggestionsApplied);
        controller.fetchSuggestions(u"alpha"_s);
        QTRY_COMPARE(applied.count(), 1);
        const QStringList shown = urls(controller);
        QCOMPARE(shown.size(), 2);

        // Another connection removes the tables the search reads.
        sqlite3 *other = nullptr;
        QCOMPARE(sqlite3_open(SqliteConnection::fileNameIn(m_dir->path()).toUtf8().constData(), &other), SQLITE_OK);
        // The application's own connection may hold a lock on the file, so the drop retries for up
        // to five seconds.
        sqlite3_busy_timeout(other, 5000);
        QCOMPARE(sqlite3_exec(other, "DROP TABLE \"HistoryItemFolded\"; DROP TABLE \"HistoryItemShortGram\"", nullptr,
                              nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(other);

        controller.fetchSuggestions(u"al"_s);
        // A failed query emits no suggestionsApplied, so the test waits on the query count and the
        // in-flight flag instead.
        QTRY_VERIFY(controller.queriesStarted() == 2 && !controller.isQueryInFlight());
        QTest::qWait(50);
        QCOMPARE(applied.count(), 1);
        QCOMPARE(urls(controller), shown);
        QVERIFY(controller.showSuggestions());

        // A failure does not block the edits that follow.
        controller.fetchSuggestions(u"a"_s);
        // "a" goes out as query 3 and "b" waits; only when the failure of "a" releases it does the
        // count reach 4.
        controller.fetchSuggestions(u"b"_s);
        QTRY_VERIFY(controller.queriesStarted() == 4 && !controller.isQueryInFlight());
        QCOMPARE(urls(controller), shown);
    }

    void withoutADatabaseNothingIsShown()
    {
        // Undoes the initialization done by init(), so the controller finds no database to ask.
        LocalDatabase::resetForTesting();
        OmniboxController controller;
        controller.fetchSuggestions(u"alpha"_s);
        QTest::qWait(50);
        QCOMPARE(controller.queriesStarted(), 0);
        QVERIFY(!controller.showSuggestions());
    }

    void listHidesAFifthOfASecondAfterTheFocusGoes()
    {
        OmniboxController controller;
        controller.focusGained(QString());
        QTRY_VERIFY(controller.showSuggestions());
        QElapsedTimer timer;
        timer.start();
        controller.focusLost();
        QVERIFY(controller.showSuggestions());
        QTRY_VERIFY(!controller.showSuggestions());
        // The 5 ms of slack allow for a timer that fires slightly early.
        QVERIFY(timer.elapsed() >= OmniboxController::hideDelayMs - 5);

        // Coming back before the delay is over keeps the list.
        controller.focusGained(QString());
        QTRY_VERIFY(controller.showSuggestions());
        controller.focusLost();
        QTest::qWait(50);
        controller.focusGained(QString());
        // Outlasts the delay begun by the last focusLost(). Had regaining the focus not cancelled
        // it, the list would be hidden by now.
        QTest::qWait(OmniboxController::hideDelayMs + 100);
        QVERIFY(controller.showSuggestions());
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

QTEST_GUILESS_MAIN(OmniboxControllerTest)
#include "tst_omniboxcontroller.moc"
