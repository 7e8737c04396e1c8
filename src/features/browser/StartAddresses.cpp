/*
 * Turns a list of typed texts into page addresses and opens them as tabs. prepare() resolves and
 * limits the list, open() fills the tabs, and droppedMessage() words what the limit left out.
 */
#include "StartAddresses.h"

#include "AddressDecision.h"
#include "TabItem.h"
#include "TabListNotifier.h"

namespace nuvrela {

StartAddresses::Batch StartAddresses::prepare(const QStringList &texts, const QString &searchHost)
{
    Batch batch;
    for (const QString &text : texts) {
        const std::optional<QString> target = AddressDecision::targetFor(text, searchHost);
        // Texts without a target are skipped and do not count as dropped.
        if (!target)
            continue;
        if (batch.targets.size() < maxTabs)
            batch.targets.append(*target);
        else
            ++batch.dropped;
    }
    return batch;
}

void StartAddresses::open(TabListNotifier &tabs, const QStringList &targets, Placement placement)
{
    const bool reuseActive = placement == Placement::FirstInActiveTab;
    QString firstId;
    for (const QString &target : targets) {
        // The first target reuses the active tab if asked to; `firstId` is empty only until then.
        // The loop relies on addTab() making the new tab active, since the id is read back from
        // activeTabId().
        if (!reuseActive || !firstId.isEmpty())
            tabs.addTab();
        const QString id = tabs.activeTabId();
        if (firstId.isEmpty())
            firstId = id;
        const bool blank = target == TabItem::blankUrl;
        tabs.updateTab(id, {.url = target, .title = blank ? TabItem::newTabTitle : target});
    }
    // Returns to the first page, as each added tab took the selection.
    if (reuseActive && !firstId.isEmpty())
        tabs.selectTab(firstId);
}

QString StartAddresses::droppedMessage(int dropped)
{
    if (dropped <= 0)
        return {};
    return dropped == 1
               ? QStringLiteral("Opened the first %1 addresses; 1 more was not opened.").arg(maxTabs)
               : QStringLiteral("Opened the first %1 addresses; %2 more were not opened.").arg(maxTabs).arg(dropped);
}

} // namespace nuvrela
