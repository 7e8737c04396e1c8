#include "AiConversationModel.h"
#include "ShellSuite.h"

#include <QGuiApplication>
#include <QTest>

#include <algorithm>
#include <optional>

using namespace nuvrela;
using namespace nuvrela::test;

namespace {

// The dev server that answers accounts and the assistant; the last test
// stops it.
DevServerProcess *devServer = nullptr;
} // namespace

// The new-tab dashboard in the real browser: speed dials pointed at pages on
// 127.0.0.1 through the configuration, the search bar and a chip asking the
// assistant (answered by the dev server), the VPN card, the wallpapers, and
// a hidden tab's dashboard standing still.
class HomeE2ETest : public ShellSuite
{
    Q_OBJECT

public:
    explicit HomeE2ETest(StartupOptions options)
        : ShellSuite(std::move(options))
    {}

private:
    QQuickItem *dashboard()
    {
        return ShellFixture::findItem(m_app.tabPage(m_app.tabs().activeTabId()), u"newTabDashboard"_qs);
    }

    // The active tab's dashboard once its entrance has played.
    QQuickItem *shownDashboard()
    {
        QQuickItem *found = nullptr;
        if (!QTest::qWaitFor(
                [&] {
                    found = dashboard();
                    return found && found->isVisible() && found->property("entered").toBool();
                },
                20000))
            return nullptr;
        return found;
    }

