#include "../ShellFixture.h"
#include "MessageBar.h"
#include "SupabaseAuthClient.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QSet>
#include <QTest>

using namespace nuvrela;
using namespace nuvrela::test;

namespace {

// The object Qt Quick's `Accessible` attached properties live in; it is a
// child of its item, made when QML sets one of them or a control asks for it.
QObject *accessibleOf(const QObject *item)
{
    for (QObject *child : item->children()) {
        if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") == 0)
            return child;
    }
    return nullptr;
}

bool hasEnabledTapHandler(const QQuickItem *item)
{
    for (QObject *child : item->children()) {
        if (child->inherits("QQuickTapHandler") && child->property("enabled").toBool())
            return true;
    }
    return false;
}

// What a person can press, type into or move with the pointer.
bool isInteractive(const QQuickItem *item)
{
    if (!item->isVisible() || !item->isEnabled() || item->width() <= 0 || item->height() <= 0)
        return false;
    if (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"))
        return !item->property("readOnly").toBool();
    if (item->inherits("QQuickAbstractButton") || item->inherits("QQuickComboBox") || item->inherits("QQuickSlider"))
        return true;
    if (item->inherits("QQuickMouseArea"))
        return item->acceptedMouseButtons() != Qt::NoButton;
    return hasEnabledTapHandler(item);
}

// The control an interactive item belongs to, as assistive technology sees
// it: the item itself when it carries accessible properties, else the
// nearest ancestor that does and whose middle the item covers (a press area
// filling its button). Null when there is none.
QQuickItem *controlOf(QQuickItem *item)
{
    if (accessibleOf(item))
        return item;
    for (QQuickItem *up = item->parentItem(); up; up = up->parentItem()) {
        if (!accessibleOf(up))
            continue;
        const QPointF middle = up->mapToItem(item, QPointF(up->width() / 2, up->height() / 2));
        return item->contains(middle) ? up : nullptr;
    }
    return nullptr;
}

bool isControlRole(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::NoRole:
    case QAccessible::Client:
    case QAccessible::Pane:
    case QAccessible::Grouping:
    case QAccessible::StaticText:
    case QAccessible::Graphic:
    case QAccessible::Window:
    case QAccessible::Dialog:
    case QAccessible::Document:
        return false;
    default:
        return true;
    }
}

QString describe(const QQuickItem *item)
{
    QStringList path;
    for (const QQuickItem *up = item; up && path.size() < 6; up = up->parentItem()) {
        QString part = QString::fromLatin1(up->metaObject()->className()).section(u"_QML"_qs, 0, 0);
        if (!up->objectName().isEmpty())
            part += u"#"_qs + up->objectName();
        path.prepend(part);
    }
    return path.join(u" > "_qs);
}

// Every interactive item under `root` that assistive technology would not
// find a named control for.
QStringList unnamedControls(QQuickItem *root)
{
    QStringList faults;
    const std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
        if (!item->isVisible())
            return;
        if (isInteractive(item)) {
            QQuickItem *control = controlOf(item);
            QObject *attached = control ? accessibleOf(control) : nullptr;
            if (!attached) {
                faults.append(describe(item) + u": no accessible control"_qs);
            } else if (!attached->property("ignored").toBool()) {
                QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(control);
                const QString name = iface ? iface->text(QAccessible::Name).trimmed() : QString();
                const QAccessible::Role role = iface ? iface->role() : QAccessible::NoRole;
                if (name.isEmpty())
                    faults.append(describe(control) + u": no accessible name"_qs);
                else if (!isControlRole(role))
                    faults.append(describe(control) + u" \""_qs + name + u"\": no control role"_qs);
            }
        }
        for (QQuickItem *child : item->childItems())
            walk(child);
    };
    walk(root);
    return faults;
}

} // namespace

