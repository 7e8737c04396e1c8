#include "StartAddresses.h"

#include "BrowserShellController.h"

namespace nuvrela {

StartAddresses::Batch StartAddresses::prepare(const QStringList &texts, const QString &searchHost)
{
    Batch batch;
    for (const QString &text : texts) {
        const std::optional<QString> target = BrowserShellController::targetFor(text, searchHost);
        if (!target)
            continue;
        if (batch.targets.size() < maxTabs)
            batch.targets.append(*target);
        else
            ++batch.dropped;
    }
    return batch;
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
