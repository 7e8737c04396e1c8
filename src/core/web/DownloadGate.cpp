#include "DownloadGate.h"

namespace nuvrela {

DownloadGate::Verdict DownloadGate::decide(const QString &page, const QString &site, bool userGesture)
{
    if (m_allowedSites.contains(site))
        return Verdict::Allow;
    // Any download uses up the page's one; a user's act earns one more.
    if (!userGesture && m_pagesThatUsedTheirOne.contains(page))
        return Verdict::Ask;
    m_pagesThatUsedTheirOne.insert(page);
    return Verdict::Allow;
}

void DownloadGate::allowSite(const QString &site)
{
    m_allowedSites.insert(site);
}

} // namespace nuvrela