// Every screen of the real browser as assistive technology meets it: each
// control has a name and a role, and the keyboard reaches every one of them
// with a visible focus ring.
class AccessibilityE2ETest : public QObject
{
    Q_OBJECT

public:
    explicit AccessibilityE2ETest(StartupOptions options)
        : m_app(std::move(options), ShellFixture::Account::SignedOut)
    {}

private:
    QQuickItem *item(const QString &name) { return m_app.item(name); }
    QQuickItem *root() { return m_app.window()->contentItem(); }

    // Out of the way of every panel, so no glass shows its hovered look.
    void parkPointer()
    {
        QTest::mouseMove(m_app.window(), QPoint(m_app.window()->width() - 1, m_app.window()->height() - 1));
    }

    void verifyNamed(const char *screen)
    {
        parkPointer();
        const QStringList faults = unnamedControls(root());
        for (const QString &fault : faults)
            qWarning("%s: %s", screen, qPrintable(fault));
        QVERIFY2(faults.isEmpty(),
                 qPrintable(u"%1 controls without a name or role on the %2 screen (listed above)"_qs.arg(faults.size())
                                .arg(QString::fromLatin1(screen))));
    }

    void click(QQuickItem *target)
    {
        QVERIFY(target);
        QVERIFY(target->isVisible());
        const QPoint centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QTest::mouseClick(m_app.window(), Qt::LeftButton, {}, centre);
    }

    // Presses Tab until the focus comes round again and returns the
    // controls it stopped on, in order.
    QList<QQuickItem *> tabThrough(int atMost = 120)
    {
        QList<QQuickItem *> visited;
        for (int i = 0; i < atMost; ++i) {
            QTest::keyClick(m_app.window(), Qt::Key_Tab);
            QQuickItem *focused = m_app.window()->activeFocusItem();
            if (!focused)
                break;
            if (!visited.isEmpty() && focused == visited.first())
                break;
            visited.append(focused);
        }
        return visited;
    }

    // Tab reaches every named control under `scope`, and each shows that it
    // has the focus: text fields by their cursor, everything else by its ring.
    void verifyKeyboardReach(QQuickItem *scope, const char *screen)
    {
        QList<QQuickItem *> controls;
        const std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (!item->isVisible())
                return;
            if (isInteractive(item)) {
                QQuickItem *control = controlOf(item);
                QObject *attached = control ? accessibleOf(control) : nullptr;
                if (attached && !attached->property("ignored").toBool() && !controls.contains(control))
                    controls.append(control);
            }
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(scope);
        QVERIFY(!controls.isEmpty());

        const QList<QQuickItem *> visited = tabThrough();
        QStringList missed;
        QStringList unringed;
        for (QQuickItem *control : std::as_const(controls)) {
            const auto reached = std::find_if(visited.begin(), visited.end(), [&](QQuickItem *focused) {
                return focused == control || control->isAncestorOf(focused);
            });
            if (reached == visited.end()) {
                missed.append(describe(control));
                continue;
            }
            QQuickItem *focused = *reached;
            if (focused->inherits("QQuickTextInput") || focused->inherits("QQuickTextEdit"))
                continue;
            // The ring is judged while its control has the focus; a control
            // may hold the rings of others (a card and its close button).
            focused->forceActiveFocus(Qt::TabFocusReason);
            if (!hasVisibleRing(control))
                unringed.append(describe(control));
        }
        for (const QString &control : std::as_const(missed))
            qWarning("%s: Tab never reaches %s", screen, qPrintable(control));
        for (const QString &control : std::as_const(unringed))
            qWarning("%s: no focus ring on %s", screen, qPrintable(control));
        QVERIFY2(missed.isEmpty(), "Tab does not reach every control (listed above)");
        QVERIFY2(unringed.isEmpty(), "a focused control shows no focus ring (listed above)");
    }

