import QtQuick
import QtTest
import Nuvrela.Home
import Nuvrela.Platform

// The new-tab dashboard as a view: the wallpaper menu, the news switch, the
// search bar's engines and submissions, the speed-dial layout and tiles, the
// chips, the VPN card, and nothing running while it is hidden.
Item {
    id: scene
    width: 1200
    height: 1000

    Component {
        id: dashboardComponent
        NewTabDashboard {
            anchors.fill: parent
        }
    }

    SignalSpy { id: navigateSpy; signalName: "navigate" }
    SignalSpy { id: askAiSpy; signalName: "askAi" }
    SignalSpy { id: vpnSpy; signalName: "openVpn" }

    TestCase {
        name: "NewTabDashboard"
        when: windowShown

        function findByName(item, name) {
            if (!item)
                return null;
            if (item.objectName === name)
                return item;
            const kids = item.children;
            for (let i = 0; i < kids.length; ++i) {
                const found = findByName(kids[i], name);
                if (found)
                    return found;
            }
            return null;
        }

        function find(root, name) {
            const found = findByName(root, name);
            verify(found, name);
            return found;
        }

        function createDashboard() {
            const dashboard = createTemporaryObject(dashboardComponent, scene);
            verify(dashboard);
            for (const spy of [navigateSpy, askAiSpy, vpnSpy]) {
                spy.target = dashboard;
                spy.clear();
            }
            tryVerify(() => dashboard.entered, 5000);
            return dashboard;
        }

        function chooseFromMenu(button, menu, label) {
            mouseClick(button);
            tryVerify(() => menu.opened);
            const entry = find(menu.contentItem, "homeMenuEntry:" + label);
            mouseClick(entry);
            tryVerify(() => !menu.opened);
        }

        function typeText(dashboard, text) {
            const field = dashboard.searchBar.field;
            mouseClick(field);
            tryVerify(() => field.activeFocus);
            field.selectAll();
            keyClick(Qt.Key_Delete);
            for (const c of text)
                keyClick(c === " " ? Qt.Key_Space : c);
            compare(field.text, text);
        }

        function test_wallpaperMenuChoosesAndReturns() {
            const dashboard = createDashboard();
            const button = dashboard.wallpaperButton;
            compare(dashboard.wallpaper.wallpaper, DashboardState.ParticleCanvas);
            // Top-right corner, 16 from the top and 20 from the right.
            compare(button.mapToItem(dashboard, 0, 0).y, 16);
            compare(button.mapToItem(dashboard, button.width, 0).x, dashboard.width - 20);

            mouseClick(button);
            tryVerify(() => button.menu.opened);
            const labels = [];
            for (let i = 0; i < dashboard.dashboardState.wallpapers.length; ++i)
                labels.push(find(button.menu.contentItem,
                                 "homeMenuEntry:" + dashboard.dashboardState.wallpapers[i].label).objectName);
            compare(labels.length, 5);
            button.menu.close();
            tryVerify(() => !button.menu.opened);

            const painted = dashboard.wallpaper.paintCount;
            chooseFromMenu(button, button.menu, "Wavy Amber Waves");
            compare(dashboard.dashboardState.wallpaper, DashboardState.WavyWood);
            compare(dashboard.wallpaper.wallpaper, DashboardState.WavyWood);
            tryVerify(() => dashboard.wallpaper.paintCount > painted);
            // The dots stay above the chosen wallpaper.
            verify(dashboard.particles.visible);
            verify(dashboard.particles.z >= dashboard.wallpaper.z);

            chooseFromMenu(button, button.menu, "Animated Particle Matrix (Default)");
            compare(dashboard.wallpaper.wallpaper, DashboardState.ParticleCanvas);

            // A new dashboard starts from the default again.
            chooseFromMenu(button, button.menu, "Deep Space Nebula");
            const other = createDashboard();
            compare(other.wallpaper.wallpaper, DashboardState.ParticleCanvas);
        }

        function test_newsSwitchTwoPressesRestoreTheTexts() {
            const dashboard = createDashboard();
            const status = find(dashboard, "newsStatus");
            const button = find(dashboard, "newsButton");
            compare(status.text, "Nuvrel News Active: AI tech stories live");
            compare(button.text, "Hide News");
            mouseClick(button);
            compare(status.text, "Turn on Nuvrel News, and never miss a story");
            compare(button.text, "Turn on News");
            mouseClick(button);
            compare(status.text, "Nuvrel News Active: AI tech stories live");
            compare(button.text, "Hide News");
            // The statistics never change.
            const values = [0, 1, 2].map(i => find(find(dashboard, "stat:" + i), "statValue").text);
            compare(values, ["681", "17.2 MB", "35 Seconds"]);
        }

        function test_engineSwitchChangesPlaceholderAndKeepsText() {
            const dashboard = createDashboard();
            const bar = dashboard.searchBar;
            const placeholder = find(bar, "homeSearchPlaceholder");
            const icon = find(bar, "engineIcon");
            compare(placeholder.text, "Search web or enter URL...");
            compare(find(bar, "engineName").text, "Google");

            chooseFromMenu(find(bar, "engineButton"), bar.engineMenu, "Nuvrel AI");
            compare(find(bar, "engineName").text, "Nuvrel AI");
            compare(placeholder.text, "Ask Neural AI anything or enter URL...");
            compare(icon.name, "auto_awesome");
            compare(icon.color, Qt.color("#00F2FE"));
            compare(bar.engineMenu.selectedIndex, 3);

            typeText(dashboard, "keep me");
            chooseFromMenu(find(bar, "engineButton"), bar.engineMenu, "Bing");
            compare(placeholder.text, "Search web or enter URL...");
            compare(icon.name, "travel_explore");
            compare(icon.color, Qt.color("#F8FAFC"));
            compare(bar.field.text, "keep me");
        }

        function test_focusTurnsTheBorderCyan() {
            const dashboard = createDashboard();
            const bar = dashboard.searchBar;
            compare(bar.currentBorderColor, Qt.color("#2BFFFFFF"));
            mouseClick(bar.field);
            tryVerify(() => bar.field.activeFocus);
            compare(bar.currentBorderColor, Qt.color("#00F2FE"));
            bar.field.focus = false;
            compare(bar.currentBorderColor, Qt.color("#2BFFFFFF"));
        }

        function test_submissionsPerEngine_data() {
            return [
                { tag: "Nuvrel AI by Enter", engine: "Nuvrel AI", typed: "  explain qml  ", toAi: true, viaButton: false },
                { tag: "Bing by the arrow", engine: "Bing", typed: " explain qml", toAi: false, viaButton: true },
                { tag: "Google by Enter", engine: "Google", typed: "example.com", toAi: false, viaButton: false }
            ];
        }

        function test_submissionsPerEngine(data) {
            const dashboard = createDashboard();
            const bar = dashboard.searchBar;
            if (data.engine !== "Google")
                chooseFromMenu(find(bar, "engineButton"), bar.engineMenu, data.engine);
            typeText(dashboard, data.typed);
            if (data.viaButton)
                mouseClick(find(bar, "homeSearchSubmit"));
            else
                keyClick(Qt.Key_Return);
            const spy = data.toAi ? askAiSpy : navigateSpy;
            compare(spy.count, 1);
            compare(spy.signalArguments[0][0], data.typed.trim());
            compare((data.toAi ? navigateSpy : askAiSpy).count, 0);
            // The text stays, and goes again.
            compare(bar.field.text, data.typed);
            keyClick(Qt.Key_Return);
            compare(spy.count, 2);
        }

        function test_spacesOnlySubmitNothing() {
            const dashboard = createDashboard();
            typeText(dashboard, "   ");
            keyClick(Qt.Key_Return);
            mouseClick(find(dashboard.searchBar, "homeSearchSubmit"));
            compare(navigateSpy.count, 0);
            compare(askAiSpy.count, 0);
        }

        function test_microphoneOnlyShowsAMessage() {
            const dashboard = createDashboard();
            MessageBar.hide();
            mouseClick(find(dashboard.searchBar, "micButton"));
            compare(MessageBar.text, "Listening for voice input...");
            verify(MessageBar.visible);
            tryVerify(() => !MessageBar.visible, 3000);
            compare(navigateSpy.count + askAiSpy.count, 0);
        }

        function test_speedDialsFourPerRowAndTheAddTileCentred() {
            const dashboard = createDashboard();
            const grid = find(dashboard, "speedDialsGrid");
            compare(grid.width, 680);
            compare(grid.perRow, 4);
            compare(grid.rowCount, 3);
            const names = ["Google", "YouTube", "GitHub", "Wikipedia", "Twitter / X", "Reddit", "ChatGPT", "Nuvrel Docs"];
            const tops = [];
            for (let i = 0; i < names.length; ++i) {
                const tile = find(grid, "speedDial:" + names[i]);
                const at = tile.mapToItem(grid, 0, 0);
                tops.push(at.y);
                if (i % 4 > 0) {
                    const before = find(grid, "speedDial:" + names[i - 1]);
                    compare(at.x - before.mapToItem(grid, before.width, 0).x, 16);
                }
            }
            compare(tops.slice(0, 4).every(y => y === tops[0]), true);
            compare(tops.slice(4).every(y => y === tops[4]), true);
            verify(tops[4] > tops[0]);
            const add = find(grid, "speedDialAdd");
            const addAt = add.mapToItem(grid, 0, 0);
            verify(addAt.y > tops[4]);
            compare(find(grid, "speedDialRow:2").children.length - 1, 1); // one tile and its repeater
            fuzzyCompare(addAt.x + add.width / 2, grid.width / 2, 0.5);
            // Each full row is centred too.
            const first = find(grid, "speedDial:Google").mapToItem(grid, 0, 0).x;
            const wiki = find(grid, "speedDial:Wikipedia");
            fuzzyCompare(first, grid.width - wiki.mapToItem(grid, wiki.width, 0).x, 0.5);
        }

        function test_tilesOpenTheirAddress() {
            const dashboard = createDashboard();
            mouseClick(find(dashboard, "speedDial:Nuvrel Docs"));
            compare(navigateSpy.count, 1);
            compare(navigateSpy.signalArguments[0][0], "https://docs.nuvrel.ai");
            mouseClick(find(dashboard, "speedDial:GitHub"));
            compare(navigateSpy.signalArguments[1][0], "https://github.com");
        }

        function test_addTileShowsTheMessageAndChangesNothing() {
            const dashboard = createDashboard();
            const grid = find(dashboard, "speedDialsGrid");
            const before = grid.entries.length;
            MessageBar.hide();
            mouseClick(find(grid, "speedDialAdd"));
            compare(MessageBar.text, "Custom speed dial addition coming soon!");
            verify(MessageBar.visible);
            compare(grid.entries.length, before);
            compare(grid.rowCount, 3);
            compare(navigateSpy.count, 0);
            // Shown for one second.
            tryVerify(() => !MessageBar.visible, 3000);
        }

        function test_chipsAskTheAssistantWithTheirLabel() {
            const dashboard = createDashboard();
            mouseClick(find(dashboard, "insightChip:🔍 Deep Web Research"));
            compare(askAiSpy.count, 1);
            compare(askAiSpy.signalArguments[0][0], "🔍 Deep Web Research");
            mouseClick(find(dashboard, "insightChip:⚡ Summarize current tech trends"));
            compare(askAiSpy.signalArguments[1][0], "⚡ Summarize current tech trends");
            compare(navigateSpy.count, 0);
        }

        function test_protectNowAsksForTheVpnDialog() {
            const dashboard = createDashboard();
            mouseClick(find(dashboard, "protectNowButton"));
            compare(vpnSpy.count, 1);
            compare(navigateSpy.count + askAiSpy.count, 0);
        }

        function test_hiddenDashboardRunsNothing() {
            const dashboard = createDashboard();
            verify(dashboard.clock.ticking);
            tryVerify(() => dashboard.particles.running);
            dashboard.visible = false;
            verify(!dashboard.clock.ticking);
            tryVerify(() => !dashboard.particles.running);
            const frames = dashboard.particles.frameCount;
            wait(300);
            compare(dashboard.particles.frameCount, frames);
            dashboard.visible = true;
            verify(dashboard.clock.ticking);
            // Someone looks (the dots rest while nobody does).
            dashboard.Window.window.requestActivate();
            tryVerify(() => Qt.application.state === Qt.ApplicationActive, 10000, "the window has the focus");
            mouseMove(dashboard, 40, 40);
            tryVerify(() => dashboard.particles.frameCount > frames);
        }
    }
}
