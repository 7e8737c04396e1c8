/*
 * Checks the two steps between typed text and a page load. AddressDecision::targetFor turns text
 * into an address, a search on the given host, or nothing; AddressDecision::loadableUrl then says
 * whether a tab can load such an address. The first two groups of rows test the steps apart, and
 * the last test chains them, passing the output of the first to the second. Both are static calls,
 * so the rows share no state and their order does not matter.
 */
#include "AddressDecision.h"

#include <QTest>

using namespace nuvrela;

// How typed text becomes an address or a search, and which addresses a tab
// can load.
class NavigationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs this with targetFor() by name and runs that function once per row.
    void targetFor_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // empty: nothing happens

        // The host must match the "search.test" that targetFor() passes in, or the search rows
        // fail.
        const QString search = QStringLiteral("https://search.test/search?q=");
        QTest::newRow("dot, no scheme") << u"a.b/c"_qs << u"https://a.b/c"_qs;
        // Text with a known scheme passes through unchanged, even if it cannot load; loadableUrl
        // refuses this same address further down.
        QTest::newRow("http kept, spaces included") << u"http://a b.c/x y"_qs << u"http://a b.c/x y"_qs;
        QTest::newRow("https kept") << u"https://example.org/"_qs << u"https://example.org/"_qs;
        QTest::newRow("surrounding white space trimmed") << u"  \texample.org \n"_qs << u"https://example.org"_qs;
        QTest::newRow("single word") << u"weather"_qs << search + u"weather"_qs;
        // A space outweighs the dot: "a.b/c" is a host, "a.b c" is a search.
        QTest::newRow("dot and space") << u"a.b c"_qs << search + u"a.b%20c"_qs;
        // A port does not make a host. With no dot and a name other than localhost, the text is
        // searched for.
        QTest::newRow("port without dot") << u"printer:631"_qs << search + u"printer%3A631"_qs;
        // The plus must become %2B, because a bare plus in a query is commonly read as a space.
        QTest::newRow("arithmetic") << u"1+1 = 2"_qs << search + u"1%2B1%20%3D%202"_qs;
        QTest::newRow("upper-case scheme is not a scheme") << u"HTTPS://A.B"_qs << u"https://HTTPS://A.B"_qs;
        QTest::newRow("spaces only") << u"    "_qs << QString();
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("about:blank") << u"about:blank"_qs << u"about:blank"_qs;
        QTest::newRow("about:blank is exact") << u"about:blank2"_qs << search + u"about%3Ablank2"_qs;
        // QUrl::toPercentEncoding would by default escape the quote, brackets, asterisk and
        // exclamation mark, so this row pins a wider set of kept characters.
        QTest::newRow("unreserved marks kept") << u"it's (a) *b*!~_-"_qs << search + u"it's%20(a)%20*b*!~_-"_qs;
        // Two UTF-8 bytes per letter here: ü becomes %C3%BC and ß becomes %C3%9F.
        QTest::newRow("non-ASCII words as UTF-8") << u"Grüße Straße"_qs << search + u"Gr%C3%BC%C3%9Fe%20Stra%C3%9Fe"_qs;
        QTest::newRow("CJK") << u"東京"_qs << search + u"%E6%9D%B1%E4%BA%AC"_qs;

        // Local addresses: plain http for the loopback and IP literals,
        // file: as typed; anything short of that keeps the rules above.
        QTest::newRow("localhost") << u"localhost"_qs << u"http://localhost"_qs;
        QTest::newRow("localhost, port and path") << u"localhost:8000/x"_qs << u"http://localhost:8000/x"_qs;
        QTest::newRow("localhost in capitals") << u"LocalHost:3000"_qs << u"http://LocalHost:3000"_qs;
        QTest::newRow("IPv4 and port") << u"127.0.0.1:8000"_qs << u"http://127.0.0.1:8000"_qs;
        QTest::newRow("IPv4, port, path and query")
            << u"192.168.1.20:8080/admin?x=1#top"_qs << u"http://192.168.1.20:8080/admin?x=1#top"_qs;
        QTest::newRow("IPv4 alone") << u" 10.0.0.1 "_qs << u"http://10.0.0.1"_qs;
        QTest::newRow("IPv6 and port") << u"[::1]:8002"_qs << u"http://[::1]:8002"_qs;
        // Only local-network literals are plain http; a public address
        // gets https like any other host.
        QTest::newRow("IPv4 loopback beyond .1") << u"127.3.2.1"_qs << u"http://127.3.2.1"_qs;
        // The /12 block spans second numbers 16 to 31, so 31 is the last one inside and 32 in the
        // next row is the first one outside.
        QTest::newRow("IPv4 172.16/12") << u"172.31.255.1:81"_qs << u"http://172.31.255.1:81"_qs;
        QTest::newRow("IPv4 just outside 172.16/12") << u"172.32.0.1"_qs << u"https://172.32.0.1"_qs;
        QTest::newRow("IPv4 link-local") << u"169.254.10.2/x"_qs << u"http://169.254.10.2/x"_qs;
        QTest::newRow("IPv4 public") << u"8.8.8.8"_qs << u"https://8.8.8.8"_qs;
        QTest::newRow("IPv4 public, port and path") << u"93.184.216.34:8080/a"_qs << u"https://93.184.216.34:8080/a"_qs;
        QTest::newRow("IPv4 just outside 192.168/16") << u"192.169.0.1"_qs << u"https://192.169.0.1"_qs;
        QTest::newRow("IPv4 with a leading zero") << u"010.0.0.1"_qs << u"https://010.0.0.1"_qs;
        QTest::newRow("IPv6 unique local") << u"[fd12:3456::1]:8000"_qs << u"http://[fd12:3456::1]:8000"_qs;
        QTest::newRow("IPv6 public") << u"[2001:4860:4860::8888]"_qs << u"https://[2001:4860:4860::8888]"_qs;
        QTest::newRow("IPv6 public, port") << u"[2606:4700::1111]:443/x"_qs << u"https://[2606:4700::1111]:443/x"_qs;
        QTest::newRow("IPv4-mapped public") << u"[::ffff:8.8.8.8]"_qs << u"https://[::ffff:8.8.8.8]"_qs;
        QTest::newRow("IPv6 alone, path") << u"[fe80::1]/p"_qs << u"http://[fe80::1]/p"_qs;
        QTest::newRow("file address") << u"file:///tmp/x"_qs << u"file:///tmp/x"_qs;
        QTest::newRow("file address with spaces") << u"file:///tmp/a b.html"_qs << u"file:///tmp/a b.html"_qs;
        QTest::newRow("localhost with a space is a search") << u"localhost test"_qs << search + u"localhost%20test"_qs;
        // Ports end at 65535. With the port rejected the text is no longer a local address, and
        // having no dot it becomes a search.
        QTest::newRow("port out of range") << u"localhost:65536"_qs << search + u"localhost%3A65536"_qs;
        QTest::newRow("empty port") << u"localhost:"_qs << search + u"localhost%3A"_qs;
        // 256 exceeds the 255 limit of an IPv4 number, so this is no literal, but its dots still
        // make it a host.
        QTest::newRow("not an IPv4 address") << u"256.1.1.1:80"_qs << u"https://256.1.1.1:80"_qs;
        QTest::newRow("five numbers") << u"1.2.3.4.5"_qs << u"https://1.2.3.4.5"_qs;
        QTest::newRow("a host under localhost") << u"localhost.example.org"_qs << u"https://localhost.example.org"_qs;
        // Invalid brackets and no dot leave nothing to treat as a host, so the brackets and colon
        // are encoded into a search.
        QTest::newRow("not an IPv6 address") << u"[zz]:80"_qs << search + u"%5Bzz%5D%3A80"_qs;
        QTest::newRow("explicit http to localhost kept") << u"http://localhost:8000"_qs << u"http://localhost:8000"_qs;
    }

    void targetFor()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const std::optional<QString> target = AddressDecision::targetFor(text, u"search.test"_qs);
        QCOMPARE(target.value_or(QString()), expected);
        // value_or() above hides the difference between no target and an empty one; this check
        // insists that refused text yields no value at all.
        QCOMPARE(target.has_value(), !expected.isEmpty());
    }

    void longPasteIsEncodedWhole()
    {
        const QString paste = QString(u"word "_qs).repeated(400); // 2,000 characters
        const std::optional<QString> target = AddressDecision::targetFor(paste, u"search.test"_qs);
        // A failed QVERIFY returns from the test, so the lines below dereference the target only
        // when it is set.
        QVERIFY(target);
        QVERIFY(target->startsWith(u"https://search.test/search?q=word%20word"_qs));
        // The text is 400 times five characters and ends in a space. After trimming, 400 words
        // remain with 399 encoded spaces between them.
        QCOMPARE(target->count(u"word"_qs), 400);
        QVERIFY(!target->endsWith(u"%20"_qs)); // trimmed first
    }

    void loadableUrl_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("loadable");

        QTest::newRow("web address") << u"https://example.org/a?b#c"_qs << true;
        QTest::newRow("plain http to a local server") << u"http://127.0.0.1:8000/"_qs << true;
        QTest::newRow("bracketed IPv6") << u"http://[::1]:8002/"_qs << true;
        QTest::newRow("blank page") << u"about:blank"_qs << true;
        QTest::newRow("file address") << u"file:///tmp/x.html"_qs << true;
        QTest::newRow("search address") << u"https://search.test/search?q=a%20b"_qs << true;
        QTest::newRow("spaces inside, as typed after a scheme") << u"http://a b.c/x y"_qs << false;
        QTest::newRow("unclosed IPv6 bracket") << u"http://[bad"_qs << false;
        QTest::newRow("http without a host") << u"http://"_qs << false;
        // The third slash starts the path, which leaves the host empty.
        QTest::newRow("https without a host") << u"https:///path"_qs << false;
        QTest::newRow("relative") << u"a/b"_qs << false;
    }

    // What the address bar refuses with a message instead of leaving a tab
    // on a page the engine never loads.
    void loadableUrl()
    {
        QFETCH(QString, target);
        QFETCH(bool, loadable);
        const std::optional<QUrl> url = AddressDecision::loadableUrl(target);
        QCOMPARE(url.has_value(), loadable);
        if (loadable)
            QVERIFY(url->isValid());
    }

    // Every address the rules above produce from typed text is one a tab
    // can load, or the text is refused with a message: never a blank page.
    void targetsOfTypedTextLoad_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("word") << u"weather"_qs;
        QTest::newRow("host") << u"example.org/x"_qs;
        QTest::newRow("local server") << u"localhost:8000"_qs;
        QTest::newRow("IPv6 literal") << u"[fd12:3456::1]:8000"_qs;
        QTest::newRow("public IPv4") << u"8.8.8.8"_qs;
        QTest::newRow("non-ASCII search") << u"Grüße Straße"_qs;
    }

    void targetsOfTypedTextLoad()
    {
        QFETCH(QString, text);
        // The rows must hold text that gives a target; blank text would fail at the next check.
        const std::optional<QString> target = AddressDecision::targetFor(text, u"search.test"_qs);
        QVERIFY(target);
        // The target is printed on failure because the row name shows only what kind of text was
        // typed.
        QVERIFY2(AddressDecision::loadableUrl(*target), qPrintable(*target));
    }
};

QTEST_GUILESS_MAIN(NavigationTest)
#include "tst_navigation.moc"
