#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace nuvrela {

// The settings dialog's own state: the chosen section and the value of every
// control. The values live only while the dialog is open; nothing reads or
// stores them. The dialog is kept between openings and resets the state
// each time it closes.
class SettingsModalState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int selectedSection READ selectedSection WRITE setSelectedSection NOTIFY changed)
    Q_PROPERTY(QStringList sectionLabels READ sectionLabels CONSTANT)

    Q_PROPERTY(QString trackerBlockingMode READ trackerBlockingMode WRITE setTrackerBlockingMode NOTIFY changed)
    Q_PROPERTY(QStringList trackerBlockingModes READ trackerBlockingModes CONSTANT)
    Q_PROPERTY(
        QString fingerprintingProtection READ fingerprintingProtection WRITE setFingerprintingProtection NOTIFY changed)
    Q_PROPERTY(QStringList fingerprintingProtections READ fingerprintingProtections CONSTANT)
    Q_PROPERTY(QString cookiePolicy READ cookiePolicy WRITE setCookiePolicy NOTIFY changed)
    Q_PROPERTY(QStringList cookiePolicies READ cookiePolicies CONSTANT)
    Q_PROPERTY(bool httpsUpgrade MEMBER m_httpsUpgrade NOTIFY changed)
    Q_PROPERTY(bool scriptBlocking MEMBER m_scriptBlocking NOTIFY changed)
    Q_PROPERTY(bool doNotTrack MEMBER m_doNotTrack NOTIFY changed)

    Q_PROPERTY(bool neonGlow MEMBER m_neonGlow NOTIFY changed)
    Q_PROPERTY(bool particleCanvas MEMBER m_particleCanvas NOTIFY changed)
    Q_PROPERTY(double particleDensity READ particleDensity WRITE setParticleDensity NOTIFY changed)

    Q_PROPERTY(bool rewards MEMBER m_rewards NOTIFY changed)
    Q_PROPERTY(double rewardsBalance READ rewardsBalance CONSTANT)
    Q_PROPERTY(QString rewardsBalanceLine READ rewardsBalanceLine CONSTANT)
    Q_PROPERTY(QString web3Provider READ web3Provider WRITE setWeb3Provider NOTIFY changed)
    Q_PROPERTY(QStringList web3Providers READ web3Providers CONSTANT)

    Q_PROPERTY(QString searchEngine READ searchEngine WRITE setSearchEngine NOTIFY changed)
    Q_PROPERTY(QStringList searchEngines READ searchEngines CONSTANT)

public:
    explicit SettingsModalState(QObject *parent = nullptr);

    // Back to the values of a new dialog: the first section and every
    // control's initial value. Tells `changed` when anything moved.
    Q_INVOKABLE void reset();

    static constexpr double minimumParticleDensity = 10;
    static constexpr double maximumParticleDensity = 80;

    int selectedSection() const { return m_selectedSection; }
    // Out-of-range indexes are ignored.
    void setSelectedSection(int index);
    static QStringList sectionLabels();

    // A drop-down takes only one of its own options; anything else is ignored.
    QString trackerBlockingMode() const { return m_trackerBlockingMode; }
    void setTrackerBlockingMode(const QString &value) { choose(m_trackerBlockingMode, value, trackerBlockingModes()); }
    static QStringList trackerBlockingModes();
    QString fingerprintingProtection() const { return m_fingerprintingProtection; }
    void setFingerprintingProtection(const QString &value)
    {
        choose(m_fingerprintingProtection, value, fingerprintingProtections());
    }
    static QStringList fingerprintingProtections();
    QString cookiePolicy() const { return m_cookiePolicy; }
    void setCookiePolicy(const QString &value) { choose(m_cookiePolicy, value, cookiePolicies()); }
    static QStringList cookiePolicies();

    bool httpsUpgrade() const { return m_httpsUpgrade; }
    bool scriptBlocking() const { return m_scriptBlocking; }
    bool doNotTrack() const { return m_doNotTrack; }
    bool neonGlow() const { return m_neonGlow; }
    bool particleCanvas() const { return m_particleCanvas; }
    double particleDensity() const { return m_particleDensity; }
    // Kept within the slider's range of 10 to 80.
    void setParticleDensity(double value);

    bool rewards() const { return m_rewards; }
    double rewardsBalance() const { return 18.4; }
    // "18.4 BAT  ($5.89)": the balance and its dollar value at 0.32 $ a token.
    QString rewardsBalanceLine() const;
    QString web3Provider() const { return m_web3Provider; }
    void setWeb3Provider(const QString &value) { choose(m_web3Provider, value, web3Providers()); }
    static QStringList web3Providers();

    QString searchEngine() const { return m_searchEngine; }
    void setSearchEngine(const QString &value) { choose(m_searchEngine, value, searchEngines()); }
    static QStringList searchEngines();

Q_SIGNALS:
    void changed();

private:
    void choose(QString &member, const QString &value, const QStringList &options);

    int m_selectedSection = 0;
    QString m_trackerBlockingMode;
    QString m_fingerprintingProtection;
    QString m_cookiePolicy;
    bool m_httpsUpgrade = true;
    bool m_scriptBlocking = false;
    bool m_doNotTrack = true;
    bool m_neonGlow = true;
    bool m_particleCanvas = true;
    double m_particleDensity = 35;
    bool m_rewards = true;
    QString m_web3Provider;
    QString m_searchEngine;
};

} // namespace nuvrela