    // Every pixel of a grid over the window is fully opaque.
    void verifyOpaque(const QString &what)
    {
        const QImage shot = m_app.window()->grabWindow();
        QVERIFY(!shot.isNull());
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                const QPoint at((2 * x + 1) * shot.width() / 16, (2 * y + 1) * shot.height() / 16);
                QVERIFY2(qAlpha(shot.pixel(at)) == 255,
                         qPrintable(u"see-through at %1,%2 over %3"_qs.arg(at.x()).arg(at.y()).arg(what)));
            }
        }
    }

    QQuickItem *in(QQuickItem *root, const QString &name)
    {
        QQuickItem *found = ShellFixture::findItem(root, name);
        if (!found)
            qWarning("no item %s", qPrintable(name));
        return found;
    }

    // Scrolls the dashboard's column so that `target` is on screen.
    void reveal(QQuickItem *home, QQuickItem *target)
    {
        QQuickItem *scroller = in(home, u"dashboardScroller"_qs);
        QVERIFY(scroller && target);
        auto *content = scroller->property("contentItem").value<QQuickItem *>();
        const double top = target->mapToItem(content, QPointF(0, 0)).y();
        const double most = std::max(0.0, scroller->property("contentHeight").toDouble() - scroller->height());
        scroller->setProperty("contentY", std::clamp(top - 40, 0.0, most));
        QTRY_VERIFY(target->mapToScene(QPointF(0, target->height())).y() <= m_app.window()->height());
    }

    // Types `text` (ASCII) into the focused item, one key at a time.
    void type(const QString &text)
    {
        for (const QChar c : text)
            QTest::keyClick(m_app.window(), c.toLatin1());
    }

    // Opens the pop-up menu of `button` and picks the entry labelled `label`.
    void choose(QQuickItem *button, const QString &label)
    {
        click(button);
        QQuickItem *entry = nullptr;
        QVERIFY(QTest::qWaitFor([&] {
            entry = m_app.item(u"homeMenuEntry:"_qs + label);
            return entry && entry->isVisible() && entry->window();
        }));
        // The menu has finished opening.
        QTest::qWait(300);
        click(entry);
        QTRY_VERIFY(!m_app.item(u"homeMenuEntry:"_qs + label) ||
                    !m_app.item(u"homeMenuEntry:"_qs + label)->isVisible());
    }

    // Waits for the drawer's conversation: the greeting, `prompt` and the dev
    // server's reply to it.
    void expectAssistantReply(const QString &prompt)
    {
        QTRY_VERIFY_WITH_TIMEOUT(shell()->showAiDrawer(), 5000);
        AiConversationModel *conversation = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                QQuickItem *drawer = m_app.item(u"aiAssistantDrawer"_qs);
                conversation = drawer ? drawer->property("conversation").value<AiConversationModel *>() : nullptr;
                return conversation != nullptr;
            }(),
            10000);
        QTRY_COMPARE_WITH_TIMEOUT(conversation->rowCount(), 3, 30000);
        const QList<AiConversationModel::Entry> &entries = conversation->entries();
        QCOMPARE(entries.at(1).role, u"user"_qs);
        QCOMPARE(entries.at(1).content, prompt);
        QCOMPARE(entries.at(2).role, u"assistant"_qs);
        QVERIFY2(!entries.at(2).isError, qPrintable(entries.at(2).content));
        QCOMPARE(entries.at(2).content, u"Local assistant: you said \"%1\""_qs.arg(prompt));
    }

    void closeDrawer()
    {
        shell()->setShowAiDrawer(false);
        QTRY_VERIFY(!m_app.item(u"aiAssistantDrawer"_qs));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_pages.listen());
        m_pages.setPage(u"/google.html"_qs, page("Dial Google"));
        m_pages.setPage(u"/docs.html"_qs, page("Dial Docs"));
        // Only loopback: the first and the last tile point at the page server.
        QStringList dials = AppConfig::defaultSpeedDialUrls();
        dials[0] = m_pages.url(u"/google.html"_qs).toString();
        dials[7] = m_pages.url(u"/docs.html"_qs).toString();
        qputenv("NUVRELA_SPEED_DIALS", dials.join(u' ').toUtf8());
        QVERIFY(m_app.start());
        QVERIFY(shell());
    }

    void init()
    {
        m_app.resetTabs();
        m_app.window()->raise();
    }

    void speedDialOpensItsAddressInTheTab_data()
    {
        QTest::addColumn<QString>("tile");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("Google") << u"speedDial:Google"_qs << u"/google.html"_qs << u"Dial Google"_qs;
        QTest::newRow("Nuvrel Docs") << u"speedDial:Nuvrel Docs"_qs << u"/docs.html"_qs << u"Dial Docs"_qs;
    }

    void speedDialOpensItsAddressInTheTab()
    {
        QFETCH(QString, tile);
        QFETCH(QString, path);
        QFETCH(QString, title);
        QQuickItem *home = shownDashboard();
        QVERIFY(home);
        const QString id = m_app.tabs().activeTabId();
        click(in(home, tile));
        const QString address = m_pages.url(path).toString();
        QTRY_VERIFY_WITH_TIMEOUT(
            m_app.tab(id).url() == address && m_app.tab(id).title() == title && !m_app.tab(id).isLoading(), 60000);
        QVERIFY(m_app.webPage(id));
        QTRY_VERIFY(!ShellFixture::findItem(m_app.tabPage(id), u"newTabDashboard"_qs));
        QCOMPARE(m_app.tabs().count(), 1);
    }

    void nuvrelAiSearchAsksTheAssistant()
    {
        QQuickItem *home = shownDashboard();
        QVERIFY(home);
        choose(in(home, u"engineButton"_qs), u"Nuvrel AI"_qs);
        QCOMPARE(in(home, u"homeSearchPlaceholder"_qs)->property("text").toString(),
                 u"Ask Neural AI anything or enter URL..."_qs);
        click(in(home, u"homeSearchField"_qs));
        QTRY_VERIFY(in(home, u"homeSearchField"_qs)->hasActiveFocus());
        type(u"  what is a tab  "_qs);
        QTest::keyClick(m_app.window(), Qt::Key_Return);
        expectAssistantReply(u"what is a tab"_qs);
        // The page stays the dashboard.
        QCOMPARE(m_app.tab(m_app.tabs().activeTabId()).url(), u"about:blank"_qs);
        m_app.screenshot(u"dashboard-ai-drawer"_qs);
        closeDrawer();
    }

    void otherEnginesNavigate()
    {
        QQuickItem *home = shownDashboard();
        QVERIFY(home);
        choose(in(home, u"engineButton"_qs), u"Bing"_qs);
        click(in(home, u"homeSearchField"_qs));
        QTRY_VERIFY(in(home, u"homeSearchField"_qs)->hasActiveFocus());
        const QString address = m_pages.url(u"/docs.html"_qs).toString();
        type(u" "_qs + address + u" "_qs);
        QTest::keyClick(m_app.window(), Qt::Key_Return);
        const QString id = m_app.tabs().activeTabId();
        QTRY_VERIFY_WITH_TIMEOUT(m_app.tab(id).url() == address && m_app.tab(id).title() == u"Dial Docs"_qs, 60000);
        QVERIFY(!shell()->showAiDrawer());
    }

    void chipAsksTheAssistant()
    {
        QQuickItem *home = shownDashboard();
        QVERIFY(home);
        reveal(home, in(home, u"insightChip:💻 Write Clean Code"_qs));
        click(in(home, u"insightChip:💻 Write Clean Code"_qs));
        expectAssistantReply(u"💻 Write Clean Code"_qs);
        closeDrawer();
    }

    void protectNowOpensTheVpnDialog()
    {
        QQuickItem *home = shownDashboard();
        QVERIFY(home);
        QVERIFY(!shell()->showVpnDialog());
        reveal(home, in(home, u"protectNowButton"_qs));
        QTest::mouseMove(m_app.window(), QPoint(5, m_app.window()->height() - 5));
        QTest::qWait(300);
        m_app.screenshot(u"dashboard-bottom-cards"_qs);
        // The dialog stays in the window, hidden, between openings.
        const auto dialogShown = [&] {
            QQuickItem *dialog = m_app.item(u"vpnSecurityDialog"_qs);
            return dialog && dialog->isVisible();
        };
        click(in(home, u"protectNowButton"_qs));
        QVERIFY(shell()->showVpnDialog());
        QTRY_VERIFY(dialogShown());
        QTest::qWait(500);
        m_app.screenshot(u"dashboard-vpn-dialog"_qs);
        shell()->setShowVpnDialog(false);
        QTRY_VERIFY(!dialogShown());
    }

    void eachTabHasItsOwnDashboardAndHiddenOnesStandStill()
    {
        QQuickItem *first = shownDashboard();
        QVERIFY(first);
        choose(m_app.item(u"wallpaperMenuButton"_qs), u"Cyberpunk Neon"_qs);
        QObject *firstState = first->property("dashboardState").value<QObject *>();
        QCOMPARE(firstState->property("wallpaper").toInt(), 2);
        QObject *firstClock = first->property("clock").value<QObject *>();
        QQuickItem *firstParticles = in(first, u"dashboardParticles"_qs);
        QVERIFY(firstClock->property("ticking").toBool());
        QTRY_VERIFY(firstParticles->property("running").toBool());

        m_app.tabs().addTab();
        QQuickItem *second = shownDashboard();
        QVERIFY(second);
        QVERIFY(second != first);
        QCOMPARE(second->property("dashboardState").value<QObject *>()->property("wallpaper").toInt(), 0);
        QVERIFY(second->property("clock").value<QObject *>()->property("ticking").toBool());
        // The first tab's dashboard is hidden: no timer, no frames.
        QVERIFY(!first->isVisible());
        QVERIFY(!firstClock->property("ticking").toBool());
        QTRY_VERIFY(!firstParticles->property("running").toBool());
        const int frames = firstParticles->property("frameCount").toInt();
        QTest::qWait(500);
        QCOMPARE(firstParticles->property("frameCount").toInt(), frames);
        QCOMPARE(firstState->property("wallpaper").toInt(), 2);
    }

    void screenshotsOfTheWallpapers_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("value");
        QTest::newRow("particleCanvas") << u"Animated Particle Matrix (Default)"_qs << 0;
        QTest::newRow("wavyWood") << u"Wavy Amber Waves"_qs << 1;
        QTest::newRow("cyberpunkCity") << u"Cyberpunk Neon"_qs << 2;
        QTest::newRow("deepSpace") << u"Deep Space Nebula"_qs << 3;
        QTest::newRow("meshGradient") << u"Quantum Emerald Mesh"_qs << 4;
    }

    void screenshotsOfTheWallpapers()
    {
        QFETCH(QString, label);
        QFETCH(int, value);
        QQuickItem *home = shownDashboard();
        QVERIFY(home);
        choose(m_app.item(u"wallpaperMenuButton"_qs), label);
        QCOMPARE(in(home, u"dashboardWallpaper"_qs)->property("wallpaper").toInt(), value);
        // The pointer off the cards, and a few frames of dots.
        QTest::mouseMove(m_app.window(), QPoint(5, m_app.window()->height() - 5));
        QTest::qWait(400);
        m_app.screenshot(u"dashboard-"_qs + QString::fromLatin1(QTest::currentDataTag()));
    }

    // The window has no see-through pixel, whatever the tab shows: the
    // window's own background is left out only beneath the dashboard, which
    // paints all of its area itself.
    void windowIsOpaqueOverTheDashboardAndOverAPage()
    {
        QQuickItem *home = shownDashboard();
        QVERIFY(home);
        QQuickItem *background = m_app.item(u"shellBackground"_qs);
        QVERIFY(background);
        const QString id = m_app.tabs().activeTabId();
        QTRY_VERIFY(background->height() < m_app.window()->height());
        verifyOpaque(u"the dashboard"_qs);

        click(in(home, u"speedDial:Google"_qs));
        QTRY_VERIFY_WITH_TIMEOUT(m_app.tab(id).title() == u"Dial Google"_qs && !m_app.tab(id).isLoading(), 60000);
        QTRY_COMPARE(background->height(), m_app.window()->height());
        verifyOpaque(u"a page"_qs);
    }

    // The assistant from the toolbar's button: a typed question gets the dev
    // server's reply.
    void toolbarAssistantAnswers()
    {
        const std::optional<AiConversationModel::Entry> reply = askFromToolbar(u"What is new today?"_qs);
        QVERIFY(reply);
        QVERIFY2(!reply->isError, qPrintable(reply->content));
        QCOMPARE(reply->content, u"Local assistant: you said \"What is new today?\""_qs);
        m_app.screenshot(u"ai-reply"_qs);
        closeDrawer();
    }

    // With the service gone the assistant says so, in an error entry, rather
    // than claiming an answer. Runs last: it stops the dev server.
    void assistantSaysWhenTheServiceIsGone()
    {
        QVERIFY(devServer);
        devServer->stop();
        const std::optional<AiConversationModel::Entry> reply = askFromToolbar(u"Are you there?"_qs);
        QVERIFY(reply);
        QCOMPARE(reply->role, u"assistant"_qs);
        QVERIFY(reply->isError);
        QVERIFY2(reply->content.startsWith(u"Couldn't reach Nuvrel AI: "_qs), qPrintable(reply->content));
        QVERIFY(!reply->content.contains(u"Connected and active"_qs));
        m_app.screenshot(u"ai-failure"_qs);
    }

