/*
 * Checks the settings dialog's state object through its typed getters and, where a test covers
 * several controls at once, through Qt properties looked up by name. The first test pins the
 * values of a new state, the middle ones write each kind of control and count the change signals,
 * and the last changes the user's choices, resets, and compares the result with a new state.
 * Because the names are strings, renaming a property shows up here when the tests run, not when
 * they compile. Each test function builds its own state, so none depends on another's changes.
 */
#include "SettingsModalState.h"

#include <QMetaProperty>
#include <QSignalSpy>
#include <QTest>

using namespace nuvrela;

// The settings dialog's state: what every control shows when the dialog
// opens, and which changes it takes.
class SettingsModalStateTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initialValues()
    {
        SettingsModalState state;
        QCOMPARE(state.selectedSection(), 0);
        QCOMPARE(state.sectionLabels(),
                 QStringList({u"Brave Shields & Privacy"_qs, u"Appearance & Glow"_qs, u"Web3 & Rewards"_qs,
                              u"Search & AI Engine"_qs, u"Clear Browsing Data"_qs, u"Account & Sync"_qs}));
        QCOMPARE(state.trackerBlockingMode(), u"Aggressive (Block All)"_qs);
        QCOMPARE(state.fingerprintingProtection(), u"Strict"_qs);
        QCOMPARE(state.cookiePolicy(), u"Block 3rd-Party Cookies"_qs);
        QCOMPARE(state.httpsUpgrade(), true);
        QCOMPARE(state.scriptBlocking(), false);
        QCOMPARE(state.doNotTrack(), true);
        QCOMPARE(state.neonGlow(), true);
        QCOMPARE(state.particleCanvas(), true);
        // QCOMPARE compares doubles with a small relative tolerance, so the decimal literals here
        // need no exact binary match.
        QCOMPARE(state.particleDensity(), 35.0);
        QCOMPARE(state.rewards(), true);
        QCOMPARE(state.rewardsBalance(), 18.4);
        QCOMPARE(state.rewardsBalanceLine(), u"18.4 BAT  ($5.89)"_qs);
        QCOMPARE(state.web3Provider(), u"Solana Mainnet / IPFS"_qs);
        QCOMPARE(state.searchEngine(), u"Nuvrel Neural AI"_qs);
    }

    void options_data()
    {
        // The order inside each options list matters: options() expects a new state to show the
        // first entry and writes the last one. A row therefore needs at least two different
        // entries, or the write would not count as a change.
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QStringList>("options");
        QTest::newRow("tracker blocking")
            << QByteArray("trackerBlockingMode")
            << QStringList({u"Aggressive (Block All)"_qs, u"Standard (Block Trackers)"_qs, u"Disabled"_qs});
        QTest::newRow("fingerprinting") << QByteArray("fingerprintingProtection")
                                        << QStringList({u"Strict"_qs, u"Standard"_qs, u"Allow All"_qs});
        QTest::newRow("cookies") << QByteArray("cookiePolicy")
                                 << QStringList(
                                        {u"Block 3rd-Party Cookies"_qs, u"Block All Cookies"_qs, u"Allow All"_qs});
        QTest::newRow("web3") << QByteArray("web3Provider")
                              << QStringList(
                                     {u"Solana Mainnet / IPFS"_qs, u"Ethereum Web3"_qs, u"Brave Wallet Native"_qs});
        QTest::newRow("search") << QByteArray("searchEngine")
                                << QStringList({u"Nuvrel Neural AI"_qs, u"Brave Search"_qs, u"Google"_qs,
                                                u"DuckDuckGo"_qs, u"Bing"_qs});
    }

    // Each drop-down lists its options, starts on the first, takes any of
    // them and nothing else.
    void options()
    {
        QFETCH(QByteArray, property);
        QFETCH(QStringList, options);
        SettingsModalState state;
        QSignalSpy changed(&state, &SettingsModalState::changed);
        // The list property is named after the value property with an "s" added, so "searchEngine"
        // gives "searchEngines". "cookiePolicy" is the one irregular plural and is spelled out.
        const QByteArray list = property == "cookiePolicy" ? QByteArray("cookiePolicies") : property + "s";
        QCOMPARE(state.property(list).toStringList(), options);
        QCOMPARE(state.property(property).toString(), options.first());

        // setProperty() returns false for a name the class does not declare, so this line also
        // catches a misspelt or renamed property.
        QVERIFY(state.setProperty(property, options.last()));
        QCOMPARE(state.property(property).toString(), options.last());
        QCOMPARE(changed.count(), 1);
        // The return values are left unchecked because they tell whether the property exists and
        // takes the type, not whether the setter kept the value. The proof is that the value and
        // the signal count below stay as they were, for an unlisted text and for a null string.
        state.setProperty(property, u"Not an option"_qs);
        state.setProperty(property, QString());
        QCOMPARE(state.property(property).toString(), options.last());
        QCOMPARE(changed.count(), 1);
    }

    void sectionsAndSlider()
    {
        SettingsModalState state;
        state.setSelectedSection(4);
        QCOMPARE(state.selectedSection(), 4);
        // Six sections give the indexes 0 to 5, so 6 and -1 are the nearest bad values on each
        // side. They are ignored, not clamped: clamping would leave 0 here instead of 4.
        state.setSelectedSection(6);
        state.setSelectedSection(-1);
        QCOMPARE(state.selectedSection(), 4);

        state.setParticleDensity(62.5);
        QCOMPARE(state.particleDensity(), 62.5);
        // Unlike the section index, the density is clamped to its range of 10 to 80: 200 becomes
        // 80 and 0 becomes 10.
        state.setParticleDensity(200);
        QCOMPARE(state.particleDensity(), 80.0);
        state.setParticleDensity(0);
        QCOMPARE(state.particleDensity(), 10.0);
    }

    void switches()
    {
        SettingsModalState state;
        QSignalSpy changed(&state, &SettingsModalState::changed);
        for (const char *name :
             {"httpsUpgrade", "scriptBlocking", "doNotTrack", "neonGlow", "particleCanvas", "rewards"}) {
            // Writing the opposite of the current value makes each write a real change, whether
            // the switch starts on or off.
            const bool before = state.property(name).toBool();
            QVERIFY(state.setProperty(name, !before));
            QCOMPARE(state.property(name).toBool(), !before);
        }
        QCOMPARE(changed.count(), 6);
    }

    // The dialog is kept between openings: after a reset every property
    // reads as on a new state, whatever the user changed before.
    void resetGivesANewDialogsValues()
    {
        SettingsModalState state;
        QSignalSpy changed(&state, &SettingsModalState::changed);
        // Nothing has been changed yet, so this reset must stay silent.
        state.reset();
        QCOMPARE(changed.count(), 0);

        state.setSelectedSection(5);
        for (const char *name :
             {"trackerBlockingMode", "fingerprintingProtection", "cookiePolicy", "web3Provider", "searchEngine"}) {
            const QByteArray list =
                QByteArray(name) == "cookiePolicy" ? QByteArray("cookiePolicies") : QByteArray(name) + "s";
            // The last option differs from the starting one in each list, so each of these writes
            // moves the state away from its first values.
            QVERIFY(state.setProperty(name, state.property(list).toStringList().last()));
        }
        for (const char *name :
             {"httpsUpgrade", "scriptBlocking", "doNotTrack", "neonGlow", "particleCanvas", "rewards"})
            QVERIFY(state.setProperty(name, !state.property(name).toBool()));
        state.setParticleDensity(71);
        // Drops the signals of the setup above, so that the count below belongs to the reset
        // alone.
        changed.clear();

        state.reset();
        // One signal covers the whole reset, however many properties went back.
        QCOMPARE(changed.count(), 1);
        const SettingsModalState fresh;
        const QMetaObject *meta = state.metaObject();
        // Starting at propertyOffset() skips what QObject itself declares, such as objectName. A
        // property added to the state later is compared too, but it proves something only if the
        // steps above also change it.
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            QVERIFY2(property.read(&state) == property.read(&fresh), property.name());
        }
    }
};

QTEST_GUILESS_MAIN(SettingsModalStateTest)
#include "tst_settingsmodalstate.moc"
