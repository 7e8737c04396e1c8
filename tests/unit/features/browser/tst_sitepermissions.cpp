/*
 * Checks the permission logic as plain calls and signals, with no window or web page. The wording
 * tests call static functions, while the others build a fresh SitePermissions, so no answer or use
 * carries over from one test to the next. A URL is first reduced to its site text, host plus port,
 * and answers are then stored and looked up by that site and a kind. Uses are filed by tab id but
 * carry the site too, which is how resetting one site can clear both its answers and its tabs.
 */
#include "SitePermissions.h"

#include <QSignalSpy>
#include <QTest>

using namespace nuvrela;
using Kind = SitePermissions::Kind;
using Answer = SitePermissions::Answer;

// What sites may use: the words of the question, the answers kept per site
// for the session, and which tabs are using a device.
class SitePermissionsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void prompts_data()
    {
        QTest::addColumn<QUrl>("origin");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("text");
        // An address with an explicit port is shared by the rows, so each sentence also shows that
        // the port belongs to the site's name.
        const QUrl local(u"http://127.0.0.1:8700/"_qs);
        QTest::newRow("camera") << local << Kind::Camera << u"127.0.0.1:8700 wants to use your camera"_qs;
        QTest::newRow("microphone") << local << Kind::Microphone << u"127.0.0.1:8700 wants to use your microphone"_qs;
        // The combined kind has a sentence of its own that names both devices, so the user sees
        // one question instead of two.
        QTest::newRow("both") << local << Kind::CameraAndMicrophone
                              << u"127.0.0.1:8700 wants to use your camera and microphone"_qs;
        QTest::newRow("screen") << local << Kind::ScreenShare << u"127.0.0.1:8700 wants to share your screen"_qs;
        QTest::newRow("location") << local << Kind::Location << u"127.0.0.1:8700 wants to know your location"_qs;
        QTest::newRow("notifications") << local << Kind::Notifications
                                       << u"127.0.0.1:8700 wants to show notifications"_qs;
        QTest::newRow("clipboard") << local << Kind::ClipboardRead
                                   << u"127.0.0.1:8700 wants to see text and images copied to the clipboard"_qs;
        QTest::newRow("pointer") << local << Kind::PointerLock
                                 << u"127.0.0.1:8700 wants to lock and hide your mouse pointer"_qs;
        QTest::newRow("storage") << local << Kind::PersistentStorage
                                 << u"127.0.0.1:8700 wants to store data on this device permanently"_qs;
        // The scheme's own port is not named; an IPv6 host keeps its brackets.
        QTest::newRow("https default port")
            << QUrl(u"https://meet.example.com/"_qs) << Kind::Camera << u"meet.example.com wants to use your camera"_qs;
        // 8080 is not http's own port 80, so it stays in the name and tells this site apart from
        // example.com.
        QTest::newRow("http other port") << QUrl(u"http://example.com:8080"_qs) << Kind::Camera
                                         << u"example.com:8080 wants to use your camera"_qs;
        QTest::newRow("ipv6") << QUrl(u"http://[::1]:9000/"_qs) << Kind::Location
                              << u"[::1]:9000 wants to know your location"_qs;
    }

    void prompts()
    {
        QFETCH(QUrl, origin);
        QFETCH(Kind, kind);
        QFETCH(QString, text);
        QCOMPARE(SitePermissions::promptText(origin, kind), text);
    }

    // A long host is cut rather than filling the prompt.
    void longHostIsCut()
    {
        // Five labels of 40 letters with four dots make 204 characters, and ".example" brings the
        // host to 212. Each label stays under the DNS limit of 63, so the length comes from the
        // number of labels.
        const QString label(40, u'a');
        const QString host = QStringList(5, label).join(u'.') + u".example"_qs;
        const QString site = SitePermissions::siteOf(QUrl(u"https://"_qs + host));
        // The ellipsis counts towards the 80, which leaves 79 characters for the host itself.
        QCOMPARE(site.size(), 80);
        QVERIFY(site.endsWith(u'\u2026'));
    }

    // Answers are kept per site (host and port) and per kind.
    void answersPerSiteAndKind()
    {
        SitePermissions permissions(nullptr);
        const QUrl site(u"http://127.0.0.1:8700/"_qs);
        const QUrl sameSiteOtherPath(u"http://127.0.0.1:8700/other/page.html"_qs);
        const QUrl otherPort(u"http://127.0.0.1:8701/"_qs);
        // With nothing remembered the answer is Ask, which keeps "not answered yet" distinct from
        // Block.
        QCOMPARE(permissions.answerFor(site, Kind::Camera), Answer::Ask);
        permissions.remember(site, Kind::Camera, true);
        permissions.remember(site, Kind::Location, false);
        QCOMPARE(permissions.answerFor(sameSiteOtherPath, Kind::Camera), Answer::Allow);
        QCOMPARE(permissions.answerFor(site, Kind::Location), Answer::Block);
        // Camera and location have been answered for this site by now, yet the microphone is still
        // asked about: an answer never spreads to a kind it was not given for.
        QCOMPARE(permissions.answerFor(site, Kind::Microphone), Answer::Ask);
        QCOMPARE(permissions.answerFor(otherPort, Kind::Camera), Answer::Ask);
        // A page without a host is asked every time.
        permissions.remember(QUrl(u"data:text/html,x"_qs), Kind::Camera, true);
        QCOMPARE(permissions.answerFor(QUrl(u"data:text/html,x"_qs), Kind::Camera), Answer::Ask);
    }

    void cameraAndMicrophoneTogether_data()
    {
        QTest::addColumn<int>("camera"); // -1 not answered, 0 blocked, 1 allowed
        QTest::addColumn<int>("microphone");
        QTest::addColumn<Answer>("both");
        // The combined answer is derived from the two single ones. A block on either side decides
        // it, Allow needs both, and what remains is Ask. So 1 and -1 give Ask, while 0 and -1 give
        // Block although the microphone was never answered.
        QTest::newRow("none answered") << -1 << -1 << Answer::Ask;
        QTest::newRow("camera only allowed") << 1 << -1 << Answer::Ask;
        QTest::newRow("both allowed") << 1 << 1 << Answer::Allow;
        QTest::newRow("microphone blocked") << 1 << 0 << Answer::Block;
        QTest::newRow("camera blocked") << 0 << -1 << Answer::Block;
    }

    void cameraAndMicrophoneTogether()
    {
        QFETCH(int, camera);
        QFETCH(int, microphone);
        QFETCH(Answer, both);
        SitePermissions permissions(nullptr);
        const QUrl site(u"http://127.0.0.1:8700/"_qs);
        // For -1 remember() is not called at all. Passing false instead would store a block and
        // turn the "none answered" row from Ask into Block.
        if (camera >= 0)
            permissions.remember(site, Kind::Camera, camera == 1);
        if (microphone >= 0)
            permissions.remember(site, Kind::Microphone, microphone == 1);
        QCOMPARE(permissions.answerFor(site, Kind::CameraAndMicrophone), both);
    }

    // One answer to both at once answers each of them.
    void answerToBothAnswersEach()
    {
        SitePermissions permissions(nullptr);
        const QUrl site(u"http://127.0.0.1:8700/"_qs);
        // Block is used here because Ask is what an unanswered kind returns, so the two checks
        // below can tell a stored answer from a missing one.
        permissions.remember(site, Kind::CameraAndMicrophone, false);
        QCOMPARE(permissions.answerFor(site, Kind::Camera), Answer::Block);
        QCOMPARE(permissions.answerFor(site, Kind::Microphone), Answer::Block);
    }

    // Devices in use show per tab until the tab's page goes; a reset forgets
    // the site's answers and its use, and leaves other sites alone.
    void usageAndReset()
    {
        SitePermissions permissions(nullptr);
        // Both spies are attached before the first call, since a QSignalSpy records only what is
        // emitted after it was created.
        QSignalSpy changed(&permissions, &SitePermissions::usageChanged);
        QSignalSpy reset(&permissions, &SitePermissions::siteReset);
        const QUrl site(u"http://127.0.0.1:8700/"_qs);
        const QUrl other(u"https://other.example/"_qs);
        permissions.remember(site, Kind::CameraAndMicrophone, true);
        permissions.remember(other, Kind::Camera, true);
        // Two calls for the same tab add up: the second one adds the screen to the camera and
        // microphone and does not replace them.
        permissions.startUsing(u"tab-1"_qs, site, Kind::CameraAndMicrophone);
        permissions.startUsing(u"tab-1"_qs, site, Kind::ScreenShare);
        permissions.startUsing(u"tab-2"_qs, other, Kind::Camera);
        // Location is no device that stays in use.
        permissions.startUsing(u"tab-3"_qs, site, Kind::Location);
        QVariantMap usage = permissions.usage();
        // QVariantMap keeps its keys sorted, so the order of this list is fixed. The missing tab-3
        // shows that the Location call left no entry.
        QCOMPARE(usage.keys(), (QStringList{u"tab-1"_qs, u"tab-2"_qs}));
        const QVariantMap first = usage.value(u"tab-1"_qs).toMap();
        QCOMPARE(first.value(u"site"_qs).toString(), u"127.0.0.1:8700"_qs);
        // The combined kind is split into its two devices here, so three names come out of two
        // startUsing() calls.
        QCOMPARE(first.value(u"kinds"_qs).toStringList(), (QStringList{u"camera"_qs, u"microphone"_qs, u"screen"_qs}));
        QCOMPARE(first.value(u"text"_qs).toString(), u"127.0.0.1:8700 is using your camera, microphone and screen"_qs);
        QCOMPARE(usage.value(u"tab-2"_qs).toMap().value(u"text"_qs).toString(),
                 u"other.example is using your camera"_qs);

        // The site is named by its display text, the same form usage() gives under "site", and not
        // by a URL.
        permissions.resetSite(u"127.0.0.1:8700"_qs);
        // One reset emits one signal, even though it drops two answers and a tab's use together.
        QCOMPARE(reset.count(), 1);
        QCOMPARE(reset.at(0).at(0).toString(), u"127.0.0.1:8700"_qs);
        QCOMPARE(permissions.answerFor(site, Kind::Camera), Answer::Ask);
        QCOMPARE(permissions.answerFor(site, Kind::Microphone), Answer::Ask);
        QCOMPARE(permissions.answerFor(other, Kind::Camera), Answer::Allow);
        QCOMPARE(permissions.usage().keys(), QStringList{u"tab-2"_qs});

        // Clears what the earlier calls recorded, so the counts below belong to stopUsing() alone.
        changed.clear();
        permissions.stopUsing(u"tab-2"_qs);
        QCOMPARE(changed.count(), 1);
        QVERIFY(permissions.usage().isEmpty());
        // Stopping a tab that uses nothing is allowed and emits no signal, so the count stays at
        // 1.
        permissions.stopUsing(u"tab-2"_qs);
        QCOMPARE(changed.count(), 1);
    }
};

QTEST_GUILESS_MAIN(SitePermissionsTest)

#include "tst_sitepermissions.moc"
