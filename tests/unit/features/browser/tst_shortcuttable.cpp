/*
 * Looks keys up in the shortcut table for different focus places and compares the names of the
 * actions found. A lookup returns an ordered list: empty when the key is not the browser's, one
 * name for an ordinary shortcut, several for Escape, where a later action is a fallback for the
 * earlier ones. The tables cover shortcuts written as text, Escape by place, and key events as the
 * platform delivers them. A last check goes through the raw rules for repeated keys.
 */
#include "ShortcutTable.h"

#include <QKeySequence>
#include <QTest>

using namespace nuvrela;
using Place = ShortcutTable::FocusPlace;

namespace {
// Portable text reads the same in every language. The first combination is taken, so the text has
// to name a valid key.
QKeyCombination keyOf(const QString &text)
{
    return QKeySequence::fromString(text, QKeySequence::PortableText)[0];
}

// Keeps the order of the actions, which the Escape tests depend on. Names also make a failed
// comparison readable.
QStringList namesFor(QKeyCombination key, Place place)
{
    QStringList names;
    for (ShortcutTable::Action action : ShortcutTable::actionsFor(key, place))
        names.append(ShortcutTable::actionName(action));
    return names;
}
} // namespace

// Which key asks for which action, depending on where the focus is.
class ShortcutTableTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyPlace_data()
    {
        // An empty action means that no rule exists. The dialog column then makes no difference,
        // since nothing is expected either way.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("action");
        // A page's dialog holds back the keys that would change the page
        // behind it.
        QTest::addColumn<bool>("inDialog");

        // The keys the menu and the new-tab tooltip show.
        QTest::newRow("Ctrl+T") << u"Ctrl+T"_qs << u"NewTab"_qs << true;
        QTest::newRow("Ctrl+H") << u"Ctrl+H"_qs << u"ToggleHistory"_qs << true;
        QTest::newRow("Ctrl+B") << u"Ctrl+B"_qs << u"ToggleBookmarks"_qs << true;
        QTest::newRow("Ctrl+J") << u"Ctrl+J"_qs << u"ToggleDownloads"_qs << true;
        QTest::newRow("Ctrl+Shift+Del") << u"Ctrl+Shift+Del"_qs << u"ClearBrowsingData"_qs << true;
        // The ones every desktop browser has.
        QTest::newRow("Ctrl+W") << u"Ctrl+W"_qs << u"CloseTab"_qs << true;
        // Several keys may lead to one action; each has a row of its own, so losing one of them is
        // noticed.
        QTest::newRow("Ctrl+F4") << u"Ctrl+F4"_qs << u"CloseTab"_qs << true;
        QTest::newRow("Ctrl+Tab") << u"Ctrl+Tab"_qs << u"NextTab"_qs << true;
        QTest::newRow("Ctrl+PgDown") << u"Ctrl+PgDown"_qs << u"NextTab"_qs << true;
        QTest::newRow("Ctrl+Shift+Tab") << u"Ctrl+Shift+Tab"_qs << u"PreviousTab"_qs << true;
        QTest::newRow("Ctrl+PgUp") << u"Ctrl+PgUp"_qs << u"PreviousTab"_qs << true;
        QTest::newRow("Ctrl+1") << u"Ctrl+1"_qs << u"SelectTab1"_qs << true;
        QTest::newRow("Ctrl+5") << u"Ctrl+5"_qs << u"SelectTab5"_qs << true;
        QTest::newRow("Ctrl+8") << u"Ctrl+8"_qs << u"SelectTab8"_qs << true;
        // Goes to the last tab however many there are, not to the ninth.
        QTest::newRow("Ctrl+9") << u"Ctrl+9"_qs << u"SelectLastTab"_qs << true;
        QTest::newRow("Ctrl+L") << u"Ctrl+L"_qs << u"FocusAddressBar"_qs << true;
        QTest::newRow("Alt+D") << u"Alt+D"_qs << u"FocusAddressBar"_qs << true;
        QTest::newRow("F6") << u"F6"_qs << u"FocusAddressBar"_qs << true;
        // Held back in a dialog, as are the other keys for navigating, searching, zooming and
        // saving. Keys for tabs, panels and the address bar keep working there.
        QTest::newRow("Ctrl+R") << u"Ctrl+R"_qs << u"Reload"_qs << false;
        QTest::newRow("F5") << u"F5"_qs << u"Reload"_qs << false;
        QTest::newRow("Alt+Left") << u"Alt+Left"_qs << u"Back"_qs << false;
        QTest::newRow("Alt+Right") << u"Alt+Right"_qs << u"Forward"_qs << false;
        QTest::newRow("Ctrl+F") << u"Ctrl+F"_qs << u"Find"_qs << false;
        QTest::newRow("F3") << u"F3"_qs << u"FindNext"_qs << false;
        QTest::newRow("Shift+F3") << u"Shift+F3"_qs << u"FindPrevious"_qs << false;
        QTest::newRow("Ctrl+=") << u"Ctrl+="_qs << u"ZoomIn"_qs << false;
        // The second plus is the key itself, while the row above covers the same action typed
        // without Shift.
        QTest::newRow("Ctrl++") << u"Ctrl++"_qs << u"ZoomIn"_qs << false;
        QTest::newRow("Ctrl+-") << u"Ctrl+-"_qs << u"ZoomOut"_qs << false;
        QTest::newRow("Ctrl+0") << u"Ctrl+0"_qs << u"ZoomReset"_qs << false;
        QTest::newRow("Ctrl+Shift+T") << u"Ctrl+Shift+T"_qs << u"ReopenClosedTab"_qs << true;
        QTest::newRow("Ctrl+Shift+PgUp") << u"Ctrl+Shift+PgUp"_qs << u"MoveTabLeft"_qs << true;
        QTest::newRow("Ctrl+Shift+PgDown") << u"Ctrl+Shift+PgDown"_qs << u"MoveTabRight"_qs << true;
        QTest::newRow("F11") << u"F11"_qs << u"ToggleFullScreen"_qs << true;
        QTest::newRow("Ctrl+D") << u"Ctrl+D"_qs << u"ToggleBookmark"_qs << false;
        QTest::newRow("Ctrl+P") << u"Ctrl+P"_qs << u"Print"_qs << false;
        QTest::newRow("Ctrl+S") << u"Ctrl+S"_qs << u"SavePage"_qs << false;
        QTest::newRow("Ctrl+U") << u"Ctrl+U"_qs << u"ViewSource"_qs << false;
        QTest::newRow("F12") << u"F12"_qs << u"DevTools"_qs << false;
        QTest::newRow("Ctrl+Shift+I") << u"Ctrl+Shift+I"_qs << u"DevTools"_qs << false;
        // Not the browser's: the page or the field keeps them.
        QTest::newRow("Ctrl+Shift+N has no action") << u"Ctrl+Shift+N"_qs << QString() << true;
        QTest::newRow("Ctrl+C") << u"Ctrl+C"_qs << QString() << true;
        QTest::newRow("Ctrl+A") << u"Ctrl+A"_qs << QString() << true;
        QTest::newRow("plain T") << u"T"_qs << QString() << true;
        // Alt+Left and Ctrl+1 are shortcuts, but an extra Shift makes them different keys, so
        // neither may match here.
        QTest::newRow("Alt+Shift+Left") << u"Alt+Shift+Left"_qs << QString() << true;
        QTest::newRow("Ctrl+Shift+1") << u"Ctrl+Shift+1"_qs << QString() << true;
    }

    // These keys mean the same wherever the focus is, but for those a page's
    // dialog holds back.
    void everyPlace()
    {
        QFETCH(QString, key);
        QFETCH(QString, action);
        QFETCH(bool, inDialog);
        // A list holding one empty name is not the same as an empty list, so the case without an
        // action is built separately.
        const QStringList expected = action.isEmpty() ? QStringList() : QStringList{action};
        for (Place place : {Place::Page, Place::AddressBar, Place::TabStrip, Place::FindBar, Place::TabOverview})
            QCOMPARE(namesFor(keyOf(key), place), expected);
        // Ctrl+T still gives NewTab in a dialog, while Ctrl+R, found in the five places above,
        // gives nothing.
        QCOMPARE(namesFor(keyOf(key), Place::Dialog), inDialog ? expected : QStringList());
    }

    void escape_data()
    {
        QTest::addColumn<Place>("place");
        QTest::addColumn<QStringList>("actions");

        // Full screen first, then the topmost panel or dialog, then a load.
        QTest::newRow("page") << Place::Page
                              << QStringList{u"ExitFullScreen"_qs, u"CloseTopLayer"_qs, u"StopLoading"_qs};
        QTest::newRow("tab strip") << Place::TabStrip
                                   << QStringList{u"ExitFullScreen"_qs, u"CloseTopLayer"_qs, u"StopLoading"_qs};
        // The address bar handles its own Escape (list, then address).
        QTest::newRow("address bar") << Place::AddressBar << QStringList{};
        // The bar goes before full screen here, and a load is not stopped from this place.
        QTest::newRow("find bar") << Place::FindBar << QStringList{u"CloseFindBar"_qs, u"ExitFullScreen"_qs};
        // Escape has a single meaning here, without a fallback to full screen or loading.
        QTest::newRow("tab overview") << Place::TabOverview << QStringList{u"CloseTabOverview"_qs};
        // A page's dialog: Escape answers it, even while the page loads.
        QTest::newRow("page dialog") << Place::Dialog << QStringList{};
    }

    // Escape depends on the place; the actions are tried in this order.
    void escape()
    {
        QFETCH(Place, place);
        QFETCH(QStringList, actions);
        // Comparing lists checks the order too: the right actions in another sequence fail.
        QCOMPARE(namesFor(QKeyCombination(Qt::Key_Escape), place), actions);
    }

    void keysAsDelivered_data()
    {
        // Built from key and modifier codes, as an event carries them, so that the lookup has to
        // even out differences such as the keypad flag.
        QTest::addColumn<QKeyCombination>("delivered");
        QTest::addColumn<QString>("action");

        // X11 reports Ctrl+Shift+Tab as Backtab with Shift.
        QTest::newRow("backtab") << QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Backtab)
                                 << u"PreviousTab"_qs;
        // The keypad flag must not count, or Ctrl with the keypad's plus would miss the rule for
        // Ctrl++.
        QTest::newRow("keypad plus") << QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Plus)
                                     << u"ZoomIn"_qs;
        QTest::newRow("keypad minus") << QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Minus)
                                      << u"ZoomOut"_qs;
        // "+" needs Shift on a US layout.
        QTest::newRow("shifted plus") << QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Plus)
                                      << u"ZoomIn"_qs;
        // The same holds for digits: 2 on the keypad selects the second tab like the 2 above the
        // letters.
        QTest::newRow("keypad digit") << QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_2)
                                      << u"SelectTab2"_qs;
        // Ctrl+L focuses the address bar, but the added Shift must leave this key without an
        // action. Only keys such as plus are forgiven it.
        QTest::newRow("shift is not ignored elsewhere")
            << QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_L) << QString();
    }

    void keysAsDelivered()
    {
        QFETCH(QKeyCombination, delivered);
        QFETCH(QString, action);
        // One place is enough, since this test is about reading the key and not about the focus.
        QCOMPARE(namesFor(delivered, Place::Page), action.isEmpty() ? QStringList() : QStringList{action});
    }

    // No key has two rules that could both apply in one place, except the
    // Escape chains above.
    void noAccidentalDuplicates()
    {
        const auto &rows = ShortcutTable::rows();
        for (qsizetype i = 0; i < rows.size(); ++i) {
            // Starting after `i` compares each pair once and no row with itself: three rows give
            // 0-1, 0-2 and 1-2.
            for (qsizetype j = i + 1; j < rows.size(); ++j) {
                // Modifiers are part of the key, so F3 and Shift+F3 do not clash. The places are
                // not compared, so a second row for the same key fails even if it is meant for
                // another place.
                if (rows[i].key != rows[j].key || rows[i].key.key() == Qt::Key_Escape)
                    continue;
                // Ends the test at the first clash and names the key, which is the quickest way to
                // find the two rows.
                QFAIL(qPrintable(u"two rules for "_qs + QKeySequence(rows[i].key).toString()));
            }
        }
    }
};

QTEST_GUILESS_MAIN(ShortcutTableTest)
#include "tst_shortcuttable.moc"
