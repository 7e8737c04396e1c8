import QtQuick
import QtTest
import Nuvrela.Browser
import Nuvrela.Theme
import Nuvrela.TestSupport

Item {
    id: scene
    width: 800
    height: 500

    HistoryFixture {
        id: history
    }

    Component {
        id: barComponent
        AddressBarOmnibox {
            x: 20
            y: 20
            width: 600
            height: 36
            currentUrl: "about:blank"
            isBookmarked: false
        }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    // Somewhere to put the focus that is not the field.
    FocusScope {
        id: elsewhere
        x: 700
        y: 400
        width: 50
        height: 50
    }

    TestCase {
        id: test
        name: "AddressBarOmnibox"
        when: windowShown

        property var bar
        property var navigated
        property var starred

        function init() {
            history.open();
            tryCompare(history, "ready", true);
            bar = createTemporaryObject(barComponent, scene);
            verify(bar);
            navigated = createTemporaryObject(spyComponent, test, { target: bar, signalName: "navigate" });
            starred = createTemporaryObject(spyComponent, test, { target: bar, signalName: "toggleBookmark" });
            waitForRendering(bar);
        }

        function cleanup() {
            elsewhere.forceActiveFocus();
            history.close();
        }

        function field() {
            return bar.field;
        }

        function focusField() {
            mouseClick(field(), 10, field().height / 2);
            tryVerify(() => field().activeFocus);
        }

        function typeText(text) {
            for (let i = 0; i < text.length; ++i)
                keyClick(text[i]);
        }

        function suggestionUrls() {
            const model = bar.controller.suggestions;
            const urls = [];
            for (let i = 0; i < model.count; ++i)
                urls.push(model.urlAt(i));
            return urls;
        }

        // Visits one to eight, visit n made 100 - n seconds ago: the higher
        // the number, the newer the visit and the larger its record id.
        function addNumberedVisits() {
            const titles = ["Wiki home", "News", "WIKIPEDIA main", "Shop", "Cats - wiki",
                            "Mail", "wikiwiki", "Docs"];
            for (let n = 1; n <= titles.length; ++n)
                history.addVisit(titles[n - 1], "https://site" + n + ".example/", 100 - n);
            // Same address twice: listed twice.
            history.addVisit("Weather", "https://wiki.example/same", 10);
            history.addVisit("Weather again", "https://wiki.example/same", 5);
        }

        function test_blankTabShowsHint() {
            compare(field().text, "");
            compare(field().placeholderText, "Search or enter address...");
            // Readable as text (4.5:1), lighter than the dim glyphs.
            compare(field().placeholderTextColor, AppTheme.subtleText);
            verify(!bar.suggestionsShown);
        }

        function test_securityGlyph_data() {
            return [
                { tag: "https, loaded securely", url: "https://example.com/", secure: true, glyph: "lock",
                  color: AppTheme.green },
                { tag: "https, not (yet) secure", url: "https://example.com/", secure: false, glyph: "info_outline",
                  color: AppTheme.dimText },
                { tag: "http", url: "http://example.com/", secure: false, glyph: "info_outline", color: AppTheme.dimText },
                { tag: "blank", url: "about:blank", secure: false, glyph: "info_outline", color: AppTheme.dimText },
                { tag: "scheme in capitals", url: "HTTPS://A.B", secure: true, glyph: "info_outline",
                  color: AppTheme.dimText },
                { tag: "https inside", url: "http://x.y/?next=https://z", secure: true, glyph: "info_outline",
                  color: AppTheme.dimText }
            ];
        }

        function test_securityGlyph(data) {
            bar.currentUrl = data.url;
            bar.isSecure = data.secure;
            const glyph = findChild(bar, "securityGlyph");
            compare(glyph.name, data.glyph);
            compare(glyph.color, data.color);
        }

        function test_glyphFollowsTheTabNotTheTypedText() {
            bar.currentUrl = "http://plain.example/";
            focusField();
            typeText("https://typed.example/");
            compare(findChild(bar, "securityGlyph").name, "info_outline");
            bar.currentUrl = "https://loaded.example/";
            bar.isSecure = true;
            compare(findChild(bar, "securityGlyph").name, "lock");
        }

        function test_popupGlyphShowsForAMarkedPage() {
            const glyph = findChild(bar, "popupBlockedGlyph");
            verify(!glyph.visible);
            bar.popupsBlocked = true;
            verify(glyph.visible);
            compare(glyph.name, "block");
            // Its tool tip on hover has the theme's look, as the star's has.
            const tip = findChild(glyph, "popupBlockedToolTip");
            verify(tip);
            compare(tip.text, "Pop-ups blocked on this page");
            mouseMove(glyph, glyph.width / 2, glyph.height / 2);
            tryCompare(tip, "visible", true);
            compare(tip.background.color, AppTheme.darkTheme.tooltipBackground);
            compare(tip.contentItem.textFormat, Text.PlainText);
            mouseMove(bar, 1, 1);
            tryCompare(tip, "visible", false);
            bar.popupsBlocked = false;
            verify(!glyph.visible);
        }

        function test_star_data() {
            return [
                { tag: "bookmarked", bookmarked: true, glyph: "star", color: AppTheme.amber },
                { tag: "not bookmarked", bookmarked: false, glyph: "star_border", color: AppTheme.dimText }
            ];
        }

        function test_star(data) {
            bar.isBookmarked = data.bookmarked;
            const star = findChild(bar, "bookmarkStar");
            compare(star.iconName, data.glyph);
            compare(star.iconColor, data.color);
            verify(star.width >= 32 && star.height >= 32);
            mouseClick(star);
            compare(starred.count, 1);
            compare(navigated.count, 0);
        }

        function test_focusSelectsAllAndLightsTheFrame() {
            bar.currentUrl = "https://example.com/some/page";
            compare(field().text, "https://example.com/some/page");
            const frame = findChild(bar, "omniboxFrame");
            compare(frame.border.width, 0.8);
            // The click lands in the middle of the text, where it would
            // otherwise place the cursor.
            mouseClick(field(), field().width / 4, field().height / 2);
            tryCompare(field(), "selectedText", "https://example.com/some/page");
            compare(field().selectionStart, 0);
            tryCompare(frame.border, "width", 1.2, 2000);
            tryCompare(frame.border, "color", AppTheme.cyan, 2000);

            elsewhere.forceActiveFocus();
            tryCompare(frame.border, "width", 0.8, 2000);
            tryCompare(frame.border, "color", AppTheme.glassBorder, 2000);
        }

        function test_emptyFieldListsTheFiveLatestVisits() {
            addNumberedVisits();
            focusField();
            tryVerify(() => bar.suggestionsShown);
            compare(suggestionUrls(), ["https://wiki.example/same", "https://wiki.example/same",
                                       "https://site8.example/", "https://site7.example/",
                                       "https://site6.example/"]);
            // Rows: title over address, hung 42 px below the bar's top.
            const list = findChild(bar, "omniboxSuggestions");
            compare(list.y, 42);
            compare(list.width, bar.width);
            const row = findChild(list.contentItem, "suggestionRow:0");
            verify(row);
            compare(findChild(row, "suggestionTitle").text, "Weather again");
            compare(findChild(row, "suggestionUrl").text, "https://wiki.example/same");
        }

        function test_noHistoryShowsNoList() {
            focusField();
            // Wait for the answer, then check it left the list hidden.
            tryVerify(() => !bar.controller.isQueryInFlight && bar.controller.queriesStarted === 1, 5000,
                      "queries " + bar.controller.queriesStarted);
            wait(50);
            verify(!bar.suggestionsShown);
            verify(!bar.controller.showSuggestions);
        }

        function test_typingListsMatches_data() {
            return [
                // Six of seven matches, oldest first, any letter case,
                // the same address twice.
                { tag: "wiki", typed: "wiki", urls: ["https://site1.example/", "https://site3.example/",
                                                     "https://site5.example/", "https://site7.example/",
                                                     "https://wiki.example/same", "https://wiki.example/same"] },
                { tag: "capitals", typed: "NEWS", urls: ["https://site2.example/"] },
                { tag: "address part", typed: "site4", urls: ["https://site4.example/"] },
                // Surrounding spaces take part in the match.
                { tag: "leading space", typed: " wiki", urls: ["https://site5.example/"] },
                { tag: "only spaces", typed: "   ", urls: ["https://wiki.example/same", "https://wiki.example/same",
                                                           "https://site8.example/", "https://site7.example/",
                                                           "https://site6.example/"] }
            ];
        }

        function test_typingListsMatches(data) {
            addNumberedVisits();
            focusField();
            typeText(data.typed);
            tryVerify(() => bar.suggestionsShown && JSON.stringify(suggestionUrls()) === JSON.stringify(data.urls),
                      5000, "'" + field().text + "' " + JSON.stringify(suggestionUrls()));
        }

        function test_noMatchHidesTheList() {
            addNumberedVisits();
            focusField();
            tryVerify(() => bar.suggestionsShown);
            typeText("zzz-nothing");
            tryVerify(() => !bar.suggestionsShown);
            compare(bar.controller.suggestions.count, 0);
        }

        function test_enterHidesTheListAndSubmitsTheTextAsTyped() {
            addNumberedVisits();
            focusField();
            typeText("wiki.example");
            tryVerify(() => bar.suggestionsShown);
            keyClick(Qt.Key_Return);
            compare(navigated.count, 1);
            compare(navigated.signalArguments[0][0], "wiki.example");
            verify(!field().activeFocus);
            verify(!bar.suggestionsShown);
            verify(!bar.controller.showSuggestions);
        }

        function test_clickingASuggestionSubmitsItsAddress() {
            addNumberedVisits();
            focusField();
            typeText("shop");
            tryVerify(() => bar.suggestionsShown && bar.controller.suggestions.count === 1);
            const list = findChild(bar, "omniboxSuggestions");
            const row = findChild(list.contentItem, "suggestionRow:0");
            mouseClick(row);
            compare(navigated.count, 1);
            compare(navigated.signalArguments[0][0], "https://site4.example/");
            compare(field().text, "https://site4.example/");
            verify(!field().activeFocus);
            verify(!bar.suggestionsShown);
        }

        function test_rowsFollowEachAnswer() {
            addNumberedVisits();
            focusField();
            typeText("site1");
            tryVerify(() => bar.controller.suggestions.count === 1 && suggestionUrls()[0] === "https://site1.example/");
            keyClick(Qt.Key_Backspace);
            typeText("2");
            tryVerify(() => suggestionUrls()[0] === "https://site2.example/");
            const row = findChild(findChild(bar, "omniboxSuggestions").contentItem, "suggestionRow:0");
            tryCompare(findChild(row, "suggestionTitle"), "text", "News");
            compare(findChild(row, "suggestionUrl").text, "https://site2.example/");
        }

        function test_listHidesAFifthOfASecondAfterFocusGoes() {
            addNumberedVisits();
            focusField();
            tryVerify(() => bar.suggestionsShown);
            const left = Date.now();
            elsewhere.forceActiveFocus();
            // Drawn only with the focus, but kept long enough for a click.
            verify(!bar.suggestionsShown);
            verify(bar.controller.showSuggestions);
            wait(100);
            // A loaded machine may oversleep; only a check made well inside
            // the 200 ms says something.
            if (Date.now() - left < 170)
                verify(bar.controller.showSuggestions);
            tryVerify(() => !bar.controller.showSuggestions, 1000);
        }

        function test_typedTextSurvivesAPageLoad() {
            bar.currentUrl = "https://first.example/";
            focusField();
            keyClick(Qt.Key_A, Qt.ControlModifier);
            typeText("my search");
            bar.currentUrl = "https://loaded.example/";
            compare(field().text, "my search");

            // Once the focus has gone, the field shows the page again, and
            // follows the next address.
            elsewhere.forceActiveFocus();
            tryCompare(field(), "text", "https://loaded.example/");
            bar.currentUrl = "https://next.example/";
            compare(field().text, "https://next.example/");
            bar.currentUrl = "about:blank";
            compare(field().text, "");
        }

        function test_leavingTheFieldRestoresTheAddressOnceTheListIsGone() {
            addNumberedVisits();
            bar.currentUrl = "https://page.example/";
            focusField();
            typeText("wiki");
            tryVerify(() => bar.controller.showSuggestions && bar.controller.suggestions.count === 6, 10000);
            elsewhere.forceActiveFocus();
            // The list is kept a moment for a click on a row, and the typed
            // text with it.
            verify(bar.controller.showSuggestions);
            compare(field().text, "wiki");
            tryVerify(() => !bar.controller.showSuggestions, 3000);
            compare(field().text, "https://page.example/");
            compare(navigated.count, 0);
        }

        // Up and Down through the rows for "wiki" (site1, site3, site5,
        // site7, wiki.example/same twice), then Enter.
        function test_arrowsWalkTheSuggestions_data() {
            const rows = ["https://site1.example/", "https://site3.example/", "https://site5.example/",
                          "https://site7.example/", "https://wiki.example/same", "https://wiki.example/same"];
            return [
                { tag: "down, down", keys: [Qt.Key_Down, Qt.Key_Down], highlight: 1, text: rows[1] },
                { tag: "down, down, up", keys: [Qt.Key_Down, Qt.Key_Down, Qt.Key_Up], highlight: 0, text: rows[0] },
                { tag: "up from the text is the last row", keys: [Qt.Key_Up], highlight: 5, text: rows[5] },
                { tag: "up past the first row is the typed text", keys: [Qt.Key_Down, Qt.Key_Up], highlight: -1,
                  text: "wiki" },
                { tag: "down past the last row is the typed text", keys: Array(7).fill(Qt.Key_Down), highlight: -1,
                  text: "wiki" }
            ];
        }

        function test_arrowsWalkTheSuggestions(data) {
            addNumberedVisits();
            focusField();
            typeText("wiki");
            // The answer for the whole text: one still on its way when a key
            // is pressed would clear the highlight the key made.
            tryVerify(() => bar.suggestionsShown && bar.controller.suggestions.count === 6
                      && !bar.controller.isQueryInFlight, 10000);
            for (const key of data.keys)
                keyClick(key);
            compare(bar.controller.highlight, data.highlight);
            compare(field().text, data.text);
            verify(bar.suggestionsShown);
            const list = findChild(bar, "omniboxSuggestions");
            for (let i = 0; i < 6; ++i)
                compare(findChild(list.contentItem, "suggestionRow:" + i).highlighted, i === data.highlight);

            // Enter opens what the field shows: the row, or the typed text.
            keyClick(Qt.Key_Return);
            compare(navigated.count, 1);
            compare(navigated.signalArguments[0][0], data.text);
            verify(!field().activeFocus);
            verify(!bar.suggestionsShown);
        }

        function test_escapeClosesTheListThenRestoresTheAddress() {
            addNumberedVisits();
            bar.currentUrl = "https://site4.example/";
            focusField();
            typeText("wiki");
            tryVerify(() => bar.suggestionsShown, 10000);
            keyClick(Qt.Key_Down);
            compare(field().text, "https://site1.example/");

            keyClick(Qt.Key_Escape);
            verify(!bar.suggestionsShown);
            compare(field().text, "wiki");
            verify(field().activeFocus);

            keyClick(Qt.Key_Escape);
            compare(field().text, "https://site4.example/");
            compare(field().selectedText, "https://site4.example/");
            verify(field().activeFocus);
            compare(navigated.count, 0);

            // A closed list opens again with Down, for what the field shows.
            keyClick(Qt.Key_Down);
            tryVerify(() => bar.suggestionsShown, 10000);
            compare(suggestionUrls(), ["https://site4.example/"]);
        }

        function test_keyboardFocusWaitsForAKeyBeforeListing() {
            addNumberedVisits();
            bar.currentUrl = "https://page.example/";
            bar.focusAddress();
            verify(field().activeFocus);
            compare(field().selectedText, "https://page.example/");
            wait(100);
            compare(bar.controller.queriesStarted, 0);
            verify(!bar.suggestionsShown);
            typeText("sh");
            tryVerify(() => bar.suggestionsShown && bar.controller.suggestions.count === 1, 10000);
            compare(suggestionUrls(), ["https://site4.example/"]);
        }
    }
}