    QRectF sceneRect(QQuickItem *item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); }

    // A long message at the bottom of the window; the content of the
    // screen ends above it.
    void verifyAboveMessageBar(QQuickItem *content)
    {
        m_app.services().messages()->show(
            u"Your sign-in can't be saved on this computer because no keychain is available. "
            "You will need to sign in again the next time you start the browser."_qs,
            60000);
        QQuickItem *bar = item(u"messageBar"_qs);
        QVERIFY(bar);
        QTRY_VERIFY(bar->opacity() == 1.0);
        QTRY_VERIFY2(sceneRect(content).bottom() <= sceneRect(bar).top(),
                     qPrintable(u"content ends at %1, the bar starts at %2"_qs.arg(sceneRect(content).bottom())
                                    .arg(sceneRect(bar).top())));
    }

    // Role and name of every named node a screen reader finds, from the
    // application down.
    static QList<QPair<QAccessible::Role, QString>> accessibleTree()
    {
        QList<QPair<QAccessible::Role, QString>> found;
        const std::function<void(QAccessibleInterface *, int)> walk = [&](QAccessibleInterface *node, int depth) {
            if (!node || depth > 60)
                return;
            const QString name = node->text(QAccessible::Name);
            if (!name.isEmpty())
                found.append({node->role(), name});
            for (int i = 0; i < node->childCount(); ++i)
                walk(node->child(i), depth + 1);
        };
        walk(QAccessible::queryAccessibleInterface(qApp), 0);
        return found;
    }

    static bool hasVisibleRing(QQuickItem *item)
    {
        if (item->objectName() == u"focusRing"_qs && item->isVisible())
            return true;
        const QList<QQuickItem *> children = item->childItems();
        return std::any_of(children.begin(), children.end(), [](QQuickItem *child) { return hasVisibleRing(child); });
    }

    bool waitShown(const QString &name)
    {
        return QTest::qWaitFor(
            [&] {
                QQuickItem *found = item(name);
                return found && found->isVisible();
            },
            30000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // As a screen reader's presence does: controls then publish their
        // names and roles.
        QAccessible::setActive(true);
        QVERIFY(m_app.start());
        QVERIFY(m_app.waitForLoginScreen());
    }

    // The tree a screen reader walks (the one the AT-SPI bridge serves),
    // from the application down: the window and the login form's controls
    // with their roles and names.
    void treeFromTheApplication()
    {
        QTest::qWait(700); // the entrance
        QAccessibleInterface *app = QAccessible::queryAccessibleInterface(qApp);
        QVERIFY(app);
        QVERIFY2(app->childCount() > 0, "the application lists no window");
        const QList<QPair<QAccessible::Role, QString>> found = accessibleTree();
        for (const auto &wanted :
             QList<QPair<QAccessible::Role, QString>>{{QAccessible::EditableText, u"Email Address"_qs},
                                                      {QAccessible::EditableText, u"Password"_qs},
                                                      {QAccessible::Button, u"LAUNCH HYPERBROWSER"_qs},
                                                      {QAccessible::Button, u"Continue with Google (In-App)"_qs},
                                                      {QAccessible::Link, u"Create a Nuvrela ID Account"_qs}})
            QVERIFY2(found.contains(wanted), qPrintable(wanted.second));
    }

    void accountScreens()
    {
        QTest::qWait(700); // the entrance
        verifyNamed("login");
        verifyKeyboardReach(item(u"loginScreen"_qs), "login");
        m_app.screenshot(u"fidelity-login"_qs);

        // The card moves up out of the message bar's way.
        verifyAboveMessageBar(item(u"accountPanel"_qs));
        parkPointer();
        QTest::qWait(300);
        m_app.screenshot(u"fidelity-login-message-bar"_qs);
        m_app.services().messages()->hide();

        click(item(u"signupLink"_qs));
        QVERIFY(waitShown(u"signupScreen"_qs));
        QTest::qWait(700);
        verifyNamed("sign-up");
        verifyKeyboardReach(item(u"signupScreen"_qs), "sign-up");
        m_app.screenshot(u"fidelity-signup"_qs);
    }

    void splash()
    {
        QFuture<AuthResponse> call =
            m_app.services().authClient()->signUp(ShellFixture::uniqueEmail(), ShellFixture::password);
        QVERIFY(QTest::qWaitFor([&] { return call.isFinished(); }, 30000));
        QVERIFY(call.result().ok());
        QVERIFY(waitShown(u"startupSplashScreen"_qs));
        verifyNamed("splash");

        // At the first change of stage the first message sinks and fades
        // while the second rises into its place: both are drawn, each with
        // its own words.
        QQuickItem *first = item(u"stageMessage"_qs);
        QQuickItem *second = item(u"stageMessageSecond"_qs);
        QVERIFY(first && second);
        QCOMPARE(first->property("text").toString(), u"Initializing Nuvrela Engine..."_qs);
        QVERIFY(QTest::qWaitFor(
            [&] { return second->property("text").toString() == u"Loading Privacy & Security Shield..."_qs; }, 5000));
        QCOMPARE(first->property("text").toString(), u"Initializing Nuvrela Engine..."_qs);
        // Mid-change for the picture, if the machine is quick enough to
        // catch it; the words are what is checked.
        static_cast<void>(QTest::qWaitFor([&] { return second->opacity() >= 0.5; }, 1000));
        m_app.screenshot(u"fidelity-splash-stage-change"_qs);
        QCOMPARE(first->property("text").toString(), u"Initializing Nuvrela Engine..."_qs);
        QTRY_VERIFY(second->opacity() == 1.0 && first->opacity() == 0.0);
        QCOMPARE(first->property("text").toString(), u"Initializing Nuvrela Engine..."_qs);
        QVERIFY(m_app.waitForShell());
    }

    void shellWithDashboard()
    {
        QVERIFY(waitShown(u"newTabDashboard"_qs));
        QTest::qWait(1200); // the dashboard's entrance
        verifyNamed("shell with dashboard");
        // The tab strip, the window buttons, the toolbar with its address
        // bar and the dashboard, as a screen reader lists them.
        const QList<QPair<QAccessible::Role, QString>> tree = accessibleTree();
        for (const auto &wanted :
             QList<QPair<QAccessible::Role, QString>>{{QAccessible::PageTab, u"New Tab"_qs},
                                                      {QAccessible::Button, u"New Tab"_qs},
                                                      {QAccessible::Button, u"Tab Overview: 1 tab"_qs},
                                                      {QAccessible::Button, u"Minimize"_qs},
                                                      {QAccessible::Button, u"Close"_qs},
                                                      {QAccessible::Button, u"Back"_qs},
                                                      {QAccessible::Button, u"Reload"_qs},
                                                      {QAccessible::EditableText, u"Address and search bar"_qs},
                                                      {QAccessible::Button, u"Nuvrel AI"_qs},
                                                      {QAccessible::Button, u"History"_qs},
                                                      {QAccessible::Button, u"Nuvrel Main Menu"_qs},
                                                      {QAccessible::Link, u"Import bookmarks now..."_qs},
                                                      {QAccessible::EditableText, u"Search"_qs},
                                                      {QAccessible::Button, u"GitHub"_qs},
                                                      {QAccessible::Button, u"Protect Now"_qs}})
            QVERIFY2(tree.contains(wanted), qPrintable(wanted.second));
        verifyKeyboardReach(item(u"browserShellScreen"_qs), "shell with dashboard");
        m_app.window()->activeFocusItem()->setFocus(false);
        parkPointer();
        m_app.screenshot(u"fidelity-dashboard"_qs);

        // Each statistic keeps its value on one line.
        QQuickItem *stats = item(u"statsCard"_qs);
        QVERIFY(stats);
        for (int i = 0; i < 3; ++i) {
            QQuickItem *value =
                ShellFixture::findItem(ShellFixture::findItem(stats, u"stat:%1"_qs.arg(i)), u"statValue"_qs);
            QVERIFY(value);
            QCOMPARE(value->property("lineCount").toInt(), 1);
            QVERIFY2(!value->property("truncated").toBool(), qPrintable(value->property("text").toString()));
        }

        // The page scrolls above the message bar, never under it.
        verifyAboveMessageBar(item(u"dashboardScroller"_qs));
        QQuickItem *scroller = item(u"dashboardScroller"_qs);
        // Scrolled to its end: the insight card and the cards under it lie
        // above the bar.
        const qreal end = scroller->property("contentHeight").toReal() - scroller->height();
        scroller->setProperty("contentY", std::max<qreal>(0, end));
        QTest::qWait(300);
        m_app.screenshot(u"fidelity-dashboard-insight-and-message-bar"_qs);
        m_app.services().messages()->hide();
        scroller->setProperty("contentY", 0);
    }

    void panelsDrawerAndDialogs_data()
    {
        QTest::addColumn<QByteArray>("flag");
        QTest::addColumn<QString>("shown");
        QTest::newRow("history") << QByteArray("showHistoryPanel") << u"historyPanel"_qs;
        QTest::newRow("bookmarks") << QByteArray("showBookmarksPanel") << u"bookmarksPanel"_qs;
        QTest::newRow("downloads") << QByteArray("showDownloadsPanel") << u"downloadsPanel"_qs;
        QTest::newRow("ai drawer") << QByteArray("showAiDrawer") << u"aiAssistantDrawer"_qs;
        QTest::newRow("tab overview") << QByteArray("showTabSwitcher") << u"tabSwitcherOverlay"_qs;
        QTest::newRow("vpn dialog") << QByteArray("showVpnDialog") << u"vpnSecurityDialog"_qs;
        QTest::newRow("settings dialog") << QByteArray("showSettings") << u"settingsModal"_qs;
    }

    void panelsDrawerAndDialogs()
    {
        QFETCH(QByteArray, flag);
        QFETCH(QString, shown);
        BrowserShellController *shell = m_app.shell();
        QVERIFY(shell->setProperty(flag.constData(), true));
        QVERIFY(waitShown(shown));
        QTest::qWait(700); // entrances
        verifyNamed(QTest::currentDataTag());
        verifyKeyboardReach(item(shown), QTest::currentDataTag());
        if (QQuickItem *focused = m_app.window()->activeFocusItem())
            focused->setFocus(false);
        // A panel's title is shown whole in its header.
        if (QQuickItem *title = ShellFixture::findItem(item(shown), u"panelTitle"_qs))
            QVERIFY2(!title->property("truncated").toBool(), qPrintable(title->property("text").toString()));
        m_app.screenshot(u"fidelity-"_qs + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
        QVERIFY(shell->setProperty(flag.constData(), false));
        QVERIFY(QTest::qWaitFor([&] {
            QQuickItem *found = item(shown);
            return !found || !found->isVisible();
        }));
    }

    void dialogsHoldTheKeyboard_data()
    {
        QTest::addColumn<QByteArray>("flag");
        QTest::addColumn<QString>("shown");
        QTest::newRow("vpn dialog") << QByteArray("showVpnDialog") << u"vpnSecurityDialog"_qs;
        QTest::newRow("settings dialog") << QByteArray("showSettings") << u"settingsModal"_qs;
    }

    // While a dialog is shown the keyboard stays in it: it takes the focus
    // when it opens, Tab and Shift+Tab go round its controls and never reach
    // the toolbar or the page behind, and the focus goes back to the address
    // bar once it is hidden.
    void dialogsHoldTheKeyboard()
    {
        QFETCH(QByteArray, flag);
        QFETCH(QString, shown);
        QQuickItem *address = item(u"addressField"_qs);
        click(address);
        QTRY_VERIFY(address->hasActiveFocus());

        BrowserShellController *shell = m_app.shell();
        QVERIFY(shell->setProperty(flag.constData(), true));
        QVERIFY(waitShown(shown));
        QQuickItem *dialog = item(shown);
        auto focusInDialog = [&] {
            QQuickItem *focused = m_app.window()->activeFocusItem();
            return focused && dialog->isAncestorOf(focused);
        };
        QTRY_VERIFY2(focusInDialog(), "the dialog does not take the focus when it opens");

        // More presses than the dialog has controls, both ways round.
        QSet<QQuickItem *> visited;
        for (const Qt::KeyboardModifiers modifiers :
             {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
            for (int i = 0; i < 60; ++i) {
                QTest::keyClick(m_app.window(), Qt::Key_Tab, modifiers);
                QQuickItem *focused = m_app.window()->activeFocusItem();
                QVERIFY2(focusInDialog(), qPrintable(u"press %1%2 left the dialog for %3"_qs.arg(i + 1)
                                                         .arg(modifiers ? u" with Shift"_qs : QString())
                                                         .arg(focused ? describe(focused) : u"nothing"_qs)));
                visited.insert(focused);
            }
        }
        QVERIFY2(visited.size() > 2, "Tab does not go round the dialog's controls");

        QVERIFY(shell->setProperty(flag.constData(), false));
        QTRY_VERIFY(!dialog->isVisible());
        QTRY_VERIFY2(address->hasActiveFocus(), "the focus does not go back to the address bar");
    }

    // Shown together, the panels lie on one another at the right edge:
    // history over bookmarks, downloads over both.
    void panelsStackAsListed()
    {
        BrowserShellController *shell = m_app.shell();
        shell->setShowBookmarksPanel(true);
        shell->setShowHistoryPanel(true);
        QVERIFY(waitShown(u"bookmarksPanel"_qs));
        QVERIFY(waitShown(u"historyPanel"_qs));
        QTest::qWait(400); // the slide-in
        QQuickItem *layer = item(u"libraryPanelsLayer"_qs);
        QVERIFY(layer);
        const QPointF inside(layer->width() - 100, layer->height() / 2);
        // The last-drawn panel under the point (a loader without its panel
        // draws nothing).
        auto topmost = [&]() -> QQuickItem * {
            const QList<QQuickItem *> children = layer->childItems();
            for (auto it = children.crbegin(); it != children.crend(); ++it) {
                auto *panel = qobject_cast<QQuickItem *>((*it)->property("item").value<QObject *>());
                if (panel && panel->isVisible() && panel->contains(panel->mapFromItem(layer, inside)))
                    return *it;
            }
            return nullptr;
        };
        QCOMPARE(topmost(), item(u"historyPanelLoader"_qs));
        m_app.screenshot(u"fidelity-panels-history-over-bookmarks"_qs);
        shell->setShowDownloadsPanel(true);
        QVERIFY(waitShown(u"downloadsPanel"_qs));
        QTRY_COMPARE(topmost(), item(u"downloadsPanelLoader"_qs));
        shell->setShowDownloadsPanel(false);
        shell->setShowHistoryPanel(false);
        QTRY_COMPARE(topmost(), item(u"bookmarksPanelLoader"_qs));
        shell->setShowBookmarksPanel(false);
    }

    void mainMenu()
    {
        click(item(u"mainMenuButton"_qs));
        QVERIFY(waitShown(u"menuEntry:history"_qs));
        QTest::qWait(400);
        verifyNamed("main menu");
        QTest::keyClick(m_app.window(), Qt::Key_Escape);
        QVERIFY(QTest::qWaitFor([&] {
            QQuickItem *entry = item(u"menuEntry:history"_qs);
            return !entry || !entry->isVisible();
        }));
    }

private:
    ShellFixture m_app;
};

int main(int argc, char *argv[])
{
    return runShellSuite<AccessibilityE2ETest>(argc, argv);
}

#include "tst_accessibility_e2e.moc"
