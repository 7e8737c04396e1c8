#include "AppServices.h"

#include "AccountSpace.h"
#include "AmbientActivity.h"
#include "AmbientClock.h"
#include "ApiClient.h"
#include "AppConfig.h"
#include "AppTheme.h"
#include "AuthNotifier.h"
#include "AuthRepository.h"
#include "BrowserShellController.h"
#include "DatabaseError.h"
#include "DownloadManager.h"
#include "FileChooserFolders.h"
#include "FirstPaint.h"
#include "LocalDatabase.h"
#include "MessageBar.h"
#include "NuvrelaLocalStorage.h"
#include "PrivateFiles.h"
#include "ProcessClock.h"
#include "QmlSingletons.h"
#include "QuietLogging.h"
#include "SessionKeeper.h"
#include "SignInGate.h"
#include "SitePermissions.h"
#include "StartAddresses.h"
#include "StartupException.h"
#include "SupabaseAuthClient.h"
#include "SupabaseSettings.h"
#include "TabListNotifier.h"
#include "WebProfileHolder.h"
#include "WindowController.h"

#include <QAbstractEventDispatcher>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QLocale>
#include <QPromise>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryFile>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <functional>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

Q_IMPORT_QML_PLUGIN(Nuvrela_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Nuvrela_ConfigPlugin)
Q_IMPORT_QML_PLUGIN(Nuvrela_PlatformPlugin)
Q_IMPORT_QML_PLUGIN(Nuvrela_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Nuvrela_TabsPlugin)
Q_IMPORT_QML_PLUGIN(Nuvrela_WebPlugin)
Q_IMPORT_QML_PLUGIN(Nuvrela_BrowserPlugin)
Q_IMPORT_QML_PLUGIN(Nuvrela_VpnPlugin)
Q_IMPORT_QML_PLUGIN(Nuvrela_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Nuvrela_AiPlugin)
Q_IMPORT_QML_PLUGIN(Nuvrela_AuthenticationPlugin)
Q_IMPORT_QML_PLUGIN(Nuvrela_SplashPlugin)
Q_IMPORT_QML_PLUGIN(Nuvrela_AppPlugin)

