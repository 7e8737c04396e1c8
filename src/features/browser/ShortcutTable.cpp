/*
 * Turns a key press and the place of the focus into the ordered list of actions to try. A lookup
 * first rewrites the pressed key into the table's spelling, then scans the whole rule table and
 * collects the matching rows in table order. ShortcutRouter runs the result from the front until
 * one action applies, so the order of the rows is behaviour, not layout. Nothing here changes
 * after the table is built; the two name helpers convert through the enums' meta-objects.
 */
#include "ShortcutTable.h"

#include <QMetaEnum>

namespace nuvrela {

namespace {
using Place = ShortcutTable::FocusPlace;
using Action = ShortcutTable::Action;

// These helpers fix the complete set of modifiers, and rows are compared for equality:
// ctrl(Qt::Key_G) does not match Ctrl+Shift+G, which has a row of its own.
constexpr QKeyCombination ctrl(Qt::Key key)
{
    return QKeyCombination(Qt::ControlModifier, key);
}
constexpr QKeyCombination ctrlShift(Qt::Key key)
{
    return QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, key);
}
constexpr QKeyCombination alt(Qt::Key key)
{
    return QKeyCombination(Qt::AltModifier, key);
}
constexpr QKeyCombination plain(Qt::Key key)
{
    return QKeyCombination(Qt::NoModifier, key);
}
constexpr QKeyCombination shift(Qt::Key key)
{
    return QKeyCombination(Qt::ShiftModifier, key);
}
} // namespace

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid. Keys must be written as normalized() leaves them: a row with Key_Backtab, or with Shift
// and Key_Plus, could never match. Rows that share a key and a place are tried from top to bottom.
// Escape on the page gives ExitFullScreen, CloseTopLayer, StopLoading, so an open layer is closed
// before a load is stopped; swapping the last two rows would reverse that.
const QList<ShortcutTable::Row> &ShortcutTable::rows()
{
    // Keys that act on the active page (reload, history, find, zoom) wait
    // while a page's dialog has the focus: the page behind it is not to
    // change under the open question.
    static const QList<Place> besidePageDialog = {Place::Page, Place::AddressBar, Place::TabStrip, Place::FindBar,
                                                  Place::TabOverview};
    // Escape belongs to the address bar, which closes its list and restores
    // the address itself, so it has no rule there.
    static const QList<Row> table = {
        {ctrl(Qt::Key_T), {}, Action::NewTab},
        {ctrl(Qt::Key_H), {}, Action::ToggleHistory},
        {ctrl(Qt::Key_B), {}, Action::ToggleBookmarks},
        {ctrl(Qt::Key_J), {}, Action::ToggleDownloads},
        {ctrlShift(Qt::Key_Delete), {}, Action::ClearBrowsingData},
        {ctrlShift(Qt::Key_T), {}, Action::ReopenClosedTab},
        {ctrlShift(Qt::Key_PageUp), {}, Action::MoveTabLeft},
        {ctrlShift(Qt::Key_PageDown), {}, Action::MoveTabRight},
        {plain(Qt::Key_F11), {}, Action::ToggleFullScreen},
        {ctrl(Qt::Key_D), besidePageDialog, Action::ToggleBookmark},
        {ctrl(Qt::Key_W), {}, Action::CloseTab},
        {ctrl(Qt::Key_F4), {}, Action::CloseTab},
        {ctrl(Qt::Key_Tab), {}, Action::NextTab},
        {ctrl(Qt::Key_PageDown), {}, Action::NextTab},
        {ctrlShift(Qt::Key_Tab), {}, Action::PreviousTab},
        {ctrl(Qt::Key_PageUp), {}, Action::PreviousTab},
        {ctrl(Qt::Key_1), {}, Action::SelectTab1},
        {ctrl(Qt::Key_2), {}, Action::SelectTab2},
        {ctrl(Qt::Key_3), {}, Action::SelectTab3},
        {ctrl(Qt::Key_4), {}, Action::SelectTab4},
        {ctrl(Qt::Key_5), {}, Action::SelectTab5},
        {ctrl(Qt::Key_6), {}, Action::SelectTab6},
        {ctrl(Qt::Key_7), {}, Action::SelectTab7},
        {ctrl(Qt::Key_8), {}, Action::SelectTab8},
        {ctrl(Qt::Key_9), {}, Action::SelectLastTab},
        {ctrl(Qt::Key_L), {}, Action::FocusAddressBar},
        {alt(Qt::Key_D), {}, Action::FocusAddressBar},
        {plain(Qt::Key_F6), {}, Action::FocusAddressBar},
        {ctrl(Qt::Key_R), besidePageDialog, Action::Reload},
        {plain(Qt::Key_F5), besidePageDialog, Action::Reload},
        {alt(Qt::Key_Left), besidePageDialog, Action::Back},
        {alt(Qt::Key_Right), besidePageDialog, Action::Forward},
        {ctrl(Qt::Key_F), besidePageDialog, Action::Find},
        {plain(Qt::Key_F3), besidePageDialog, Action::FindNext},
        {ctrl(Qt::Key_G), besidePageDialog, Action::FindNext},
        {shift(Qt::Key_F3), besidePageDialog, Action::FindPrevious},
        {ctrlShift(Qt::Key_G), besidePageDialog, Action::FindPrevious},
        {ctrl(Qt::Key_Plus), besidePageDialog, Action::ZoomIn},
        {ctrl(Qt::Key_Equal), besidePageDialog, Action::ZoomIn},
        {ctrl(Qt::Key_Minus), besidePageDialog, Action::ZoomOut},
        {ctrl(Qt::Key_0), besidePageDialog, Action::ZoomReset},
        {ctrl(Qt::Key_P), besidePageDialog, Action::Print},
        {ctrl(Qt::Key_S), besidePageDialog, Action::SavePage},
        {ctrl(Qt::Key_U), besidePageDialog, Action::ViewSource},
        {plain(Qt::Key_F12), besidePageDialog, Action::DevTools},
        {ctrlShift(Qt::Key_I), besidePageDialog, Action::DevTools},
        {plain(Qt::Key_Escape), {Place::FindBar}, Action::CloseFindBar},
        {plain(Qt::Key_Escape), {Place::TabOverview}, Action::CloseTabOverview},
        {plain(Qt::Key_Escape), {Place::Page, Place::TabStrip, Place::FindBar}, Action::ExitFullScreen},
        {plain(Qt::Key_Escape), {Place::Page, Place::TabStrip}, Action::CloseTopLayer},
        {plain(Qt::Key_Escape), {Place::Page, Place::TabStrip}, Action::StopLoading},
    };
    return table;
}

