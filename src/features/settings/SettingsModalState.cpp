/*
 * Holds the values behind a settings dialog and guards what may be written to them. Drop-down
 * values pass through choose(), which accepts only an entry of the matching option list, while the
 * section index and the particle density have range checks of their own. Setters that move a value
 * emit the one shared changed() signal, and reset() brings the state back to its starting values.
 */
#include "SettingsModalState.h"

#include <algorithm>

namespace nuvrela {

// The first entry of each option list is the starting choice, so reordering a list also changes
// what reset() returns to.
SettingsModalState::SettingsModalState(QObject *parent)
    : QObject(parent)
    , m_trackerBlockingMode(trackerBlockingModes().first())
    , m_fingerprintingProtection(fingerprintingProtections().first())
    , m_cookiePolicy(cookiePolicies().first())
    , m_web3Provider(web3Providers().first())
    , m_searchEngine(searchEngines().first())
{}

void SettingsModalState::reset()
{
    // A newly built object supplies the starting values, so they are not repeated here. A new
    // field belongs in both the comparison and the copying below: missing from the comparison, a
    // change to it alone would return early and stay.
    const SettingsModalState fresh;
    const bool same = m_selectedSection == fresh.m_selectedSection &&
                      m_trackerBlockingMode == fresh.m_trackerBlockingMode &&
                      m_fingerprintingProtection == fresh.m_fingerprintingProtection &&
                      m_cookiePolicy == fresh.m_cookiePolicy && m_httpsUpgrade == fresh.m_httpsUpgrade &&
                      m_scriptBlocking == fresh.m_scriptBlocking && m_doNotTrack == fresh.m_doNotTrack &&
                      m_neonGlow == fresh.m_neonGlow && m_particleCanvas == fresh.m_particleCanvas &&
                      m_particleDensity == fresh.m_particleDensity && m_rewards == fresh.m_rewards &&
                      m_web3Provider == fresh.m_web3Provider && m_searchEngine == fresh.m_searchEngine;
    if (same)
        return;
    m_selectedSection = fresh.m_selectedSection;
    m_trackerBlockingMode = fresh.m_trackerBlockingMode;
    m_fingerprintingProtection = fresh.m_fingerprintingProtection;
    m_cookiePolicy = fresh.m_cookiePolicy;
    m_httpsUpgrade = fresh.m_httpsUpgrade;
    m_scriptBlocking = fresh.m_scriptBlocking;
    m_doNotTrack = fresh.m_doNotTrack;
    m_neonGlow = fresh.m_neonGlow;
    m_particleCanvas = fresh.m_particleCanvas;
    m_particleDensity = fresh.m_particleDensity;
    m_rewards = fresh.m_rewards;
    m_web3Provider = fresh.m_web3Provider;
    m_searchEngine = fresh.m_searchEngine;
    // Sent once, after the last copy, so listeners do not see a half-reset state.
    Q_EMIT changed();
}

void SettingsModalState::setSelectedSection(int index)
{
    // With six labels the valid indexes are 0 to 5; -1 or 6 leaves the section as it was.
    if (index < 0 || index >= sectionLabels().size() || index == m_selectedSection)
        return;
    m_selectedSection = index;
    Q_EMIT changed();
}

QStringList SettingsModalState::sectionLabels()
{
    return {QStringLiteral("Brave Shields & Privacy"), QStringLiteral("Appearance & Glow"),
            QStringLiteral("Web3 & Rewards"),          QStringLiteral("Search & AI Engine"),
            QStringLiteral("Clear Browsing Data"),     QStringLiteral("Account & Sync")};
}

QStringList SettingsModalState::trackerBlockingModes()
{
    return {QStringLiteral("Aggressive (Block All)"), QStringLiteral("Standard (Block Trackers)"),
            QStringLiteral("Disabled")};
}

QStringList SettingsModalState::fingerprintingProtections()
{
    return {QStringLiteral("Strict"), QStringLiteral("Standard"), QStringLiteral("Allow All")};
}

QStringList SettingsModalState::cookiePolicies()
{
    return {QStringLiteral("Block 3rd-Party Cookies"), QStringLiteral("Block All Cookies"),
            QStringLiteral("Allow All")};
}

QStringList SettingsModalState::web3Providers()
{
    return {QStringLiteral("Solana Mainnet / IPFS"), QStringLiteral("Ethereum Web3"),
            QStringLiteral("Brave Wallet Native")};
}

QStringList SettingsModalState::searchEngines()
{
    return {QStringLiteral("Nuvrel Neural AI"), QStringLiteral("Brave Search"), QStringLiteral("Google"),
            QStringLiteral("DuckDuckGo"), QStringLiteral("Bing")};
}

void SettingsModalState::setParticleDensity(double value)
{
    // Clamped before the comparison: with the density already at 80, a write of 95 also becomes 80
    // and emits nothing.
    const double bounded = std::clamp(value, minimumParticleDensity, maximumParticleDensity);
    if (bounded == m_particleDensity)
        return;
    m_particleDensity = bounded;
    Q_EMIT changed();
}

QString SettingsModalState::rewardsBalanceLine() const
{
    // 18.4 * 0.32 is 5.888, which two decimals round to 5.89.
    const double dollars = rewardsBalance() * 0.32;
    return QString::number(rewardsBalance()) + QStringLiteral(" BAT  ($") + QString::number(dollars, 'f', 2) +
           QStringLiteral(")");
}

void SettingsModalState::choose(QString &member, const QString &value, const QStringList &options)
{
    // The match is exact, including case. The member is the caller's own field, passed by
    // reference and updated in place.
    if (value == member || !options.contains(value))
        return;
    member = value;
    Q_EMIT changed();
}

} // namespace nuvrela
