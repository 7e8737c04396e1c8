#pragma once

#include <QSet>
#include <QString>

namespace nuvrela {

// Decides whether a download a page starts may go ahead. What the user
// started (a click or a key in the page moments before) always goes; a
// page starting downloads on its own gets one, and any further ones wait
// until the user allows downloads from the page's site, which holds until
// the browser quits.
class DownloadGate
{
public:
    enum class Verdict { Allow, Ask };

    // `page` names one page in one tab; `site` is the page's origin.
    Verdict decide(const QString &page, const QString &site, bool userGesture);
    void allowSite(const QString &site);
    bool isSiteAllowed(const QString &site) const { return m_allowedSites.contains(site); }

private:
    QSet<QString> m_pagesThatUsedTheirOne;
    QSet<QString> m_allowedSites;
};

} // namespace nuvrela
