/*
 * Tests the download manager against a fake engine request and checks the outcome in the request's
 * own counters, the files in a temporary Downloads folder and the rows in the local database. A
 * typical test builds an EngineRequest, gives it to start() or straight to handle(), plays the
 * engine's part with receive(), complete() or interrupt(), and then reads the rows back with
 * await(). The database is shared by the whole process, so it is opened anew for each test and
 * closed after the manager is gone. File naming, the automatic-download gate and the progress text
 * are tested directly, without a request.
 */
#include "AppConfig.h"
#include "AwaitFuture.h"
#include "BrowserLoadMark.h"
#include "DownloadGate.h"
#include "DownloadManager.h"
#include "DownloadTarget.h"
#include "DownloadsPanelModel.h"
#include "LocalDatabase.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <memory>

using namespace nuvrela;
using nuvrela::test::await;
using namespace Qt::StringLiterals;

namespace {

// Stands in for the web engine's download request: the same properties,
// notifications and slots the manager drives, and what the engine does with
// the file (it writes "<name>.download" in the folder it was given and
// renames it when done).
class EngineRequest : public QObject
{
    Q_OBJECT
    Q_PROPERTY(quint32 id MEMBER m_id CONSTANT)
    Q_PROPERTY(int state MEMBER m_state NOTIFY stateChanged)
    Q_PROPERTY(QUrl url MEMBER m_url CONSTANT)
    Q_PROPERTY(QString suggestedFileName MEMBER m_suggested CONSTANT)
    Q_PROPERTY(QString downloadDirectory MEMBER m_directory NOTIFY downloadDirectoryChanged)
    Q_PROPERTY(QString downloadFileName MEMBER m_fileName NOTIFY downloadFileNameChanged)
    Q_PROPERTY(qint64 receivedBytes MEMBER m_received NOTIFY receivedBytesChanged)
    Q_PROPERTY(qint64 totalBytes MEMBER m_total NOTIFY totalBytesChanged)
    Q_PROPERTY(bool isPaused MEMBER m_paused NOTIFY isPausedChanged)

public:
    // The folder starts empty, so whoever accepts the request must set downloadDirectory first;
    // otherwise the part file would be made relative to the working directory.
    EngineRequest(quint32 id, const QUrl &url, const QString &suggested, qint64 total)
        : m_id(id)
        , m_url(url)
        , m_suggested(suggested)
        , m_fileName(suggested)
        , m_total(total)
    {}

    int state() const { return m_state; }
    // Worked out from the current folder and name at each call, so changing either property after
    // accept() would make later steps miss the part file.
    QString partPath() const { return QDir(m_directory).filePath(m_fileName) + u".download"_s; }

    // The part file is reopened for appending, so successive calls build up the content in order.
    // The count is raised before the signal, since listeners read it from the property. A failed
    // QVERIFY leaves just this helper; the calling test goes on with the failure recorded.
    void receive(const QByteArray &bytes)
    {
        QFile part(partPath());
        QVERIFY(part.open(QIODevice::Append));
        part.write(bytes);
        m_received += bytes.size();
        Q_EMIT receivedBytesChanged();
    }
    void complete()
    {
        // The rename comes before the state change because a listener told of state 2 looks for
        // the finished file at once. QFile::rename does not overwrite, so a file already under the
        // final name makes this fail.
        QVERIFY(QFile::rename(partPath(), QDir(m_directory).filePath(m_fileName)));
        setState(2);
    }
    // The connection dropped and the engine gave up.
    void interrupt() { setState(4); }

public Q_SLOTS:
    void accept()
    {
        ++accepted;
        setState(1);
        // WriteOnly truncates, so a repeated request accepted into the same folder and name starts
        // the part file over from empty.
        QFile part(partPath());
        QVERIFY(part.open(QIODevice::WriteOnly));
    }
    void cancel()
    {
        // Counted even when nothing is running: a request refused before accept() ends with
        // cancelled at 1 and its state still 0. Just a running request has a part file to remove
        // and moves on to state 3.
        ++cancelled;
        if (m_state == 1) {
            QFile::remove(partPath());
            setState(3);
        }
    }
    void pause()
    {
        // The state stays 1 while paused, so cancel() still removes the part file of a paused
        // request.
        m_paused = true;
        Q_EMIT isPausedChanged();
    }
    void resume()
    {
        m_paused = false;
        Q_EMIT isPausedChanged();
    }

Q_SIGNALS:
    // For MEMBER properties the generated setter emits the NOTIFY signal when setProperty()
    // changes the value. The methods above assign the members directly, so they have to emit the
    // signals themselves.
    void stateChanged();
    void downloadDirectoryChanged();
    void downloadFileNameChanged();
    void receivedBytesChanged();
    void totalBytesChanged();
    void isPausedChanged();

public:
    // Public so that tests can tell the outcomes apart: a refused download has 0 accepted and 1
    // cancelled, one cancelled while running has 1 of both.
    int accepted = 0;
    int cancelled = 0;

private:
    void setState(int state)
    {
        // Listeners are notified even if the value is the same, as when sameDownload interrupts
        // its first request twice.
        m_state = state;
        Q_EMIT stateChanged();
    }

    quint32 m_id;
    // 0 is not yet accepted, 1 running, 2 complete, 3 cancelled and 4 interrupted, as set by the
    // methods above.
    int m_state = 0;
    QUrl m_url;
    QString m_suggested;
    QString m_directory;
    QString m_fileName;
    qint64 m_received = 0;
    qint64 m_total = 0;
    bool m_paused = false;
};

// A page's web view as the manager sees it: the address it shows.
class PageView : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QUrl url MEMBER m_url)