namespace nuvrela {

namespace {
void setIfUnset(const char *name, const QByteArray &value)
{
    if (!qEnvironmentVariableIsSet(name))
        qputenv(name, value);
}

// Mesa puts its shader cache in $XDG_CACHE_HOME, or in the user's home
// folder from the password database when that is unset. The browser moves
// XDG_CACHE_HOME into the profile for its own caches, so the driver is told
// its usual folder explicitly, unless the user chose one already.
void keepDriverShaderCacheInPlace()
{
    if (qEnvironmentVariableIsSet("MESA_SHADER_CACHE_DIR") || qEnvironmentVariableIsSet("MESA_GLSL_CACHE_DIR"))
        return;
    QByteArray base = qgetenv("XDG_CACHE_HOME");
#ifdef Q_OS_UNIX
    if (base.isEmpty()) {
        if (const passwd *user = getpwuid(getuid()); user && user->pw_dir && *user->pw_dir)
            base = QByteArray(user->pw_dir) + "/.cache";
    }
#endif
    if (!base.isEmpty())
        qputenv("MESA_SHADER_CACHE_DIR", base);
}

// Calls `step` (on `context`'s thread) once the event loop has run out of
// posted work and is about to wait: the web engine's own tasks for this
// thread arrive as posted events, so by then it has run all it had to run.
// A loop that never goes idle gets `maxWaitMs` before the step runs anyway.
void whenEventLoopIdle(QObject *context, std::function<void()> step, int maxWaitMs = 3000)
{
    struct Pending
    {
        std::function<void()> step;
        QMetaObject::Connection idle;
        bool done = false;
    };
    auto pending = std::make_shared<Pending>();
    pending->step = std::move(step);
    auto run = [context, pending] {
        if (std::exchange(pending->done, true))
            return;
        QObject::disconnect(pending->idle);
        // Out of the dispatcher's signal, as an ordinary event.
        QMetaObject::invokeMethod(
            context, [pending] { pending->step(); }, Qt::QueuedConnection);
    };
    pending->idle = QObject::connect(QAbstractEventDispatcher::instance(context->thread()),
                                     &QAbstractEventDispatcher::aboutToBlock, context, run);
    QTimer::singleShot(maxWaitMs, context, run);
}

// How long after a page in a service worker's scope loaded the web engine
// starts its update check of that worker (Chromium's default), with a margin.
constexpr int serviceWorkerUpdateDelayMs = 1500;

[[noreturn]] void fail(const QString &step, const QString &reason)
{
    throw StartupException(StartupError{step, reason});
}
} // namespace

AppServices::AppServices(QObject *parent)
    : QObject(parent)
{}

AppServices::~AppServices()
{
    // Ending here is quitting: the next start opens a fresh window, with
    // these tabs one choice away. A crash never gets here.
    if (m_session)
        m_session->finish();
    // The engine's objects refer to the singletons: drop them first. After
    // shutdown() there is nothing left to drop here.
    m_root.reset();
    m_rootComponent.reset();
    m_engine.reset();
    // The rest ends in the reverse of the start-up order, as declared.
}

QFuture<void> AppServices::shutdown()
{
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> done = promise->future();
    promise->start();
    // Quitting: the tabs are kept as a session that ended cleanly, before
    // anything of the window goes.
    if (m_session)
        m_session->finish();
    // The views go first: their pages end while the profile is whole.
    m_root.reset();
    m_rootComponent.reset();
    WebProfileHolder *holder = nullptr;
    if (m_engine) {
        const int type = qmlTypeId("Nuvrela.Web", 1, 0, "WebProfileHolder");
        if (type >= 0)
            holder = m_engine->singletonInstance<WebProfileHolder *>(type);
    }
    if (!holder || !holder->hasProfiles()) {
        // The engine never started: nothing waits on the event loop.
        m_engine.reset();
        promise->finish();
        return done;
    }
    // The engine's tasks from the pages' closing run before the profile
    // goes; the profile's own end runs its remaining tasks, and those it
    // started run before the QML engine, whose objects they may still reach.
    // A page in a service worker's scope also leaves an update check of
    // that worker, which the engine starts a second after the page loaded
    // (Chromium's service worker update delay). One that starts while the
    // profile is being destroyed reaches the profile's already detached
    // browser context and crashes the process, so the profile stays until
    // that second has passed since the views went.
    if (m_window && m_window->window())
        m_window->window()->hide();
    QTimer::singleShot(serviceWorkerUpdateDelayMs, this, [this, holder = QPointer<WebProfileHolder>(holder), promise] {
        whenEventLoopIdle(this, [this, holder, promise] {
            if (holder)
                holder->release();
            whenEventLoopIdle(this, [this, promise] {
                m_engine.reset();
                promise->finish();
            });
        });
    });
    return done;
}

QString AppServices::resolveProfileDir(const QString &requested)
{
    return requested.isEmpty() ? AppConfig::defaultProfileDir() : QDir(requested).absolutePath();
}

void AppServices::prepareProcess(const StartupOptions &options)
{
    QuietLogging::install();
    // Without vsync (virtual machines, Xvfb, software GL) the threaded render
    // loop can spin at hundreds of frames per second. The basic loop paced by
    // a 16 ms update interval stays at or below 60.
    setIfUnset("QSG_RENDER_LOOP", QByteArrayLiteral("basic"));
    setIfUnset("QT_QPA_UPDATE_IDLE_TIME", QByteArrayLiteral("16"));
    // Mesa's CPU rasteriser (llvmpipe, where there is no GPU) splits each
    // frame over one thread per core. A window's frame is little work: on a
    // machine with many cores handing it out and collecting it costs more
    // CPU time than the extra threads save (a dashboard frame cost about a
    // quarter more with 15 threads than with 2), and two still draw one
    // well within a display frame. GPU drivers do not read it.
    setIfUnset("LP_NUM_THREADS", QByteArray::number(std::min(2, std::max(1, QThread::idealThreadCount()))));

    // With an explicit profile every byte the browser writes goes under it:
    // the data and cache folders that Qt and the web engine pick on their
    // own are moved there as well. The GL driver's shader cache is not the
    // browser's data: it is shared by every program that draws with that
    // driver, and a fresh profile must not start it empty, so it stays
    // where the driver keeps it.
    if (!options.profileDir.isEmpty()) {
        keepDriverShaderCacheInPlace();
        const QDir profile(QDir(options.profileDir).absolutePath());
        const QString cache = profile.filePath(QStringLiteral("cache"));
        qputenv("XDG_DATA_HOME", profile.filePath(QStringLiteral("system-data")).toLocal8Bit());
        qputenv("XDG_CACHE_HOME", cache.toLocal8Bit());
        qputenv("QML_DISK_CACHE_PATH", QDir(cache).filePath(QStringLiteral("qml")).toLocal8Bit());
    }

    // The web engine is not linked; its QML module loads with the first page.
    // These two settings are what it needs from the application up front.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QQuickWindow::setDefaultAlphaBuffer(true);
    QCoreApplication::setOrganizationName(QStringLiteral("Nuvrela"));
    QCoreApplication::setApplicationName(QStringLiteral("nuvrela"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Nuvrela Browser"));
}

void AppServices::prepareProfile(const StartupOptions &options)
{
    const QString dir = resolveProfileDir(options.profileDir);
    if (dir.isEmpty())
        fail(QStringLiteral("profile"), QStringLiteral("the platform has no per-application data folder"));
    QString folderError;
    if (!PrivateFiles::makeFolder(dir, &folderError))
        fail(QStringLiteral("profile"),
             QStringLiteral("cannot create the profile folder %1: %2").arg(dir, folderError));
    QTemporaryFile probe(QDir(dir).filePath(QStringLiteral(".write-test-XXXXXX")));
    if (!probe.open())
        fail(QStringLiteral("profile"),
             QStringLiteral("the profile folder %1 is not writable: %2").arg(dir, probe.errorString()));
    m_config = std::make_unique<AppConfig>(nullptr);
    m_config->load(dir);
}

QFuture<void> AppServices::start(const StartupOptions &options)
{
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> done = promise->future();
    promise->start();
    auto fail = [promise](const StartupError &error) {
        promise->setException(StartupException(error));
        promise->finish();
    };
    try {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QQuickStyle::setStyle(QStringLiteral("Material"));
        QFont font = QGuiApplication::font();
        font.setFamilies(AppTheme::darkTheme().fontFallbacks);
        QGuiApplication::setFont(font);
        QGuiApplication::setPalette(AppTheme::palette());
        QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/qt/qml/Nuvrela/Widgets/assets/images/app_icon.png")));
        prepareProfile(options);
        ProcessClock::trace("profile");
        m_messages = std::make_unique<MessageBar>(nullptr);

        // Step 2: window control.
        m_window = std::make_unique<WindowController>(nullptr);
        QString error;
        if (!m_window->initialize(&error))
            throw StartupException({QStringLiteral("window control"), error});
        m_activity = std::make_unique<AmbientActivity>(nullptr);
        m_activity->followApplication();
        m_clock = std::make_unique<AmbientClock>(m_activity.get());
        // The ornaments take a slower pace on a renderer that draws on the CPU.
        m_clock->followRenderer(m_window->window());
        m_firstPaint = std::make_unique<FirstPaint>(nullptr);

        // Step 3: the options are applied now; the window is shown once the
        // root is in it, so that its first frame is the first screen rather
        // than an empty window.
        m_window->waitUntilReadyToShow(WindowOptions{}, {});
        ProcessClock::trace("window");
        connect(
            m_window->window(), &QQuickWindow::afterRendering, this,
            [] { ProcessClock::trace("first-frame-rendered"); },
            Qt::ConnectionType(Qt::DirectConnection | Qt::SingleShotConnection));
        connect(
            m_window->window(), &QQuickWindow::frameSwapped, this, [] { ProcessClock::trace("first-frame-swapped"); },
            Qt::ConnectionType(Qt::DirectConnection | Qt::SingleShotConnection));
    } catch (const StartupException &e) {
        fail(e.error());
        return done;
    }

    // Step 4: the hosted authentication client with the session store, then
    // step 6: the application root. The root's files are read and compiled
    // while the keychain answers. Each account's database lives in its own
    // folder, so it opens once the signed-in user is known (AccountSpace),
    // and the first screen does not wait for it.
    QFuture<void> authentication = initializeAuthentication();
    loadRootComponent();
    authentication
        .then(this,
              [this, options, promise, fail] {
                  ProcessClock::trace("authentication");
                  try {
                      runApplicationRoot(options);
                  } catch (const StartupException &e) {
                      fail(e.error());
                      return;
                  }
                  promise->finish();
              })
        .onFailed(this, [fail] {
            fail({QStringLiteral("authentication client"), QStringLiteral("unknown error")});
        });
    return done;
}

QFuture<void> AppServices::initializeAuthentication()
{
    auto *storage = new NuvrelaLocalStorage(this);
    // Without a keychain the session lives only as long as this process.
    connect(storage, &NuvrelaLocalStorage::persistenceUnavailable, this,
            [this](const QString &message) { m_messages->show(message, 10000); });
    connect(storage, &NuvrelaLocalStorage::keychainWaiting, this,
            [this](const QString &message) { m_messages->show(message, 10000); });
    SupabaseSettings settings;
    settings.url = m_config->supabaseUrl();
    settings.anonKey = m_config->supabaseAnonKey();
    m_authClient = std::make_unique<SupabaseAuthClient>();
    QFuture<void> initialized = m_authClient->initialize(settings, storage);
    m_api = std::make_unique<ApiClient>(m_config->apiBaseUrl(), m_authClient.get());
    m_authRepo = std::make_unique<AuthRepository>(m_authClient.get(), m_api.get(), m_config->oauthRedirectHost());
    return initialized;
}

void AppServices::runApplicationRoot(const StartupOptions &options)
{
    // Created before the root so it hears the initial session event.
    m_auth = std::make_unique<AuthNotifier>(m_authRepo.get(), m_authClient.get());
    m_gate = std::make_unique<SignInGate>(m_auth->state());
    m_gate->follow(m_auth.get());
    m_tabs = std::make_unique<TabListNotifier>(nullptr);
    m_accounts = std::make_unique<AccountSpace>(m_config->profileDir(), m_tabs.get());
    connect(m_accounts.get(), &AccountSpace::opened, this,
            [](const QString &, const QString &) { ProcessClock::trace("database"); });
    connect(m_accounts.get(), &AccountSpace::failed, this,
            [this](const QString &message) { m_messages->show(message, 12000); });
    m_accounts->follow(m_auth.get());
    openStartTabs(options.startUrls);
    StartAddresses::open(*m_tabs, std::exchange(m_handedOver, {}), StartAddresses::Placement::NewTabs);
    reportDropped(std::exchange(m_droppedBeforeShown, 0));
    // The tabs are kept in the signed-in account's database. They are read
    // on the database's thread once it is open, without holding up a frame;
    // tabs of a run cut short come back behind the ones opened above. An
    // account signing out ends its session cleanly before its tabs are put
    // aside.
    m_session = std::make_unique<SessionKeeper>(m_tabs.get(), m_window.get(), nullptr);
    connect(m_accounts.get(), &AccountSpace::opened, m_session.get(), [this] {
        if (LocalDatabase::isInitialized())
            m_session->begin(&LocalDatabase::db());
    });
    connect(m_accounts.get(), &AccountSpace::readyChanged, m_session.get(), [this] {
        if (!m_accounts->isReady())
            m_session->end();
    });
    m_downloads = std::make_unique<DownloadManager>(DownloadManager::defaultDirectory(m_config.get()));
    connect(m_accounts.get(), &AccountSpace::opened, m_downloads.get(), &DownloadManager::removeLeftPlaceholders);
    m_folders =
        std::make_unique<FileChooserFolders>(FileChooserFolders::homeFolder(), m_downloads->downloadDirectory());
    m_permissions = std::make_unique<SitePermissions>(nullptr);
    runRoot();
    m_window->showAndFocus();
}

void AppServices::openFromAnotherStart(const QStringList &addresses)
{
    const StartAddresses::Batch batch = StartAddresses::prepare(addresses, m_config->searchHost());
    if (!m_tabs) {
        m_handedOver.append(batch.targets);
        m_droppedBeforeShown += batch.dropped;
        return;
    }
    StartAddresses::open(*m_tabs, batch.targets, StartAddresses::Placement::NewTabs);
    reportDropped(batch.dropped);
    if (m_window)
        m_window->showAndFocus();
}

void AppServices::reportDropped(int dropped)
{
    if (dropped > 0 && m_messages)
        m_messages->show(StartAddresses::droppedMessage(dropped), 8000);
}

void AppServices::openStartTabs(const QStringList &urls)
{
    const StartAddresses::Batch batch = StartAddresses::prepare(urls, m_config->searchHost());
    m_droppedBeforeShown += batch.dropped;
    StartAddresses::open(*m_tabs, batch.targets, StartAddresses::Placement::FirstInActiveTab);
}

void AppServices::loadRootComponent()
{
    m_engine = std::make_unique<QQmlEngine>();
    m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    connect(m_engine.get(), &QQmlEngine::quit, qApp, &QCoreApplication::quit);
    m_rootComponent = std::make_unique<QQmlComponent>(
        m_engine.get(), QUrl(QStringLiteral("qrc:/qt/qml/Nuvrela/App/NuvrelaBrowserApp.qml")));
    ProcessClock::trace("root-compiled");
}

void AppServices::runRoot()
{
    QQmlComponent &component = *m_rootComponent;
    // The first screen comes without its costly decorations; they join in
    // the next frame.
    m_firstPaint->waitForFrame(m_window->window());
    handOverToQml();
    QObject *object = component.beginCreate(m_engine->rootContext());
    auto *root = qobject_cast<QQuickItem *>(object);
    if (!root) {
        delete object;
        QStringList errors;
        for (const QQmlError &e : component.errors())
            errors.append(e.toString());
        fail(QStringLiteral("application root"),
             errors.isEmpty() ? QStringLiteral("the root view did not load") : errors.join(QLatin1String("; ")));
    }
    // The root goes into the window, which is shown once it is in place.
    QQuickWindow *window = m_window->window();
    root->setParentItem(window->contentItem());
    // Also in the window's object tree, so findChild() from the window sees
    // the views; m_root still decides when it is deleted.
    root->setParent(window->contentItem());
    component.completeCreate();
    m_root.reset(root);
    m_rootComponent.reset();
    ProcessClock::trace("root-created");
    window->setTitle(root->property("title").toString());
}

void AppServices::handOverToQml()
{
    QQmlEngine *engine = m_engine.get();
    QmlSingletons::handOver(engine, m_config.get());
    QmlSingletons::handOver(engine, m_messages.get());
    QmlSingletons::handOver(engine, m_window.get());
    QmlSingletons::handOver(engine, m_activity.get());
    QmlSingletons::handOver(engine, m_clock.get());
    QmlSingletons::handOver(engine, m_firstPaint.get());
    QmlSingletons::handOver(engine, m_authClient.get());
    QmlSingletons::handOver(engine, m_api.get());
    QmlSingletons::handOver(engine, m_auth.get());
    QmlSingletons::handOver(engine, m_gate.get());
    QmlSingletons::handOver(engine, m_tabs.get());
    QmlSingletons::handOver(engine, m_accounts.get());
    QmlSingletons::handOver(engine, m_session.get());
    QmlSingletons::handOver(engine, m_downloads.get());
    QmlSingletons::handOver(engine, m_folders.get());
    QmlSingletons::handOver(engine, m_permissions.get());
}

QQuickWindow *AppServices::rootWindow() const
{
    return m_root && m_window ? m_window->window() : nullptr;
}

} // namespace nuvrela
