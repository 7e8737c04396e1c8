#pragma once

#include <QString>
#include <QStringList>

namespace nuvrela {

// The address bar's keys as a state machine: Up and Down walk a highlight
// through the suggestions and show the highlighted address in the field,
// Enter opens the highlighted row or the text, Escape first closes the list
// and then gives the page's address back.
class OmniboxKeys
{
public:
    enum class Key { Up, Down, Enter, Escape };

    struct State
    {
        QString text;       // what the field shows
        QString typed;      // what the user typed, shown again without a highlight
        int highlight = -1; // the highlighted row, -1 for none
        bool listShown = false;

        bool operator==(const State &) const = default;
    };

    struct Outcome
    {
        State state;
        QString navigateTo;      // set when the key opens an address
        bool reopenList = false; // ask for suggestions for the text again
        bool selectAll = false;  // the field selects its whole text
        bool handled = true;     // false: the key is left to others
    };

    // `rows` are the suggested addresses in list order; `pageText` is what
    // the field shows for the page on screen.
    static Outcome press(const State &state, Key key, const QStringList &rows, const QString &pageText);
};

} // namespace nuvrela
