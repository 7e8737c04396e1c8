#pragma once

#include <QString>
#include <QStringList>

namespace nuvrela {

class TabListNotifier;

// The addresses one start of the browser (its own command line, or one a
// later start hands over) opens as tabs: at most `maxTabs` of them, so a
// runaway caller cannot open thousands of pages at once; the rest are
// dropped and counted for the message that says so.
class StartAddresses
{
public:
    static constexpr int maxTabs = 50;

    struct Batch
    {
        QStringList targets; // what the tabs load, in the order given
        int dropped = 0;     // usable addresses beyond the limit
    };

    // Where a batch's tabs go.
    enum class Placement {
        // The browser's own start: the first address takes the blank tab it
        // starts with, the others follow it, and the first stays in front.
        FirstInActiveTab,
        // Handed over while running: each address opens a new tab at the
        // end, and the last one is in front.
        NewTabs,
    };

    // The tab targets of `texts` (blank entries skipped, as typed text is).
    static Batch prepare(const QStringList &texts, const QString &searchHost);
    // Opens prepared `targets` in `tabs`.
    static void open(TabListNotifier &tabs, const QStringList &targets, Placement placement);
    // What the message bar says about a batch that dropped some; empty when
    // none were dropped.
    static QString droppedMessage(int dropped);
};

} // namespace nuvrela