private:
    // Opens the drawer with the toolbar's button, types `question` and sends
    // it with Return; the entry that answers it, once shown.
    std::optional<AiConversationModel::Entry> askFromToolbar(const QString &question)
    {
        QTest::mouseClick(m_app.window(), Qt::LeftButton, {}, centreOf(m_app.item(u"aiButton"_qs)));
        AiConversationModel *conversation = drawerConversation();
        if (!conversation)
            return std::nullopt;
        const int before = settledRows(conversation);
        // The drawer may still be sliding in: a click aimed at the field's
        // place can land beside it, so click until the field has the keyboard.
        QQuickItem *input = m_app.item(u"aiInputField"_qs);
        if (!input)
            return std::nullopt;
        for (int i = 0; i < 10 && !input->hasActiveFocus(); ++i) {
            QTest::mouseClick(m_app.window(), Qt::LeftButton, {}, centreOf(input));
            if (QTest::qWaitFor([&] { return input->hasActiveFocus(); }, 500))
                break;
        }
        if (!input->hasActiveFocus()) {
            qWarning("the assistant's field never took the keyboard");
            return std::nullopt;
        }
        type(question);
        QTest::keyClick(m_app.window(), Qt::Key_Return);
        if (!QTest::qWaitFor([&] { return conversation->rowCount() >= before + 2; }, 60000))
            return std::nullopt;
        QTest::qWait(400); // the answer's entrance, for the screenshot
        return conversation->entries().at(before + 1);
    }

    // The drawer sends the last prompt handed to the shell again when it
    // opens; waits for that exchange, and returns the rows then shown.
    int settledRows(AiConversationModel *conversation)
    {
        const int settled = shell()->hasPendingAiPrompt() ? 3 : 1;
        if (!QTest::qWaitFor([&] { return conversation->rowCount() >= settled; }, 60000))
            qWarning("the drawer's first exchange did not end");
        return conversation->rowCount();
    }

    AiConversationModel *drawerConversation()
    {
        AiConversationModel *conversation = nullptr;
        QTest::qWaitFor(
            [&] {
                QQuickItem *drawer = m_app.item(u"aiAssistantDrawer"_qs);
                conversation = drawer ? drawer->property("conversation").value<AiConversationModel *>() : nullptr;
                return conversation != nullptr;
            },
            10000);
        return conversation;
    }

    PageServer m_pages;
};

// As runShellSuite, keeping hold of the dev server so that a test can stop it.
int main(int argc, char *argv[])
{
    QTemporaryDir root;
    StartupOptions options;
    options.profileDir = root.filePath(u"profile"_qs);
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    AppServices::prepareProcess(options);
    QGuiApplication app(argc, argv);
    const std::unique_ptr<DevServerProcess> accounts = startAccountsServer();
    if (!accounts)
        return 1;
    devServer = accounts.get();
    HomeE2ETest suite(options);
    return QTest::qExec(&suite, argc, argv);
}

#include "tst_home_e2e.moc"
