/*
 * Checks the address bar's key handling as a plain function: a state and a key go in, and the next
 * state comes out with what the caller has to do. No widget, database or event loop is involved,
 * so each table row is a complete case. The highlight runs from 0 to 2 over three fixed rows, and
 * -1 means that none is highlighted. The typed text is kept beside the shown text, which is how
 * moving off the rows or pressing Escape can bring it back.
 */
#include "OmniboxKeys.h"

#include <QTest>

using namespace nuvrela;
using Key = OmniboxKeys::Key;
using State = OmniboxKeys::State;

// The tables hold these types as QVariant values, for which they have to be metatypes.
Q_DECLARE_METATYPE(OmniboxKeys::State)
Q_DECLARE_METATYPE(OmniboxKeys::Key)

namespace {
const QStringList rows{u"http://a.test/"_qs, u"http://b.test/"_qs, u"http://c.test/"_qs};
const QString page = u"https://page.test/"_qs;

// text, typed, highlight, list shown
State state(const QString &text, const QString &typed, int highlight, bool list)
{
    return State{text, typed, highlight, list};
}
} // namespace

namespace QTest {
// QCOMPARE calls this to print both states when they differ. The test library frees the result
// with delete[], so it has to come from qstrdup().
template <> char *toString(const OmniboxKeys::State &s)
{
    // One arg() call with all four values fills the places in a single pass, so a "%1" inside a
    // text is not replaced again.
    return qstrdup(qPrintable(u"{text \"%1\", typed \"%2\", highlight %3, list %4}"_qs.arg(
        s.text, s.typed, QString::number(s.highlight), s.listShown ? u"shown"_qs : u"hidden"_qs)));
}
} // namespace QTest

// The address bar's keys: from a state, one key, to the next state and what
// it asks for.
class OmniboxKeysTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void press_data()
    {
        QTest::addColumn<State>("before");
        QTest::addColumn<Key>("key");
        QTest::addColumn<State>("after");
        QTest::addColumn<QString>("navigateTo");
        QTest::addColumn<bool>("reopen");
        QTest::addColumn<bool>("handled");

        // The starting point of many rows: "te" typed, list open, nothing highlighted.
        const State typing = state(u"te"_qs, u"te"_qs, -1, true);
        QTest::newRow("down highlights the first row and shows it")
            << typing << Key::Down << state(rows[0], u"te"_qs, 0, true) << QString() << false << true;
        QTest::newRow("down moves on") << state(rows[0], u"te"_qs, 0, true) << Key::Down
                                       << state(rows[1], u"te"_qs, 1, true) << QString() << false << true;
        // Leaving the rows at either end leads to highlight -1 with the typed text, not straight
        // to the opposite row.
        QTest::newRow("down past the last row gives the typed text back")
            << state(rows[2], u"te"_qs, 2, true) << Key::Down << typing << QString() << false << true;
        QTest::newRow("up from the text highlights the last row")
            << typing << Key::Up << state(rows[2], u"te"_qs, 2, true) << QString() << false << true;
        QTest::newRow("up moves back") << state(rows[2], u"te"_qs, 2, true) << Key::Up
                                       << state(rows[1], u"te"_qs, 1, true) << QString() << false << true;
        QTest::newRow("up past the first row gives the typed text back")
            << state(rows[0], u"te"_qs, 0, true) << Key::Up << typing << QString() << false << true;
        // The state stays as it was and only the reopen request is set, so this key press does not
        // also move the highlight.
        QTest::newRow("down with the list closed opens it again")
            << state(u"te"_qs, u"te"_qs, -1, false) << Key::Down << state(u"te"_qs, u"te"_qs, -1, false) << QString()
            << true << true;
        QTest::newRow("up with the list closed opens it again")
            << state(u"te"_qs, u"te"_qs, -1, false) << Key::Up << state(u"te"_qs, u"te"_qs, -1, false) << QString()
            << true << true;
        // The row's address stays in the field while the highlight goes back to -1 and the list
        // closes.
        QTest::newRow("enter opens the highlighted row")
            << state(rows[1], u"te"_qs, 1, true) << Key::Enter << state(rows[1], u"te"_qs, -1, false) << rows[1]
            << false << true;
        QTest::newRow("enter without a highlight opens the text")
            << typing << Key::Enter << state(u"te"_qs, u"te"_qs, -1, false) << u"te"_qs << false << true;
        QTest::newRow("enter with the list closed opens the text")
            << state(u"x.test"_qs, u"x.test"_qs, -1, false) << Key::Enter
            << state(u"x.test"_qs, u"x.test"_qs, -1, false) << u"x.test"_qs << false << true;
        // The text changes from the row's address back to "te", since the highlight had replaced
        // it.
        QTest::newRow("first escape closes the list and drops the highlight")
            << state(rows[1], u"te"_qs, 1, true) << Key::Escape << state(u"te"_qs, u"te"_qs, -1, false) << QString()
            << false << true;
        // The typed text becomes the page's address too, so a third Escape finds nothing left to
        // undo.
        QTest::newRow("second escape gives the page's address back")
            << state(u"te"_qs, u"te"_qs, -1, false) << Key::Escape << state(page, page, -1, false) << QString() << false
            << true;
        // The only row that is not handled: the key stays free for another use, such as stopping a
        // load.
        QTest::newRow("escape with nothing to undo is left to others")
            << state(page, page, -1, false) << Key::Escape << state(page, page, -1, false) << QString() << false
            << false;
    }

    void press()
    {
        QFETCH(State, before);
        QFETCH(Key, key);
        QFETCH(State, after);
        QFETCH(QString, navigateTo);
        QFETCH(bool, reopen);
        QFETCH(bool, handled);
        const OmniboxKeys::Outcome out = OmniboxKeys::press(before, key, rows, page);
        QCOMPARE(out.state, after);
        QCOMPARE(out.navigateTo, navigateTo);
        QCOMPARE(out.reopenList, reopen);
        QCOMPARE(out.handled, handled);
    }

    // A list that is flagged as shown but has no rows behaves as closed.
    void emptyListCountsAsClosed()
    {
        // The flag says shown but the row list is empty, so Down has nothing to highlight and asks
        // for the list instead.
        const OmniboxKeys::Outcome out = OmniboxKeys::press(state(u"zz"_qs, u"zz"_qs, -1, true), Key::Down, {}, page);
        QVERIFY(out.reopenList);
        QCOMPARE(out.state.highlight, -1);
    }

    // The walk through the rows with Down ends where it started.
    void downCyclesBackToTheTypedText()
    {
        State s = state(u"te"_qs, u"te"_qs, -1, true);
        QStringList shown;
        // Three rows plus the typed text make four steps; each press starts from the state the
        // last one returned.
        for (int i = 0; i < 4; ++i) {
            s = OmniboxKeys::press(s, Key::Down, rows, page).state;
            shown.append(s.text);
        }
        // The extra parentheses keep the commas of the braced list from splitting the macro's
        // arguments.
        QCOMPARE(shown, (QStringList{rows[0], rows[1], rows[2], u"te"_qs}));
    }
};

QTEST_GUILESS_MAIN(OmniboxKeysTest)
#include "tst_omniboxkeys.moc"
