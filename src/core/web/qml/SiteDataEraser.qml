import QtQuick
import QtWebEngine

// Erases what pages of given sites keep in the browsing profile (local
// storage, IndexedDB databases, Cache Storage and the cookies scripts can
// see), one site after another, in a hidden web view. Each site's document
// is made here with the site as its address, so nothing is fetched. Such a
// document has the site's origin but no service worker container (the
// engine rejects navigator.serviceWorker.getRegistrations() in it), so
// service workers are not touched here. Answers erase() with erased(the sites that failed).
// Loaded by URL, outside the module's type list, so the web engine is not
// loaded before a clearing needs it.
Item {
    id: root

    required property QtObject profile

    property var queue: []
    property var failedOrigins: []
    property string current: ""
    property int polls: 0

    // Sent once per erase(), when every site has been tried.
    signal erased(var failedOrigins)

    function erase(origins) {
        queue = Array.from(origins);
        failedOrigins = [];
        next();
    }

    function next() {
        poll.stop();
        if (queue.length === 0) {
            current = "";
            erased(failedOrigins);
            return;
        }
        current = queue.shift();
        polls = 0;
        view.loadHtml("<!doctype html><title>Clearing site data</title>", current + "/");
    }

    function settle(ok) {
        if (!ok)
            failedOrigins.push(current);
        next();
    }

    readonly property string script: "(function () {
        window.__nuvrelaErased = null;
        const problems = [];
        const step = (name, work) => Promise.resolve().then(work).catch(e => problems.push(name + ' (' + e + ')'));
        const deleteDatabase = name => new Promise((resolve, reject) => {
            const request = indexedDB.deleteDatabase(name);
            request.onsuccess = () => resolve();
            request.onerror = () => reject(request.error);
            // An open page holds the database and does not let go: it stays.
            request.onblocked = () => reject(new Error('database ' + name + ' is held open'));
        });
        Promise.all([
            step('local storage', () => { localStorage.clear(); sessionStorage.clear(); }),
            step('IndexedDB', async () => {
                const databases = await indexedDB.databases();
                await Promise.all(databases.map(d => deleteDatabase(d.name)));
            }),
            step('Cache Storage', async () => {
                if (!self.caches)
                    return;
                for (const key of await caches.keys())
                    await caches.delete(key);
            }),
            step('cookies', () => {
                const host = location.hostname;
                const domains = ['', host, '.' + host];
                for (const pair of document.cookie.split(';')) {
                    const name = pair.split('=')[0].trim();
                    for (const domain of domains)
                        document.cookie = name + '=; Max-Age=0; Path=/' + (domain ? '; Domain=' + domain : '');
                }
                if (document.cookie !== '')
                    throw new Error('cookies remain');
            })
        ]).then(() => { window.__nuvrelaErased = problems.length ? problems.join(', ') : 'ok'; });
    })();"

    WebEngineView {
        id: view
        width: 1
        height: 1
        profile: root.profile

        onLoadingChanged: function (info) {
            if (root.current === "" || info.status === WebEngineView.LoadStartedStatus)
                return;
            if (info.status !== WebEngineView.LoadSucceededStatus) {
                root.settle(false);
                return;
            }
            view.runJavaScript(root.script, () => poll.start());
        }
    }

    // The erasing runs asynchronously in the page; its result is fetched
    // until it is there, for at most 15 s a site.
    Timer {
        id: poll
        interval: 50
        onTriggered: view.runJavaScript("window.__nuvrelaErased", function (result) {
            if (result === "ok")
                root.settle(true);
            else if (typeof result === "string" && result.length > 0) {
                console.warn("site data of", root.current, "not erased:", result);
                root.settle(false);
            }
            else if (++root.polls > 300)
                root.settle(false);
            else
                poll.start();
        })
    }
}
