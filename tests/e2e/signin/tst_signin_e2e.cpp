/*
 * Drives the sign-in flow through one running browser: the slots click and type in the real login
 * and sign-up screens, then check both what is shown and what the gate, the auth notifier and the
 * tab list report. Qt Test runs the slots in the order they are declared, and each starts from the
 * screen the one before it left. The sign-up slot stores the address that the sign-out,
 * wrong-password and duplicate sign-up slots use again. The Google slots come last and need the
 * login screen; the final one ends signed in.
 */
#include "ShellSuite.h"

#include "AuthNotifier.h"
#include "MessageBar.h"
#include "SignInGate.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

using namespace nuvrela;
using namespace nuvrela::test;

// Signing up, signing in and out, and the Google window, in the real browser
// against the dev server.
class SignInE2ETest : public ShellSuite
{
    Q_OBJECT

public:
    // The browser starts without an account, so the first slot meets the login screen and the
    // sign-up slot can create the user itself.
    explicit SignInE2ETest(StartupOptions options)
        : ShellSuite(std::move(options), ShellFixture::Account::SignedOut)
    {}

private:
    // Looks in one named screen because the login and sign-up screens both have an emailField and
    // a passwordField. The screen is looked up on every call, so the result belongs to the
    // instance that exists now, even after a sign-out has built a new one.
    QQuickItem *within(const QString &screen, const QString &name)
    {
        return ShellFixture::findItem(m_app.item(screen), name);
    }

    // Clicks into a form field of `screen` and types `text`.
    void type(const QString &screen, const QString &field, const QString &text)
    {
        QQuickItem *box = within(screen, field);
        // A failed check in this helper returns from the helper only: the test is marked as
        // failed, but the calling slot runs on.
        QVERIFY2(box, qPrintable(field));
        // The named field is a wrapper; the focus and the text belong to the item called "input"
        // inside it.
        QQuickItem *input = ShellFixture::findItem(box, u"input"_qs);
        QVERIFY(input);
        click(input);
        // Key clicks go to the window, which hands them to the item with the active focus, so
        // typing has to wait for it.
        QTRY_VERIFY(input->hasActiveFocus());
        // Works for Latin-1 text only, as toLatin1() gives 0 for any other character.
        for (const QChar c : QString(text))
            QTest::keyClick(m_app.window(), c.toLatin1());
        // Compares the whole content, so the field has to be empty before the typing starts.
        QTRY_COMPARE(input->property("text").toString(), text);
    }

    // The result of the lookup is used directly, so the screen and its field must exist; callers
    // wait for the screen first.
    QString fieldText(const QString &screen, const QString &field)
    {
        return ShellFixture::findItem(within(screen, field), u"input"_qs)->property("text").toString();
    }

    bool loginShown()
    {
        QQuickItem *login = m_app.item(u"loginScreen"_qs);
        return login && login->isVisible();
    }