// Only the pressed key passes through here, not the rows. Ctrl with the keypad's 0 becomes plain
// Ctrl+0 and so resets the zoom.
QKeyCombination ShortcutTable::normalized(QKeyCombination key)
{
    Qt::KeyboardModifiers modifiers = key.keyboardModifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
    Qt::Key code = key.key();
    // Qt reports Shift+Tab as Key_Backtab. Shift is added explicitly so that Ctrl+Backtab finds
    // the Ctrl+Shift+Tab row and selects the previous tab.
    if (code == Qt::Key_Backtab) {
        code = Qt::Key_Tab;
        modifiers |= Qt::ShiftModifier;
    }
    // Shift is dropped for "+" alone. Doing it for other keys would merge pairs such as Ctrl+T and
    // Ctrl+Shift+T.
    if (code == Qt::Key_Plus)
        modifiers &= ~Qt::ShiftModifier;
    return QKeyCombination(modifiers, code);
}

// Does not stop at the first match, because whether an action applies is known only when it is
// run. Escape in the find bar returns CloseFindBar, then ExitFullScreen.
QList<ShortcutTable::Action> ShortcutTable::actionsFor(QKeyCombination key, FocusPlace place)
{
    const QKeyCombination wanted = normalized(key);
    QList<Action> found;
    for (const Row &row : rows()) {
        // An empty list of places matches everywhere, a page's dialog included, so Ctrl+T still
        // works there while Ctrl+R does not.
        if (row.key == wanted && (row.places.isEmpty() || row.places.contains(place)))
            found.append(row.action);
    }
    return found;
}

// An action value outside the enum gives a null string, since valueToKey() then returns a null
// pointer.
QString ShortcutTable::actionName(Action action)
{
    return QString::fromLatin1(QMetaEnum::fromType<Action>().valueToKey(int(action)));
}

// The name must equal an enumerator, including its case. Anything else counts as the page, so a
// misspelt `shortcutPlace` in QML gets the page's shortcuts without an error.
ShortcutTable::FocusPlace ShortcutTable::placeFromName(const QString &name)
{
    bool ok = false;
    const int value = QMetaEnum::fromType<FocusPlace>().keyToValue(name.toLatin1().constData(), &ok);
    return ok ? FocusPlace(value) : FocusPlace::Page;
}

} // namespace nuvrela
