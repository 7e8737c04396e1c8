#pragma once

#include <QKeyCombination>
#include <QList>
#include <QObject>
#include <QString>

namespace nuvrela {

// The browser's keyboard shortcuts: which key, pressed where the focus is,
// asks for which action. Pure data and lookup; ShortcutRouter delivers the
// keys and the shell runs the actions.
class ShortcutTable
{
    Q_GADGET

public:
    // Where the keyboard focus is when a key is pressed.
    enum class FocusPlace {
        Page,        // a tab's web view, or nothing in particular
        AddressBar,  // the address field
        TabStrip,    // the strip of tabs
        FindBar,     // the find-in-page field
        TabOverview, // the tab overview's filter
        Dialog,      // a dialog a page asked for, which answers Escape itself
    };
    Q_ENUM(FocusPlace)

    enum class Action {
        None,
        NewTab,
        CloseTab,
        NextTab,
        PreviousTab,
        SelectTab1,
        SelectTab2,
        SelectTab3,
        SelectTab4,
        SelectTab5,
        SelectTab6,
        SelectTab7,
        SelectTab8,
        SelectLastTab,
        FocusAddressBar,
        Reload,
        StopLoading,
        Back,
        Forward,
        Find,
        FindNext,
        FindPrevious,
        CloseFindBar,
        CloseTabOverview,
        ExitFullScreen,
        ZoomIn,
        ZoomOut,
        ZoomReset,
        ToggleHistory,
        ToggleBookmarks,
        ToggleDownloads,
        ClearBrowsingData,
        ReopenClosedTab,
        MoveTabLeft,
        MoveTabRight,
        ToggleFullScreen,
        ToggleBookmark,
        CloseTopLayer,
        Print,
        SavePage,
        ViewSource,
        DevTools,
    };
    Q_ENUM(Action)

    // One rule. A key may have several rules for one place: they are tried
    // in order, and the first whose action applies at the moment takes the
    // key (Escape leaves full screen, else stops a load, else reaches the
    // page).
    struct Row
    {
        QKeyCombination key;
        QList<FocusPlace> places; // empty: every place
        Action action;
    };

    static const QList<Row> &rows();

    // The key as the table spells it: keypad and layout-group modifiers
    // dropped, Backtab as Shift+Tab, and the shift that some layouts need
    // to type "+" ignored.
    static QKeyCombination normalized(QKeyCombination key);

    // The actions to try, in order, for `key` pressed with the focus at
    // `place`; empty when the key is not the browser's.
    static QList<Action> actionsFor(QKeyCombination key, FocusPlace place);

    static QString actionName(Action action);
    static FocusPlace placeFromName(const QString &name);
};

} // namespace nuvrela
