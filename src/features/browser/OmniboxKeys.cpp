/*
 * Turns one key press into the address bar's next state and keeps nothing between calls: each
 * branch edits a copy of the given state, and the caller carries the result into the next call.
 */
#include "OmniboxKeys.h"

namespace nuvrela {

OmniboxKeys::Outcome OmniboxKeys::press(const State &state, Key key, const QStringList &rows, const QString &pageText)
{
    Outcome out{state};
    State &next = out.state;
    // An open list without rows counts as closed for Up, Down and Enter, while Escape still closes
    // it.
    const bool list = state.listShown && !rows.isEmpty();
    const int last = int(rows.size()) - 1;
    switch (key) {
    case Key::Down:
    case Key::Up:
        if (!list) {
            // A closed list opens again for what the field holds.
            out.reopenList = true;
            return out;
        }
        // With three rows, Down runs -1, 0, 1, 2, -1 and Up runs -1, 2, 1, 0, -1.
        if (key == Key::Down)
            next.highlight = state.highlight < 0 ? 0 : (state.highlight >= last ? -1 : state.highlight + 1);
        else
            next.highlight = state.highlight < 0 ? last : state.highlight - 1;
        // Past either end the highlight leaves the list and the typed text
        // comes back.
        next.text = next.highlight >= 0 ? rows.at(next.highlight) : state.typed;
        return out;
    case Key::Enter:
        out.navigateTo =
            list && state.highlight >= 0 && state.highlight <= last ? rows.at(state.highlight) : state.text;
        next.text = out.navigateTo;
        next.highlight = -1;
        next.listShown = false;
        return out;
    case Key::Escape:
        if (state.listShown) {
            next.listShown = false;
            next.highlight = -1;
            next.text = state.typed;
            return out;
        }
        if (state.text != pageText) {
            next.text = pageText;
            next.typed = pageText;
            next.highlight = -1;
            out.selectAll = true;
            return out;
        }
        // Nothing is left to close or restore.
        out.handled = false;
        return out;
    }
    return out;
}

} // namespace nuvrela
