import QtQuick
import QtTest
import Nuvrela.Authentication
import Nuvrela.Platform
import Nuvrela.TestSupport

Item {
    id: scene
    width: 1000
    height: 860

    Component {
        id: loginComponent
        LoginScreen {
            anchors.fill: parent
            // The real window embeds the web engine, which these view tests
            // do not start; the end-to-end suite opens it.
            overlay: Component {
                Item { objectName: "googleWindowStandIn" }
            }
        }
    }

    SignalSpy {
        id: openSignupSpy
        signalName: "openSignup"
    }

    TestCase {
        name: "LoginScreen"
        when: windowShown

        property var screen: null

        function find(item, name) {
            if (!item)
                return null;
            if (item.objectName === name)
                return item;
            for (let i = 0; i < item.children.length; ++i) {
                const found = find(item.children[i], name);
                if (found)
                    return found;
            }
            return null;
        }

        function field(name) {
            return find(find(screen, name), "input");
        }

        function fill(name, text) {
            field(name).text = text;
        }

        function press(name) {
            const target = find(screen, name);
            verify(target, name);
            mouseClick(target);
        }

        function initTestCase() {
            verify(AccountsHarness.start());
        }

        function init() {
            AccountsHarness.signOut();
            AccountsHarness.answerWithSession();
            AccountsHarness.clearRequests();
            MessageBar.hide();
            screen = createTemporaryObject(loginComponent, scene);
            openSignupSpy.target = screen;
            openSignupSpy.clear();
            // Past the staggered entrance.
            wait(1200);
        }

        function test_validatorsRunOnSubmit_data() {
            return [
                { tag: "both empty", email: "", password: "", emailError: "Enter a valid email",
                  passwordError: "Password too short", sent: false },
                { tag: "no @", email: "ada.example.com", password: "secret-1", emailError: "Enter a valid email",
                  passwordError: "", sent: false },
                { tag: "five characters", email: "ada@example.com", password: "12345", emailError: "",
                  passwordError: "Password too short", sent: false },
                { tag: "six characters", email: "ada@example.com", password: "123456", emailError: "",
                  passwordError: "", sent: true, sentEmail: "ada@example.com", sentPassword: "123456" },
                { tag: "a lone @ passes", email: "@", password: "123456", emailError: "", passwordError: "",
                  sent: true, sentEmail: "@", sentPassword: "123456" },
                { tag: "address trimmed, password as typed", email: "  ada@example.com\t", password: " pass word ",
                  emailError: "", passwordError: "", sent: true, sentEmail: "ada@example.com",
                  sentPassword: " pass word " },
            ];
        }

        function test_validatorsRunOnSubmit(data) {
            fill("emailField", data.email);
            fill("passwordField", data.password);
            // Nothing is checked while typing.
            compare(find(screen, "emailField").errorText, "");
            compare(find(screen, "passwordField").errorText, "");
            press("loginSubmit");
            compare(find(screen, "emailField").errorText, data.emailError);
            compare(find(screen, "passwordField").errorText, data.passwordError);
            if (!data.sent) {
                wait(100);
                compare(AccountsHarness.signInCount(), 0);
                return;
            }
            tryVerify(() => AccountsHarness.signInCount() === 1, 10000);
            const body = AccountsHarness.lastSignIn();
            compare(body.email, data.sentEmail);
            compare(body.password, data.sentPassword);
        }

        // The whole form by keyboard: type the address, Tab to the password,
        // Enter sends.
        function test_keyboardOnly() {
            field("emailField").forceActiveFocus();
            for (const c of "ada@example.com")
                keyClick(c);
            keyClick(Qt.Key_Tab);
            verify(field("passwordField").activeFocus, "Tab moves to the password");
            for (const c of "123456")
                keyClick(c);
            keyClick(Qt.Key_Tab, Qt.ShiftModifier);
            verify(field("emailField").activeFocus, "Shift+Tab moves back");
            keyClick(Qt.Key_Tab);
            keyClick(Qt.Key_Return);
            tryVerify(() => AccountsHarness.signInCount() === 1, 10000);
            compare(AccountsHarness.lastSignIn().email, "ada@example.com");
            compare(AccountsHarness.lastSignIn().password, "123456");
        }

        function test_busyIgnoresClicksButLinksStayActive() {
            AccountsHarness.answerWithError(400, "invalid_credentials", "Invalid login credentials", 2500);
            fill("emailField", "ada@example.com");
            fill("passwordField", "secret-1");
            press("loginSubmit");
            tryVerify(() => screen.busy, 5000);
            verify(find(screen, "busySpinner").visible);
            tryVerify(() => AccountsHarness.signInCount() === 1, 10000);
            // A second click and the Google button do nothing while busy.
            press("loginSubmit");
            press("googleButton");
            wait(200);
            verify(!screen.state.showGoogleModal);
            compare(AccountsHarness.signInCount(), 1);
            // The link to the sign-up page still works.
            press("signupLink");
            compare(openSignupSpy.count, 1);
            tryVerify(() => !screen.busy, 10000);
            verify(!find(screen, "busySpinner").visible);
        }

        function test_failureShowsTheServiceMessageInARedBar() {
            AccountsHarness.answerWithError(400, "invalid_credentials", "Invalid login credentials");
            fill("emailField", "ada@example.com");
            fill("passwordField", "wrong-password");
            press("loginSubmit");
            tryVerify(() => MessageBar.visible, 10000);
            verify(MessageBar.text.indexOf("Invalid login credentials") >= 0, MessageBar.text);
            compare(MessageBar.background, Qt.color("#FF5252"));
            // The same failure again shows the bar again.
            MessageBar.hide();
            press("loginSubmit");
            tryVerify(() => MessageBar.visible, 10000);
            verify(MessageBar.text.indexOf("Invalid login credentials") >= 0);
        }

        function test_googleButtonOpensTheWindow() {
            press("googleButton");
            tryVerify(() => screen.state.showGoogleModal, 5000);
            const url = screen.state.googleAuthUrl.toString();
            verify(url.indexOf("/auth/v1/authorize?") > 0, url);
            verify(url.indexOf("provider=google") > 0);
            verify(url.indexOf("code_challenge=") > 0);
            verify(screen.overlayItem && screen.overlayItem.objectName === "googleWindowStandIn");
            screen.state.closeGoogleModal();
            verify(!screen.state.showGoogleModal);
            verify(!screen.overlayItem);
        }

        function test_confirmationNoticeAfterSignUp() {
            AccountsHarness.answerWithUserOnly();
            AuthNotifier.signup("new@example.com", "secret-1", "New");
            tryCompare(AuthNotifier, "status", "unauthenticated", 10000);
            verify(AuthNotifier.notice.length > 0);
            const notice = find(screen, "loginNotice");
            verify(notice.visible);
            compare(notice.text, AuthNotifier.notice);
            verify(MessageBar.visible);
            compare(MessageBar.text, AuthNotifier.notice);
        }

        // The form is drawn as it is now: typed text and the entrance's end
        // state show (the panel keeps its form in one texture, redrawn when
        // the form changes), in a fresh screen as in one made after another.
        function test_formDrawnAsItIs_data() {
            return [ { tag: "first screen" }, { tag: "next screen" } ];
        }

        function test_formDrawnAsItIs() {
            // The test runner crops a grab by the item's own position, so
            // grab the scene and look where the item is in it.
            const count = (item, image, test) => {
                const at = item.mapToItem(scene, 0, 0);
                let n = 0;
                for (let x = 0; x < item.width; x += 2) {
                    for (let y = 0; y < item.height; y += 2)
                        n += test(image, at.x + x, at.y + y) ? 1 : 0;
                }
                return n;
            };
            // Once the entrance has played, the form is kept in a texture.
            tryVerify(() => find(screen, "accountPanel").cacheContent, 3000);
            const box = find(screen, "emailField");
            const blank = grabImage(scene);
            field("emailField").forceActiveFocus();
            fill("emailField", "mmmmmmmmmmmmmmmm@example.com");
            field("emailField").cursorVisible = false;
            wait(400);
            const typed = grabImage(scene);
            const changed = count(box, typed, (image, x, y) => !Qt.colorEqual(image.pixel(x, y), blank.pixel(x, y)));
            verify(changed > 100, "typed text drawn (" + changed + " pixels changed)");

            // The last fading element of the entrance, fully drawn.
            const bright = count(find(screen, "signupLink"), typed, (image, x, y) => image.pixel(x, y).g > 0.7);
            verify(bright > 20, "sign-up link drawn (" + bright + " bright pixels)");
        }
    }
}