    // Waits until the entrance animations have settled: the login screen's
    // staggered entrance ends about 1.1 s after it appears, and slow software
    // frames can stretch it a little.
    void settle() { QTest::qWait(2000); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_pages.listen());
        m_pages.setPage(u"/one.html"_qs, page("Page One"));
        m_pages.setPage(u"/two.html"_qs, page("Page Two"));
        QVERIFY(m_app.start());
    }

    void withoutSessionOnlyTheLoginScreen()
    {
        QVERIFY(m_app.waitForLoginScreen());
        QCOMPARE(m_app.services().gate()->location(), u"/login"_qs);
        // Asks that the shell and the splash cannot be found at all, which is stricter than their
        // being hidden.
        QVERIFY(!m_app.item(u"browserShellScreen"_qs));
        QVERIFY(!m_app.item(u"startupSplashScreen"_qs));
        settle();
        m_app.screenshot(u"signin-login"_qs);
    }

    void newUserSignsUpAndReachesTheShellThroughTheSplash()
    {
        QVERIFY(m_app.waitForLoginScreen());
        click(within(u"loginScreen"_qs, u"signupLink"_qs));
        QTRY_VERIFY(m_app.item(u"signupScreen"_qs) && m_app.item(u"signupScreen"_qs)->isVisible());
        settle();
        // The validators run on submit only.
        click(within(u"signupScreen"_qs, u"signupSubmit"_qs));
        QTRY_VERIFY(within(u"signupScreen"_qs, u"displayNameField"_qs)->property("errorText").toString() ==
                    u"Display name is required"_qs);
        m_app.screenshot(u"signin-signup-validation"_qs);

        // A new address lets this sign-up succeed; duplicateSignupKeepsTheForm() later sends the
        // same one again to be refused. It is set before the typing because the field and the
        // later checks both read it.
        m_email = ShellFixture::uniqueEmail();
        type(u"signupScreen"_qs, u"displayNameField"_qs, u"Ada Lovelace"_qs);
        type(u"signupScreen"_qs, u"emailField"_qs, m_email);
        type(u"signupScreen"_qs, u"passwordField"_qs, ShellFixture::password);
        m_app.screenshot(u"signin-signup"_qs);
        // Noted before submitting, since the way through the splash to the shell must neither add
        // nor drop a tab.
        const int tabs = m_app.tabs().count();
        click(within(u"signupScreen"_qs, u"signupSubmit"_qs));

        // The splash plays first, then the shell.
        QTRY_VERIFY_WITH_TIMEOUT(m_app.item(u"startupSplashScreen"_qs), 30000);
        QTest::qWait(2300);
        m_app.screenshot(u"signin-splash"_qs);
        QVERIFY(m_app.waitForShell());
        QCOMPARE(m_app.services().gate()->location(), u"/"_qs);
        QCOMPARE(m_app.services().auth()->userEmail(), m_email);
        QCOMPARE(m_app.services().auth()->userDisplayName(), u"Ada Lovelace"_qs);
        QCOMPARE(m_app.tabs().count(), tabs);
        m_app.screenshot(u"signin-shell"_qs);
    }

    // Needs the shell that the sign-up slot left on screen. The tabs, the active id and a request
    // count are noted before signing out and compared after signing in again, so the test tells
    // restored tabs from merely similar ones.
    void exitAndLogoutClosesThePagesAndSigningBackInBringsThemBack()
    {
        QVERIFY(m_app.shellShown());
        QVERIFY(m_app.openAndWait(m_pages.url(u"/one.html"_qs), u"Page One"_qs));
        // Page Two gets a tab of its own, so that both pages are open when the account signs out.
        m_app.tabs().addTab();
        QVERIFY(m_app.openAndWait(m_pages.url(u"/two.html"_qs), u"Page Two"_qs));
        const QList<TabItem> before = m_app.tabs().tabs();
        const QString active = m_app.tabs().activeTabId();
        // The server's count keeps growing, so only the difference matters: if it is 1 here, the
        // last check of this slot needs at least 2.
        const int loadsOfOne = m_pages.requestCount(u"/one.html"_qs);

        click(item(u"mainMenuButton"_qs));
        QQuickItem *entry = nullptr;
        // The macro evaluates its expression again until it holds, so the assignment repeats the
        // lookup until the menu has created the entry. The && keeps isVisible() from being called
        // on null.
        QTRY_VERIFY((entry = m_app.item(u"menuEntry:logout"_qs)) && entry->isVisible());
        QTest::qWait(300);
        click(entry);
        QVERIFY(m_app.waitForLoginScreen());
        QCOMPARE(m_app.services().gate()->location(), u"/login"_qs);
        QVERIFY(!m_app.services().auth()->isAuthenticated());
        settle();
        // A fresh login screen: empty fields.
        QCOMPARE(fieldText(u"loginScreen"_qs, u"emailField"_qs), QString());
        QCOMPARE(fieldText(u"loginScreen"_qs, u"passwordField"_qs), QString());
        // Every page of the account is closed: one blank tab is left.
        QCOMPARE(m_app.tabs().count(), 1);
        QCOMPARE(m_app.tabs().activeTab().url(), TabItem::blankUrl);
        // The page item of the formerly active tab must be gone, not just out of sight.
        QVERIFY(!m_app.webPage(active));

        type(u"loginScreen"_qs, u"emailField"_qs, m_email);
        type(u"loginScreen"_qs, u"passwordField"_qs, ShellFixture::password);
        // type() left the focus in the password field, so Return submits the form from there
        // without the button.
        QTest::keyClick(m_app.window(), Qt::Key_Return);
        QVERIFY(m_app.waitForShell());
        // The same tabs, the same active one; their pages load again.
        QCOMPARE(m_app.tabs().count(), before.size());
        // The count was compared just above, and a mismatch would have ended the slot, so at(i)
        // stays in range.
        for (int i = 0; i < before.size(); ++i) {
            QCOMPARE(m_app.tabs().tabs().at(i).id(), before.at(i).id());
            QCOMPARE(m_app.tabs().tabs().at(i).url(), before.at(i).url());
        }
        QCOMPARE(m_app.tabs().activeTabId(), active);
        // Page One is in a background tab, so a new request for it shows that more than the active
        // page is loaded again.
        QTRY_VERIFY_WITH_TIMEOUT(m_pages.requestCount(u"/one.html"_qs) > loadsOfOne, 30000);
    }

    // A wrong password: the service's own words, and the login screen keeps
    // the typed address (the same screen, not a fresh one).
    void wrongPasswordKeepsTheAddressAndShowsTheServiceMessage()
    {
        m_app.services().auth()->logout();
        QVERIFY(m_app.waitForLoginScreen());
        settle();
        // The pointer and the gate's generation are kept to prove afterwards that the failed
        // attempt did not replace the screen. Equal field text alone would not show that.
        QQuickItem *screen = m_app.item(u"loginScreen"_qs);
        const int generation = m_app.services().gate()->generation();
        type(u"loginScreen"_qs, u"emailField"_qs, m_email);
        type(u"loginScreen"_qs, u"passwordField"_qs, u"not-the-password"_qs);
        MessageBar *bar = m_app.services().messages();
        // Hidden first, so that the message awaited below must come from this attempt.
        bar->hide();
        click(within(u"loginScreen"_qs, u"loginSubmit"_qs));
        QTRY_VERIFY_WITH_TIMEOUT(bar->isVisible() && bar->text() == u"Invalid login credentials"_qs, 30000);
        QCOMPARE(bar->background(), QColor::fromRgba(0xFFFF5252));
        QCOMPARE(m_app.services().auth()->statusName(), u"error"_qs);
        QCOMPARE(m_app.services().gate()->generation(), generation);
        QCOMPARE(m_app.item(u"loginScreen"_qs), screen);
        QCOMPARE(fieldText(u"loginScreen"_qs, u"emailField"_qs), m_email);
        QQuickItem *view = m_app.item(u"messageBar"_qs);
        // The bar's own state can say visible while its item is still fading in; the picture waits
        // for full opacity.
        QTRY_VERIFY(view->isVisible() && view->opacity() == 1.0);
        m_app.screenshot(u"accounts-wrong-password"_qs);
        // The screen works again.
        QTRY_VERIFY(!within(u"loginScreen"_qs, u"busySpinner"_qs)->isVisible());
    }

    // Signing up with an address already registered: the sign-up screen
    // stays with everything typed and says why.
    void duplicateSignupKeepsTheForm()
    {
        QVERIFY(m_app.waitForLoginScreen());
        click(within(u"loginScreen"_qs, u"signupLink"_qs));
        QTRY_VERIFY(m_app.item(u"signupScreen"_qs) && m_app.item(u"signupScreen"_qs)->isVisible());
        settle();
        type(u"signupScreen"_qs, u"displayNameField"_qs, u"Ada Again"_qs);
        type(u"signupScreen"_qs, u"emailField"_qs, m_email);
        type(u"signupScreen"_qs, u"passwordField"_qs, ShellFixture::password);
        MessageBar *bar = m_app.services().messages();
        bar->hide();
        click(within(u"signupScreen"_qs, u"signupSubmit"_qs));
        QTRY_VERIFY_WITH_TIMEOUT(bar->isVisible() && bar->text() == u"User already registered"_qs, 30000);
        QTRY_VERIFY(m_app.item(u"signupScreen"_qs) && m_app.item(u"signupScreen"_qs)->isVisible());
        QCOMPARE(fieldText(u"signupScreen"_qs, u"displayNameField"_qs), u"Ada Again"_qs);
        QCOMPARE(fieldText(u"signupScreen"_qs, u"emailField"_qs), m_email);
        QTest::qWait(400);
        m_app.screenshot(u"accounts-duplicate-signup"_qs);
        // Goes back to the login screen, where the next slot begins.
        click(within(u"signupScreen"_qs, u"signinLink"_qs));
        QVERIFY(m_app.waitForLoginScreen());
    }

    // Tab and Shift+Tab go round the Google window's close button and its
    // page's fields as in a modal dialog, never to the login form behind it;
    // Escape closes the window, from the page too.
    void googleWindowKeepsTheKeyboard()
    {
        QVERIFY(m_app.waitForLoginScreen());
        settle();
        click(within(u"loginScreen"_qs, u"googleButton"_qs));
        QQuickItem *modal = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((modal = m_app.item(u"googleAuthModal"_qs)) && modal->isVisible(), 30000);
        QQuickItem *view = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((view = ShellFixture::findItem(modal, u"googleWebView"_qs)), 30000);
        // The title shows that the consent page has arrived; a script run earlier would be lost
        // when that page loads.
        QTRY_COMPARE_WITH_TIMEOUT(view->property("title").toString(), u"Sign in with Google"_qs, 30000);
        QQuickItem *close = ShellFixture::findItem(modal, u"googleModalClose"_qs);
        QVERIFY(close);
        // The page tells which of its fields has the focus in its title.
        QVERIFY(QMetaObject::invokeMethod(
            view, "runJavaScript",
            Q_ARG(QString, u"document.addEventListener('focusin', e => document.title = 'focus:' + e.target.id);"
                           "document.addEventListener('focusout', () => document.title = 'focus:none');"
                           "document.title = 'focus:none';"_qs)));
        // runJavaScript returns before the script has run. Setting this title is the script's last
        // statement, so seeing it means both listeners are in place.
        QTRY_COMPARE_WITH_TIMEOUT(view->property("title").toString(), u"focus:none"_qs, 10000);
        QQuickWindow *window = m_app.window();
        // The close button holds the focus first, which is the starting point of the rounds below.
        QTRY_COMPARE(window->activeFocusItem(), close);

        // The active focus item may be the web view itself or an item inside it, so both count.
        const auto inView = [&] {
            QQuickItem *focused = window->activeFocusItem();
            return focused && (focused == view || view->isAncestorOf(focused));
        };
        // Where each press leads, "close" being the window's close button.
        const struct
        {
            bool backward;
            // The rounds join up: Tab leads from close through email, continue, cancel and close
            // to email. Shift+Tab then starts at email, reaches close first and ends on close
            // again. Changing one list or their order changes where the other must begin.
            QStringList stops;
        } rounds[] = {
            {false, {u"email"_qs, u"continue"_qs, u"cancel"_qs, u"close"_qs, u"email"_qs}},
            {true, {u"close"_qs, u"cancel"_qs, u"continue"_qs, u"email"_qs, u"close"_qs}},
        };
        for (const auto &round : rounds) {
            for (const QString &stop : round.stops) {
                // Qt reports Shift+Tab as Key_Backtab with the Shift modifier, not as Key_Tab.
                if (round.backward)
                    QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
                else
                    QTest::keyClick(window, Qt::Key_Tab);
                if (stop == u"close"_qs) {
                    QTRY_COMPARE_WITH_TIMEOUT(window->activeFocusItem(), close, 10000);
                    // The page must have lost its focus too, otherwise two places would seem to
                    // hold the keyboard.
                    QTRY_COMPARE_WITH_TIMEOUT(view->property("title").toString(), u"focus:none"_qs, 10000);
                } else {
                    // The title names the field inside the page, which Qt's focus item cannot
                    // tell; inView() then checks the Qt side.
                    QTRY_COMPARE_WITH_TIMEOUT(view->property("title").toString(), u"focus:"_qs + stop, 10000);
                    QVERIFY(inView());
                }
                // And it stays in the window, never in the login form behind.
                QTest::qWait(200);
                QVERIFY2(modal->isAncestorOf(window->activeFocusItem()),
                         qPrintable(window->activeFocusItem() ? window->activeFocusItem()->objectName() : QString()));
            }
        }
        m_app.screenshot(u"accounts-google-keyboard"_qs);

        // The focus is on the page's e-mail field now.
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!m_app.item(u"googleAuthModal"_qs), 30000);
        QVERIFY(m_app.waitForLoginScreen());
        QVERIFY(!m_app.services().auth()->isAuthenticated());
        // The keyboard is back on the login screen.
        QTRY_VERIFY(m_app.item(u"loginScreen"_qs)->isAncestorOf(window->activeFocusItem()));
    }

    // Cancel on the consent page closes the window the first time.
    void googleCancelClosesTheWindow()
    {
        QVERIFY(m_app.waitForLoginScreen());
        settle();
        click(within(u"loginScreen"_qs, u"googleButton"_qs));
        QQuickItem *modal = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((modal = m_app.item(u"googleAuthModal"_qs)) && modal->isVisible(), 30000);
        QQuickItem *view = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((view = ShellFixture::findItem(modal, u"googleWebView"_qs)), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(view->property("title").toString(), u"Sign in with Google"_qs, 30000);
        // Clicks the button through the page's own document, so neither its position nor the focus
        // matters.
        QVERIFY(QMetaObject::invokeMethod(view, "runJavaScript",
                                          Q_ARG(QString, u"document.getElementById('cancel').click();"_qs)));
        QTRY_VERIFY_WITH_TIMEOUT(!m_app.item(u"googleAuthModal"_qs), 30000);
        QVERIFY(m_app.waitForLoginScreen());
        QVERIFY(!m_app.services().auth()->isAuthenticated());
        m_app.screenshot(u"accounts-google-cancelled"_qs);
    }

    // Runs after the other Google slots because it ends signed in, while they need the login
    // screen.
    void googleButtonOpensTheConsentPageAndContinueEndsInTheShell()
    {
        QVERIFY(m_app.waitForLoginScreen());
        settle();
        click(within(u"loginScreen"_qs, u"googleButton"_qs));
        QQuickItem *modal = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((modal = m_app.item(u"googleAuthModal"_qs)) && modal->isVisible(), 30000);
        // The state is fetched with findChild() as a plain QObject; its isLoading property is what
        // the test waits on before it expects the progress item to be hidden.
        QObject *state = modal->findChild<QObject *>(u"googleAuthModalState"_qs);
        QVERIFY(state);
        QQuickItem *view = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((view = ShellFixture::findItem(modal, u"googleWebView"_qs)), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!state->property("isLoading").toBool(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(view->property("title").toString(), u"Sign in with Google"_qs, 30000);
        QVERIFY(!ShellFixture::findItem(modal, u"googleProgress"_qs)->isVisible());
        // The window keeps nothing on disk (nobody is signed in yet), and its
        // agent is a desktop browser's on this engine, without the toolkit's
        // token.
        QObject *profile = view->property("profile").value<QObject *>();
        QVERIFY(profile);
        QVERIFY(profile->property("offTheRecord").toBool());
        const QString agent = profile->property("httpUserAgent").toString();
        QVERIFY2(agent.contains(u"Chrome/"_qs) && !agent.contains(u"QtWebEngine"_qs), qPrintable(agent));
        QTest::qWait(500);
        m_app.screenshot(u"accounts-google-consent"_qs);

        // Enter in the e-mail field continues.
        view->forceActiveFocus();
        // Keys reach the field through two levels of focus: the view has to be active in the
        // window, and the field has to be focused inside the page.
        QTRY_VERIFY(view->hasActiveFocus());
        QTest::qWait(300);
        QVERIFY(QMetaObject::invokeMethod(view, "runJavaScript",
                                          Q_ARG(QString, u"document.getElementById('email').focus();"_qs)));
        // No title reports the field's focus here, so a fixed wait lets the script run before the
        // typing.
        QTest::qWait(300);
        for (const char c : QByteArrayLiteral("google-e2e@example.com"))
            QTest::keyClick(m_app.window(), c);
        QTest::keyClick(m_app.window(), Qt::Key_Return);
        QVERIFY(m_app.waitForShell());
        // Matching the typed address shows that the field's content, and not some default, decided
        // the account.
        QCOMPARE(m_app.services().auth()->userEmail(), u"google-e2e@example.com"_qs);
        QVERIFY(!m_app.item(u"googleAuthModal"_qs));
    }

private:
    // One server for all slots, so its request counts add up across them.
    PageServer m_pages;
    // Empty until the sign-up slot has run, so the slots that type it cannot be run without that
    // one.
    QString m_email;
};

int main(int argc, char *argv[])
{
    return runShellSuite<SignInE2ETest>(argc, argv);
}

#include "tst_signin_e2e.moc"
