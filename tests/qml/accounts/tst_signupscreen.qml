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
        id: signupComponent
        SignupScreen {
            anchors.fill: parent
        }
    }

    SignalSpy {
        id: backSpy
        signalName: "back"
    }

    TestCase {
        name: "SignupScreen"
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

        function fill(name, text) {
            find(find(screen, name), "input").text = text;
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
            screen = createTemporaryObject(signupComponent, scene);
            backSpy.target = screen;
            backSpy.clear();
            wait(1200);
        }

        function test_validatorsRunOnSubmit_data() {
            return [
                { tag: "all empty", name: "", email: "", password: "", nameError: "Display name is required",
                  emailError: "Enter a valid email", passwordError: "Password must be at least 6 characters",
                  sent: false },
                { tag: "five characters", name: "Ada", email: "ada@example.com", password: "12345",
                  nameError: "", emailError: "", passwordError: "Password must be at least 6 characters",
                  sent: false },
                { tag: "no @", name: "Ada", email: "ada", password: "123456", nameError: "",
                  emailError: "Enter a valid email", passwordError: "", sent: false },
                { tag: "valid", name: "  Ada Lovelace ", email: " ada@example.com ", password: " 123456",
                  nameError: "", emailError: "", passwordError: "", sent: true, sentName: "Ada Lovelace",
                  sentEmail: "ada@example.com", sentPassword: " 123456" },
                { tag: "a name of spaces passes and is sent empty", name: "   ", email: "a@b", password: "123456",
                  nameError: "", emailError: "", passwordError: "", sent: true, sentName: "", sentEmail: "a@b",
                  sentPassword: "123456" },
            ];
        }

        function test_validatorsRunOnSubmit(data) {
            fill("displayNameField", data.name);
            fill("emailField", data.email);
            fill("passwordField", data.password);
            press("signupSubmit");
            compare(find(screen, "displayNameField").errorText, data.nameError);
            compare(find(screen, "emailField").errorText, data.emailError);
            compare(find(screen, "passwordField").errorText, data.passwordError);
            if (!data.sent) {
                wait(100);
                compare(AccountsHarness.signUpCount(), 0);
                return;
            }
            tryVerify(() => AccountsHarness.signUpCount() === 1, 10000);
            const body = AccountsHarness.lastSignUp();
            compare(body.email, data.sentEmail);
            compare(body.password, data.sentPassword);
            compare(body.data.display_name, data.sentName);
        }

        function test_busyIgnoresClicksButTheLinkStaysActive() {
            AccountsHarness.answerWithError(422, "user_already_exists", "User already registered", 2500);
            fill("displayNameField", "Ada");
            fill("emailField", "ada@example.com");
            fill("passwordField", "secret-1");
            press("signupSubmit");
            tryVerify(() => screen.busy, 5000);
            verify(find(screen, "busySpinner").visible);
            tryVerify(() => AccountsHarness.signUpCount() === 1, 10000);
            press("signupSubmit");
            wait(200);
            compare(AccountsHarness.signUpCount(), 1);
            press("signinLink");
            compare(backSpy.count, 1);
            // The failure arrives as a red bar with the service's text.
            tryVerify(() => MessageBar.visible, 10000);
            verify(MessageBar.text.indexOf("User already registered") >= 0, MessageBar.text);
            compare(MessageBar.background, Qt.color("#FF5252"));
        }

        function test_welcomeBarWhenSignedIn() {
            fill("displayNameField", "Ada");
            fill("emailField", "ada@example.com");
            fill("passwordField", "secret-1");
            press("signupSubmit");
            tryCompare(AuthNotifier, "isAuthenticated", true, 10000);
            tryVerify(() => MessageBar.visible, 5000);
            compare(MessageBar.text, "Account registered successfully! Welcome to Nuvrela.");
            compare(MessageBar.background, Qt.color("#4CAF50"));
        }
    }
}