public:
    explicit PageView(const QUrl &url)
        : m_url(url)
    {}

private:
    QUrl m_url;
};

// Reads the table afresh at each call and blocks until the answer is there. An unknown uuid gives
// a default-built item, so a caller's comparison then runs against default values.
DownloadItem stored(const QString &uuid)
{
    const QList<DownloadItem> all = await(LocalDatabase::db().allDownloads());
    for (const DownloadItem &item : all) {
        if (item.uuid == uuid)
            return item;
    }
    return {};
}

QStringList entries(const QString &directory)
{
    // Hidden brings in the dot-folders that downloads are written in, and System brings in
    // dangling links, which QDir otherwise leaves out. Without them a leftover would go unnoticed.
    // Sorting by name lets the result be compared with a fixed list.
    return QDir(directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// Qt Test runs init() and cleanup() around each row of a test's _data table, so rows don't see one
// another's files or database entries. The exception is m_tab, which lives as long as the test
// object.
class DownloadsTest : public QObject
{
    Q_OBJECT

    // Waits until the database has answered what the manager asked it, so
    // the answer is not delivered while the manager is being destroyed.
    void settle()
    {
        // Without an open database there is nothing to wait for, and db() must not be asked for.
        if (LocalDatabase::isInitialized())
            await(LocalDatabase::db().allDownloads());
    }

    // A download of an address the user typed into a tab.
    void start(EngineRequest *request)
    {
        // The mark has to be there before the navigation is noted, and the navigation before
        // handle(), which looks back at it to learn where the request came from. Counted as the
        // user's act, such downloads escape the limit of one automatic download, so a test can
        // start several from the same tab.
        BrowserLoadMark::mark(&m_tab);
        m_manager->noteNavigation(&m_tab, request->property("url").toUrl());
        m_manager->handle(request);
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        LocalDatabase::resetForTesting();
        // Opening the database is asynchronous; the manager uses it from its start, so it is built
        // after this wait.
        await(LocalDatabase::initialize(m_dir->filePath(u"profile"_s)));
        m_downloads = m_dir->filePath(u"Downloads"_s);
        QVERIFY(QDir().mkpath(m_downloads));
        m_opened.clear();
        // The last argument replaces the desktop's opener with a recorder that reports success, so
        // tests can read from m_opened what would have been opened and no program starts.
        m_manager = std::make_unique<DownloadManager>(m_downloads, nullptr, [this](const QUrl &url) {
            m_opened.append(url);
            return true;
        });
    }

    void cleanup()
    {
        // The order matters: pending answers are taken while the manager lives, the manager goes
        // before the database it uses, and the temporary folder goes last because the database
        // files lie in it.
        settle();
        m_manager.reset();
        LocalDatabase::resetForTesting();
        m_dir.reset();
    }

    void cleanNames_data()
    {
        QTest::addColumn<QString>("suggested");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << u"report.pdf"_s << u"report.pdf"_s;
        // When cleaning leaves nothing usable, the name falls back to "download"; the next row
        // gets there by having its dots and spaces stripped.
        QTest::newRow("empty") << QString() << u"download"_s;
        QTest::newRow("only dots and spaces") << u" . .. "_s << u"download"_s;
        // Shown with the override in effect, this name would read as "invoiceexe.txt" although it
        // ends in .exe. With the character removed, the real ending is visible.
        QTest::newRow("right-to-left override") << u"invoice\u202Etxt.exe"_s << u"invoicetxt.exe"_s;
        QTest::newRow("isolates and marks") << u"\u2066a\u2069\u200Eb\u200F\u061C.txt"_s << u"ab.txt"_s;
        QTest::newRow("line and paragraph separators") << u"one\u2028two\u2029three.txt"_s << u"onetwothree.txt"_s;
        QTest::newRow("zero width and byte order mark") << u"a\u200Bb\uFEFFc\u00AD.txt"_s << u"abc.txt"_s;
        QTest::newRow("controls, DEL and C1") << u"a\tb\nc\u007Fd\u0085e\u009Bf.txt"_s << u"abcdef.txt"_s;
        // These tags lie above U+FFFF, so each takes two QChars. They must be recognised as whole
        // code points, or half of a pair would stay behind.
        QTest::newRow("language tags") << u"flag\U000E0067\U000E0062.png"_s << u"flag.png"_s;
        // Both slash and backslash count as separators on whatever platform the test runs, and the
        // last part alone is kept, so a name cannot lead out of the folder.
        QTest::newRow("path parts") << u"../../etc/passwd"_s << u"passwd"_s;
        QTest::newRow("windows path parts") << u"..\\x\\a.txt"_s << u"a.txt"_s;
        QTest::newRow("hidden made visible") << u".bashrc"_s << u"bashrc"_s;
        // Each refused character becomes one underscore: the colon gives the first, and the six
        // characters after "b" give the other six.
        QTest::newRow("refused characters") << u"a:b*?\"<>|.txt"_s << u"a_b______.txt"_s;
        QTest::newRow("trailing dots and spaces") << u"notes.txt. . "_s << u"notes.txt"_s;
        // Windows reserves such names whatever their case and even with an extension, as in the
        // next row. An underscore in front makes them ordinary, while "console", which merely
        // begins with CON, is left alone.
        QTest::newRow("device name") << u"CON"_s << u"_CON"_s;
        QTest::newRow("device name with extension") << u"lpt1.txt"_s << u"_lpt1.txt"_s;
        QTest::newRow("not a device name") << u"console.txt"_s << u"console.txt"_s;
        // Also a surrogate pair, which shows that characters above U+FFFF are not dropped
        // wholesale.
        QTest::newRow("emoji kept") << u"\U0001F600 smile.png"_s << u"\U0001F600 smile.png"_s;
    }

    void cleanNames()
    {
        QFETCH(QString, suggested);
        QFETCH(QString, expected);
        QCOMPARE(DownloadTarget::cleanName(suggested), expected);
    }

    // Names over the file systems' 255 bytes (with room for the part file's
    // ".download") are cut before the extension, never inside a character.
    void longNames_data()
    {
        QTest::addColumn<QString>("suggested");
        QTest::addColumn<QString>("extension");
        QTest::newRow("ascii") << QString(300, u'a') + u".pdf"_s << u".pdf"_s;
        // 200 letters of two bytes make 400 bytes though just 200 QChars, so a limit counted in
        // characters would let this through. Both parts of ".tar.gz" have to survive the cut.
        QTest::newRow("two-byte letters") << QString(200, u'\u00E9') + u".tar.gz"_s << u".tar.gz"_s;
        QTest::newRow("four-byte emoji") << QString::fromUcs4(std::u32string(100, U'\U0001F600').c_str()) + u".png"_s
                                         << u".png"_s;
        // An extension this long cannot be kept whole, so no particular ending is expected and the
        // cut may fall inside it.
        QTest::newRow("overlong extension") << u"a."_s + QString(300, u'x') << QString();
    }

    void longNames()
    {
        QFETCH(QString, suggested);
        QFETCH(QString, extension);
        const QString name = DownloadTarget::cleanName(suggested);
        // The 9 is the length of ".download", so a cleaned name may take at most 246 bytes in
        // UTF-8.
        QVERIFY2(name.toUtf8().size() + 9 <= 255, qPrintable(QString::number(name.toUtf8().size())));
        // More than ten characters must remain in front of the extension, so the cut cannot eat up
        // the whole stem.
        QVERIFY(name.size() > extension.size() + 10);
        QVERIFY(name.endsWith(extension));
        QVERIFY(!name.back().isHighSurrogate());
        // A lone surrogate does not survive the trip through UTF-8, so this also catches a
        // character split just before the extension, where the check of the last character cannot
        // see it.
        QCOMPARE(QString::fromUtf8(name.toUtf8()), name);
        // It can be made, with its part file, and numbered copies too.
        QCOMPARE(DownloadTarget::create(m_downloads, suggested, {}), name);
        // The first call left its file in place, so this one has to take a number. If the name
        // already fills the limit, the four bytes of " (1)" must come out of the stem.
        const QString second = DownloadTarget::create(m_downloads, suggested, {});
        QVERIFY(second.endsWith(u" (1)"_s + extension));
        QVERIFY(second.toUtf8().size() + 9 <= 255);
    }

    // The file is made exclusively: never through a link, whatever it
    // points at, and never where something already is.
    void exclusiveCreation_data()
    {
        QTest::addColumn<QString>("linkName");
        QTest::addColumn<QString>("expected");
        QTest::newRow("dangling link with the name") << u"report.pdf"_s << u"report (1).pdf"_s;
        // "report.pdf" itself is free here, but its part file would land on the link, so the name
        // is passed over as well.
        QTest::newRow("dangling link with the part file's name") << u"report.pdf.download"_s << u"report (1).pdf"_s;
        // The first choice is free, so a link at a later number makes no difference.
        QTest::newRow("dangling link with the next name") << u"report (1).pdf"_s << u"report.pdf"_s;
    }

    void exclusiveCreation()
    {
        QFETCH(QString, linkName);
        QFETCH(QString, expected);
        const QString outside = m_dir->filePath(u"outside.pdf"_s);
        // The target is never created, so the link dangles. Should anything be opened for writing
        // through it, the target would appear, which the exists() check below would catch.
        QVERIFY(QFile::link(outside, QDir(m_downloads).filePath(linkName)));
        const QString name = DownloadTarget::create(m_downloads, u"report.pdf"_s, {});
        QCOMPARE(name, expected);
        QVERIFY(!QFileInfo::exists(outside));
        const QFileInfo made(QDir(m_downloads).filePath(name));
        QVERIFY(made.isFile() && !made.isSymLink());
        QCOMPARE(made.size(), 0);
        // Removing never follows the link either.
        DownloadTarget::remove(m_downloads, linkName.chopped(linkName.endsWith(u".download"_s) ? 9 : 0));
        // For the part file's link the nine characters of ".download" were chopped, so remove()
        // was given "report.pdf" and met the link as that download's part file. isSymLink() looks
        // at the entry itself, whereas exists() would follow the link and say false either way.
        QVERIFY(QFileInfo(QDir(m_downloads).filePath(linkName)).isSymLink());
    }

    // Without a profile of its own the browser saves into the user's
    // Downloads folder; with --profile DIR, into DIR/Downloads.
    void defaultFolder_data()
    {
        QTest::addColumn<QString>("profile"); // "" none, "default", else a folder
        QTest::addColumn<bool>("users");
        QTest::newRow("no configuration") << QString() << true;
        QTest::newRow("the default profile") << u"default"_s << true;
        QTest::newRow("a profile of its own") << u"own"_s << false;
    }

    void defaultFolder()
    {
        QFETCH(QString, profile);
        QFETCH(bool, users);
        AppConfig config(nullptr);
        const QString folder = profile == u"own"_s       ? m_dir->filePath(u"own"_s)
                               : profile == u"default"_s ? AppConfig::defaultProfileDir()
                                                         : QString();
        config.load(folder);
        // A null configuration is passed for the first row alone. The default profile passes a
        // loaded one and must still give the user's folder, so the choice depends on which profile
        // it is, not on whether there is one.
        const QString directory = DownloadManager::defaultDirectory(profile.isEmpty() ? nullptr : &config);
        QCOMPARE(directory, users ? QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)
                                  : QDir(folder).filePath(u"Downloads"_s));
    }

    // With nowhere to write, the download is refused and listed as failed,
    // never as running.
    void unwritableFolder()
    {
        // A plain file stands where the folder should be. Creating anything below it fails for any
        // user, while permission bits would not stop a privileged one.
        const QString notAFolder = m_dir->filePath(u"file"_s);
        QFile file(notAFolder);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        DownloadManager manager(notAFolder);
        EngineRequest request(1, QUrl(u"http://127.0.0.1/x"_s), u"x.txt"_s, 1);
        // As the first automatic download from its site this one passes the gate, so the refusal
        // comes from the folder alone.
        manager.handle(&request);
        QCOMPARE(request.accepted, 0);
        QCOMPARE(request.cancelled, 1);
        QCOMPARE(manager.activeCount(), 0);
        const QList<DownloadItem> all = await(LocalDatabase::db().allDownloads());
        QCOMPARE(all.size(), 1);
        QCOMPARE(all.constFirst().status, qint64(DownloadItem::Failed));
        QCOMPARE(all.constFirst().fileName, u"x.txt"_s);
        // This manager is a local that goes when the function returns, before cleanup() gets to
        // wait, so its pending answers are awaited here.
        settle();
    }

    // An empty name is how create() reports failure to its caller.
    void missingFolder() { QCOMPARE(DownloadTarget::create(m_dir->filePath(u"nowhere"_s), u"a.txt"_s, {}), QString()); }

    // One download a page starts on its own is let through; more wait for
    // the user, until the site is allowed; a user's act always counts.
    void gestureRule_data()
    {
        QTest::addColumn<QStringList>("steps"); // "page site gesture|auto" or "allow site"
        QTest::addColumn<QString>("verdicts");  // A allow, Q ask, one per download step
        QTest::newRow("one automatic download") << QStringList{u"p1 s auto"_s} << u"A"_s;
        QTest::newRow("ten automatic downloads") << QStringList(10, u"p1 s auto"_s) << u"AQQQQQQQQQ"_s;
        QTest::newRow("clicks always go")
            << QStringList{u"p1 s gesture"_s, u"p1 s gesture"_s, u"p1 s gesture"_s} << u"AAA"_s;
        // A click is always allowed, but it also uses up the page's one automatic download.
        QTest::newRow("after a click the page's one is used")
            << QStringList{u"p1 s gesture"_s, u"p1 s auto"_s} << u"AQ"_s;
        // The allowance is counted per page, not per site: p2 gets its own although p1 has already
        // downloaded from the same site.
        QTest::newRow("each page has its one")
            << QStringList{u"p1 s auto"_s, u"p2 s auto"_s, u"p1 s auto"_s} << u"AAQ"_s;
        // The "allow" step adds no letter, so these five steps give four verdicts: the second
        // download has to ask, and the two after the permission go through.
        QTest::newRow("an allowed site downloads freely")
            << QStringList{u"p1 s auto"_s, u"p1 s auto"_s, u"allow s"_s, u"p1 s auto"_s, u"p1 s auto"_s} << u"AQAA"_s;
        QTest::newRow("allowing one site leaves the others")
            << QStringList{u"allow s"_s, u"p1 t auto"_s, u"p1 t auto"_s} << u"AQ"_s;
    }

    void gestureRule()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, verdicts);
        DownloadGate gate;
        QString seen;
        for (const QString &step : std::as_const(steps)) {
            const QStringList parts = step.split(u' ');
            // An "allow" step has two words, so it must be dealt with before the third is read
            // below.
            if (parts.at(0) == u"allow"_s) {
                gate.allowSite(parts.at(1));
                continue;
            }
            const auto verdict = gate.decide(parts.at(0), parts.at(1), parts.at(2) == u"gesture"_s);
            seen += verdict == DownloadGate::Verdict::Allow ? u'A' : u'Q';
        }
        QCOMPARE(seen, verdicts);
    }

    // The engine asks again for a download it resumes after a dropped
    // connection; each case says how many rows there are in the end and in
    // what state.
    void sameDownload_data()
    {
        QTest::addColumn<quint32>("secondId");
        QTest::addColumn<QString>("secondUrl");
        QTest::addColumn<int>("rows");
        // Id and address together identify a download. 7 with /f repeats the first request and
        // shares its row; changing either one, as the next two rows do, gives a second row.
        QTest::newRow("the engine's repeated request") << quint32(7) << u"http://127.0.0.1/f"_s << 1;
        QTest::newRow("another download of the same address") << quint32(8) << u"http://127.0.0.1/f"_s << 2;
        QTest::newRow("another address") << quint32(7) << u"http://127.0.0.1/g"_s << 2;
    }

    void sameDownload()
    {
        QFETCH(quint32, secondId);
        QFETCH(QString, secondUrl);
        QFETCH(int, rows);
        EngineRequest first(7, QUrl(u"http://127.0.0.1/f"_s), u"f.bin"_s, 1000);
        start(&first);
        QCOMPARE(first.accepted, 1);
        first.receive(QByteArray(100, 'x'));
        // Taken while there is a single running download, so it is certain to belong to the first
        // request.
        const QString uuid = m_manager->running().constFirst().uuid;
        EngineRequest second(secondId, QUrl(secondUrl), u"f.bin"_s, 1000);
        // The engine's repeated request comes with no navigation of a page.
        if (secondId == 7 && secondUrl.endsWith(u"/f"_s))
            m_manager->handle(&second);
        else
            start(&second);
        QCOMPARE(second.accepted, 1);
        QCOMPARE(m_manager->running().size(), rows);
        if (rows == 1) {
            // Into the same place, and the first request no longer speaks.
            QCOMPARE(second.property("downloadDirectory"), first.property("downloadDirectory"));
            QCOMPARE(second.property("downloadFileName"), first.property("downloadFileName"));
            // The row now belongs to the second request, so the first one's failure must not end
            // it.
            first.interrupt();
            QCOMPARE(m_manager->running().size(), 1);
        }
        // The connection drops for good: the row ends failed, with no file
        // or part file left, and the folder as it was.
        second.interrupt();
        // With one row this repeats an interrupt that no longer counts; with two rows it ends the
        // first request's own row.
        first.interrupt();
        QCOMPARE(m_manager->activeCount(), 0);
        const QList<DownloadItem> all = await(LocalDatabase::db().allDownloads());
        QCOMPARE(all.size(), rows);
        for (const DownloadItem &item : all) {
            QCOMPARE(item.status, qint64(DownloadItem::Failed));
            QVERIFY(item.endTime.has_value());
        }
        QCOMPARE(stored(uuid).fileName, u"f.bin"_s);
        QCOMPARE(entries(m_downloads), QStringList());
    }

    // A request the engine drops without a last word ends failed too.
    void requestGoneIsFailed()
    {
        // Made on the heap so that it can be destroyed in the middle of the download, with its
        // state still at 1.
        auto *request = new EngineRequest(3, QUrl(u"http://127.0.0.1/a"_s), u"a.bin"_s, 10);
        start(request);
        const QString uuid = m_manager->running().constFirst().uuid;
        delete request;
        // Runs the event loop until the count drops, so the manager may react after the destructor
        // has returned.
        QTRY_COMPARE(m_manager->activeCount(), 0);
        QCOMPARE(stored(uuid).status, qint64(DownloadItem::Failed));
    }

    // Written in a folder of its own, moved to its name when complete; a
    // dangling link with that name is replaced, never followed.
    void completedFileTakesItsPlace()
    {
        const QString outside = m_dir->filePath(u"outside.bin"_s);
        QVERIFY(QFile::link(outside, QDir(m_downloads).filePath(u"data.bin"_s)));
        EngineRequest request(1, QUrl(u"http://127.0.0.1/data"_s), u"data.bin"_s, 6);
        start(&request);
        const QString folder = request.property("downloadDirectory").toString();
        QVERIFY(folder.startsWith(m_downloads + u"/.nuvrela-partial-"_s));
        // The link occupies "data.bin", so the download takes the next number, and the listing at
        // the end shows the link still in place.
        QCOMPARE(request.property("downloadFileName").toString(), u"data (1).bin"_s);
        request.receive("abc");
        request.receive("def");
        // The spy is set up before complete() because the signal is expected during that call; the
        // next line checks it without waiting.
        QSignalSpy completed(m_manager.get(), &DownloadManager::downloadCompleted);
        request.complete();
        QCOMPARE(completed.size(), 1);
        const DownloadItem item = completed.at(0).at(0).value<DownloadItem>();
        QCOMPARE(item.status, qint64(DownloadItem::Completed));
        QCOMPARE(item.savePath, QDir(m_downloads).filePath(u"data (1).bin"_s));
        QFile file(item.savePath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("abcdef"));
        QVERIFY(!QFileInfo::exists(outside));
        // A space sorts before a dot, hence the numbered name first. The hidden working folder
        // would be listed too if it had stayed behind.
        QCOMPARE(entries(m_downloads), (QStringList{u"data (1).bin"_s, u"data.bin"_s}));
        QCOMPARE(stored(item.uuid).receivedBytes, qint64(6));
    }

    // Quitting while downloads run: the question counts them; quitting
    // anyway cancels each, removes its partial file and records it.
    void quitWithRunningDownloads_data()
    {
        QTest::addColumn<int>("running");
        QTest::addColumn<QString>("question");
        // The wording follows the count: 1 takes "download is", while 0 and 3 take "downloads
        // are".
        QTest::newRow("none") << 0 << u"0 downloads are in progress. Quit anyway?"_s;
        QTest::newRow("one") << 1 << u"1 download is in progress. Quit anyway?"_s;
        QTest::newRow("three") << 3 << u"3 downloads are in progress. Quit anyway?"_s;
    }

    void quitWithRunningDownloads()
    {
        QFETCH(int, running);
        QFETCH(QString, question);
        // QObjects can be neither copied nor moved, so the vector holds pointers, which also keeps
        // their addresses steady while it grows.
        std::vector<std::unique_ptr<EngineRequest>> requests;
        for (int i = 0; i < running; ++i) {
            // Ids and addresses differ from one another, so that no request is taken for a repeat
            // of an earlier one.
            requests.push_back(std::make_unique<EngineRequest>(quint32(10 + i), QUrl(u"http://127.0.0.1/r%1"_s.arg(i)),
                                                               u"r%1.bin"_s.arg(i), 100));
            start(requests.back().get());
            requests.back()->receive(QByteArray(40, 'r'));
        }
        // And one already completed, which quitting leaves alone.
        EngineRequest done(99, QUrl(u"http://127.0.0.1/done"_s), u"done.bin"_s, 1);
        start(&done);
        done.receive("d");
        done.complete();
        QCOMPARE(m_manager->activeCount(), running);
        QCOMPARE(m_manager->quitQuestion(), question);
        // Collected before cancelAll(), after which running() no longer lists them.
        const QStringList uuids = [&] {
            QStringList list;
            for (const DownloadItem &item : m_manager->running())
                list.append(item.uuid);
            return list;
        }();
        m_manager->cancelAll();
        QCOMPARE(m_manager->activeCount(), 0);
        for (const auto &request : requests)
            QCOMPARE(request->cancelled, 1);
        QCOMPARE(entries(m_downloads), QStringList{u"done.bin"_s});
        for (const QString &uuid : uuids)
            QCOMPARE(stored(uuid).status, qint64(DownloadItem::Cancelled));
    }

    // The empty file made for a download that a killed run left behind goes
    // at the next start; an empty file that was downloaded whole stays.
    void placeholdersOfAnEndedRun()
    {
        settle();
        // The old manager goes before the rows are written, so the new one built below is the
        // first to meet them, as after a restart.
        m_manager.reset();
        // Makes both halves of a download's trace: an empty file on disk and a row pointing at it.
        // The two files are equally empty, so the row's status is what decides which one goes.
        auto row = [&](const QString &name, qint64 status) {
            DownloadItem item;
            item.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
            item.fileName = name;
            item.url = u"http://127.0.0.1/"_s + name;
            item.savePath = QDir(m_downloads).filePath(name);
            item.status = status;
            item.startTime = QDateTime::currentDateTime();
            QFile file(item.savePath);
            QVERIFY(file.open(QIODevice::WriteOnly));
            await(LocalDatabase::db().putDownloadItem(item));
        };
        row(u"cut-off.pdf"_s, DownloadItem::Downloading);
        row(u"empty.txt"_s, DownloadItem::Completed);
        LocalDatabase::resetForTesting();
        // Opened again on the same profile folder, so the rows just written are read back from
        // disk.
        await(LocalDatabase::initialize(m_dir->filePath(u"profile"_s)));
        m_manager = std::make_unique<DownloadManager>(m_downloads);
        QTRY_COMPARE(entries(m_downloads), QStringList{u"empty.txt"_s});
    }

    void pauseResumeCancel()
    {
        EngineRequest request(5, QUrl(u"http://127.0.0.1/p"_s), u"p.bin"_s, 100);
        start(&request);
        const QString uuid = m_manager->running().constFirst().uuid;
        QSignalSpy changes(m_manager.get(), &DownloadManager::downloadChanged);
        // Each status is read straight after the call: the request's signals reach the manager
        // directly, and it has to report the change before returning.
        m_manager->pause(uuid);
        QCOMPARE(changes.last().at(0).value<DownloadItem>().status, qint64(DownloadItem::Paused));
        m_manager->resume(uuid);
        QCOMPARE(changes.last().at(0).value<DownloadItem>().status, qint64(DownloadItem::Downloading));
        m_manager->cancel(uuid);
        QCOMPARE(changes.last().at(0).value<DownloadItem>().status, qint64(DownloadItem::Cancelled));
        QCOMPARE(entries(m_downloads), QStringList());
    }

    // Retry fetches the address again into the same row; a fetch that comes
    // to nothing ends the row failed again.
    void retry()
    {
        EngineRequest request(5, QUrl(u"http://127.0.0.1/again"_s), u"again.bin"_s, 100);
        start(&request);
        request.interrupt();
        // A snapshot of the failed row, used for both retries below. The manager has to find the
        // row by its uuid, whatever has happened to it since.
        const DownloadItem failed = await(LocalDatabase::db().allDownloads()).constFirst();
        QCOMPARE(failed.status, qint64(DownloadItem::Failed));
        QSignalSpy fetches(m_manager.get(), &DownloadManager::fetchRequested);
        m_manager->retry(failed);
        QCOMPARE(fetches.size(), 1);
        QCOMPARE(fetches.at(0).at(0).toUrl(), QUrl(u"http://127.0.0.1/again"_s));
        // The row counts as active from the moment of the retry, before any request has arrived.
        QCOMPARE(m_manager->activeCount(), 1);
        m_manager->fetchFailed(QUrl(u"http://127.0.0.1/again"_s));
        QCOMPARE(m_manager->activeCount(), 0);
        m_manager->retry(failed);
        // The engine gives the retried download a new id, so the address is what links this
        // request to the waiting row.
        EngineRequest again(6, QUrl(u"http://127.0.0.1/again"_s), u"again.bin"_s, 3);
        start(&again);
        QCOMPARE(m_manager->running().constFirst().uuid, failed.uuid);
        again.receive("abc");
        again.complete();
        const QList<DownloadItem> all = await(LocalDatabase::db().allDownloads());
        QCOMPARE(all.size(), 1);
        QCOMPARE(all.constFirst().status, qint64(DownloadItem::Completed));
    }

    // A page's downloads past its one are refused and wait for the user;
    // allowing the site fetches them again.
    void unaskedDownloadsWait()
    {
        // This view is never marked as loaded by the user, so its navigations count as the page's
        // own doing.
        PageView page(QUrl(u"http://127.0.0.1:8000/storm.html"_s));
        QSignalSpy blocked(m_manager.get(), &DownloadManager::blockedChanged);
        QSignalSpy fetches(m_manager.get(), &DownloadManager::fetchRequested);
        std::vector<std::unique_ptr<EngineRequest>> requests;
        for (int i = 0; i < 10; ++i) {
            requests.push_back(std::make_unique<EngineRequest>(
                quint32(20 + i), QUrl(u"http://127.0.0.1:8000/f%1"_s.arg(i)), u"f%1.bin"_s.arg(i), 1));
            // Frames of the page, none of them asked for by the user.
            m_manager->noteNavigation(&page, requests.back()->property("url").toUrl());
            m_manager->handle(requests.back().get());
        }
        QCOMPARE(requests.at(0)->accepted, 1);
        for (int i = 1; i < 10; ++i) {
            QCOMPARE(requests.at(i)->accepted, 0);
            QCOMPARE(requests.at(i)->cancelled, 1);
        }
        // Nine downloads are refused, but they come from one site, so the user is told once and
        // not nine times.
        QCOMPARE(blocked.size(), 1);
        // A site is scheme, host and port without the path, so permission covers every address
        // below it.
        QCOMPARE(m_manager->blockedSite(), u"http://127.0.0.1:8000"_s);
        m_manager->allowBlockedSite();
        QCOMPARE(m_manager->blockedSite(), QString());
        // The ten requests minus the one let through; the refused addresses were remembered and
        // are asked for again in one go.
        QCOMPARE(fetches.size(), 9);
        // Once allowed, the site's downloads go.
        EngineRequest later(40, QUrl(u"http://127.0.0.1:8000/later"_s), u"later.bin"_s, 1);
        m_manager->noteNavigation(&page, later.property("url").toUrl());
        m_manager->handle(&later);
        QCOMPARE(later.accepted, 1);
    }

    // A download no page's navigation led to (a script's download link) is
    // held to the same rule, by the site it comes from.
    void downloadsWithoutANavigation()
    {
        QSignalSpy blocked(m_manager.get(), &DownloadManager::blockedChanged);
        // No navigation is noted for these three, so each is judged by the site in its own
        // address. The second shares host and port with the first and is refused, while the third
        // is a different site with its own allowance.
        EngineRequest first(50, QUrl(u"http://127.0.0.2:9000/a"_s), u"a.bin"_s, 1);
        EngineRequest second(51, QUrl(u"http://127.0.0.2:9000/b"_s), u"b.bin"_s, 1);
        EngineRequest elsewhere(52, QUrl(u"http://127.0.0.3:9000/c"_s), u"c.bin"_s, 1);
        m_manager->handle(&first);
        m_manager->handle(&second);
        m_manager->handle(&elsewhere);
        QCOMPARE(first.accepted, 1);
        QCOMPARE(second.accepted, 0);
        QCOMPARE(elsewhere.accepted, 1);
        QCOMPARE(blocked.size(), 1);
        QCOMPARE(m_manager->blockedSite(), u"http://127.0.0.2:9000"_s);
        m_manager->dismissBlockedSite();
        QCOMPARE(m_manager->blockedSite(), QString());
    }

    void openAndShow_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("opensFile");
        QTest::newRow("document") << u"notes.txt"_s << true;
        QTest::newRow("program") << u"setup.exe"_s << false;
        QTest::newRow("script") << u"install.sh"_s << false;
    }

    // Open hands a completed file to the desktop, but never runs a program
    // or a script: its folder is shown instead.
    void openAndShow()
    {
        QFETCH(QString, name);
        QFETCH(bool, opensFile);
        EngineRequest request(1, QUrl(u"http://127.0.0.1/x"_s), name, 1);
        start(&request);
        request.receive("x");
        request.complete();
        const DownloadItem item = await(LocalDatabase::db().allDownloads()).constFirst();
        // Showing the folder in place of a program also counts as success, so open() returns true
        // in all three rows.
        QVERIFY(m_manager->open(item));
        const QUrl file = QUrl::fromLocalFile(QDir(m_downloads).filePath(name));
        const QUrl folder = QUrl::fromLocalFile(QFileInfo(m_downloads).absoluteFilePath());
        // The list must hold exactly one address, so opening a program and showing its folder as
        // well would fail here.
        QCOMPARE(m_opened, QList<QUrl>{opensFile ? file : folder});
        QVERIFY(m_manager->showInFolder(item));
        QCOMPARE(m_opened.last(), folder);
    }

    void progressLines_data()
    {
        QTest::addColumn<qint64>("received");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("status");
        QTest::addColumn<double>("rate");
        QTest::addColumn<QString>("line");
        const qint64 mb = 1024 * 1024;
        // 3 MB are left at 1 MB per second, which gives 3 s; in the next row 600 s are written as
        // 10 min.
        QTest::newRow("running") << mb << 4 * mb << qint64(1) << double(mb) << u"1.0 MB of 4.0 MB \u2022 3 s left"_s;
        QTest::newRow("minutes left") << qint64(0) << 600 * mb << qint64(1) << double(mb)
                                      << u"0.0 MB of 600.0 MB \u2022 10 min left"_s;
        // A rate of 0 stands for a speed not known yet. The time left is dropped, since there is
        // nothing to divide by.
        QTest::newRow("speed not known yet") << mb << 4 * mb << qint64(1) << 0.0 << u"1.0 MB of 4.0 MB"_s;
        // Status 2 is paused: the last rate is still passed in, but no time left may be shown.
        QTest::newRow("paused") << mb << 4 * mb << qint64(2) << double(mb) << u"1.0 MB of 4.0 MB"_s;
        // A total of 0 means the engine does not know the size, so the received amount stands
        // alone: 3 MB halved is 1.5 MB.
        QTest::newRow("size not known") << 3 * mb / 2 << qint64(0) << qint64(1) << double(mb) << u"1.5 MB"_s;
    }

    void progressLines()
    {
        QFETCH(qint64, received);
        QFETCH(qint64, total);
        QFETCH(qint64, status);
        QFETCH(double, rate);
        QFETCH(QString, line);
        DownloadItem item;
        item.receivedBytes = received;
        item.totalBytes = total;
        item.status = status;
        QCOMPARE(DownloadsPanelModel::progressLine(item, rate), line);
    }

    // Progress changes its own row's progress parts only, and once per
    // progressIntervalMs however many steps the engine reports meanwhile.
    void progressTouchesOneRow()
    {
        // A finished download gives the model a second row, which must stay untouched by the
        // running one's progress.
        EngineRequest other(1, QUrl(u"http://127.0.0.1/o"_s), u"o.bin"_s, 1);
        start(&other);
        other.receive("o");
        other.complete();
        DownloadsPanelModel model(m_manager.get(), nullptr);
        // Watches the model's signals during the whole test and reports inconsistent row counts or
        // indexes.
        QAbstractItemModelTester tester(&model);
        QTRY_COMPARE(model.count(), 1);
        EngineRequest request(2, QUrl(u"http://127.0.0.1/p"_s), u"p.bin"_s, 1000);
        start(&request);
        QCOMPARE(model.count(), 2);
        // Created after the new row has been inserted, so it records changes to existing rows
        // alone.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // A hundred steps between two writes come out as one change.
        for (int i = 0; i < 100; ++i)
            request.receive(QByteArray(5, 'p'));
        // The loop never returned to the event loop, so a timed update cannot have fired yet. The
        // next line lets it run.
        QCOMPARE(changed.size(), 0);
        QTRY_COMPARE(changed.size(), 1);
        for (const QList<QVariant> &signal : std::as_const(changed)) {
            // First and last changed row are both 0, where the newest download stands, so the
            // finished one below it was left out.
            QCOMPARE(signal.at(0).toModelIndex().row(), 0);
            QCOMPARE(signal.at(1).toModelIndex().row(), 0);
            const QList<int> roles = signal.at(2).value<QList<int>>();
            // By Qt's convention an empty role list means that everything may have changed, which
            // would make views redraw the whole row.
            QVERIFY(!roles.isEmpty());
            QVERIFY(!roles.contains(DownloadsPanelModel::FileNameRole));
        }
        // 100 steps of 5 bytes are 500 of 1000, a progress of 0.5, so the limit of 0.4 leaves room
        // for rounding.
        QTRY_VERIFY(model.data(model.index(0, 0), DownloadsPanelModel::ProgressRole).toDouble() > 0.4);
        // A row that is not running reports -1 in place of a fraction.
        QCOMPARE(model.data(model.index(1, 0), DownloadsPanelModel::ProgressRole).toDouble(), -1.0);
    }

    void removeFromList()
    {
        EngineRequest request(1, QUrl(u"http://127.0.0.1/r"_s), u"r.bin"_s, 1);
        start(&request);
        request.receive("r");
        request.complete();
        DownloadsPanelModel model(m_manager.get(), nullptr);
        QTRY_COMPARE(model.count(), 1);
        const QString uuid = model.data(model.index(0, 0), DownloadsPanelModel::UuidRole).toString();
        model.remove(uuid);
        // The row leaves the model at once, while the database deletes it later; the next check
        // therefore asks again until the table is empty.
        QCOMPARE(model.count(), 0);
        QTRY_COMPARE(await(LocalDatabase::db().allDownloads()).size(), 0);
        // The file stays.
        QCOMPARE(entries(m_downloads), QStringList{u"r.bin"_s});
    }

private:
    // Declared ahead of the manager, so that it would outlive the manager even if cleanup() had
    // not emptied both.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_downloads;
    std::unique_ptr<DownloadManager> m_manager;
    // Filled by the recorder that init() hands to the manager, in the order of the calls.
    QList<QUrl> m_opened;
    // The one tab that start() uses, marked afresh at each call.
    PageView m_tab{QUrl(u"http://127.0.0.1/"_s)};
};

// Provides a core application, and with it the event loop that await() and the QTRY checks depend
// on, without needing a display. The include after it is required because the Q_OBJECT classes are
// defined in a source file and not in a header.
QTEST_GUILESS_MAIN(DownloadsTest)

#include "tst_downloads.moc"
