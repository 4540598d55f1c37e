#include "ChatApp.h"

#include "AppLifecycle.h"
#include "AppStart.h"
#include "AssetImageProvider.h"
#include "Main.h"
#include "Navigator.h"
#include "ScreenTable.h"
#include "Startup.h"

#include <QEventLoop>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickStyle>
#include <QQuickWindow>

Q_LOGGING_CATEGORY(lcChatApp, "brizzolan.app")

ChatApp::ChatApp(Main* main, AppLifecycle* lifecycle, QObject* parent)
    : QObject(parent)
    , m_main(main)
    , m_lifecycle(lifecycle)
    , m_start(new AppStart(*main, this)) {
    connect(m_lifecycle, &AppLifecycle::deactivated, this, &ChatApp::deactivate);
    connect(m_lifecycle, &AppLifecycle::activated, this, &ChatApp::activate);
}

ChatApp::~ChatApp() {
    delete m_window;
    delete m_engine;
}

bool ChatApp::start() {
    Main::setInstance(m_main);
    // Every view takes the toolkit's touch style, not only those that
    // import it by name. The style is fixed once per process.
    if (QQuickStyle::name() != QLatin1String("Material")) {
        QQuickStyle::setStyle(QStringLiteral("Material"));
    }
    // The probe and the downloads after it run on the network's own
    // thread and here while the window is compiled; the first screen waits
    // for the window.
    m_start->awaitView();
    m_start->addedToStage();
    // A window asks to be drawn again at the next turn of the event loop,
    // not after the window system's default wait of 5 ms for more changes:
    // each video picture is one change, and the wait would be its delay.
    // Read once, at the first such request of the process.
    if (!qEnvironmentVariableIsSet("QT_QPA_UPDATE_IDLE_TIME")) {
        qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    }
    m_engine = new QQmlApplicationEngine(this);
    // Qt 6.4 does not look for modules in the resources by itself.
    m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    AssetImageProvider* pictures = AssetImageProvider::install(m_engine);
    // The login screen's background takes longer to decode than the rest of
    // its first frame; it is decoded while the window is compiled and built.
    pictures->prefetch(QStringLiteral("assets/images/bg2-540x960.png"));
    auto* view =
        new QQmlComponent(m_engine, QUrl(QStringLiteral("qrc:/qt/qml/Brizzolan/qml/AppWindow.qml")),
                          QQmlComponent::Asynchronous, m_engine);
    // The first screen's views compile after the window's, while this
    // thread builds the window; they are kept compiled until it shows.
    QList<QQmlComponent*> firstScreen;
    for (const QUrl& url : ScreenTable::firstScreenViews()) {
        firstScreen.append(new QQmlComponent(m_engine, url, QQmlComponent::Asynchronous, m_engine));
    }
    // Fonts are looked up once per process, by whoever asks first: the
    // window's font is loaded here while the loader thread compiles, not by
    // the style's set-up on that thread, nor by the first text made here.
    QFontMetricsF(QGuiApplication::font()).height();
    if (waitUntilCompiled(view)) {
        m_window = qobject_cast<QQuickWindow*>(view->createWithInitialProperties(
            {{QStringLiteral("startup"), QVariant::fromValue(startup())}}));
    }
    view->deleteLater();
    const auto dropFirstScreen = [firstScreen] {
        for (QQmlComponent* component : firstScreen) {
            component->deleteLater();
        }
    };
    if (!m_window) {
        qCCritical(lcChatApp) << "the main view did not load";
        dropFirstScreen();
        return false;
    }
    connect(m_main->myNavigator, &Navigator::showScreen, m_engine, dropFirstScreen,
            Qt::SingleShotConnection);
    // After the window's own handler, which builds the screen and so asks
    // for the picture if it shows it.
    connect(
        m_main->myNavigator, &Navigator::showScreen, this,
        [pictures] { pictures->dropPrefetched(); }, Qt::SingleShotConnection);
    m_lifecycle->attach(window());
    m_start->viewReady();
    return true;
}

bool ChatApp::waitUntilCompiled(QQmlComponent* component) {
    if (component->isLoading()) {
        QEventLoop loop;
        connect(component, &QQmlComponent::statusChanged, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!component->isReady()) {
        for (const QQmlError& error : component->errors()) {
            qCCritical(lcChatApp).noquote() << error.toString();
        }
        return false;
    }
    return true;
}

QQuickWindow* ChatApp::window() const {
    return m_window;
}

Startup* ChatApp::startup() const {
    return m_start->startup();
}

// In the background nothing is drawn; connections stay open and the screens
// drop what arrives while APPisIdle is set.
void ChatApp::deactivate() {
    if (m_main->APPisIdle) {
        return;
    }
    if (QQuickWindow* w = window()) {
        w->releaseResources();
    }
    m_main->APPisIdle = true;
    qCInfo(lcChatApp) << "background";
}

void ChatApp::activate() {
    if (!m_main->APPisIdle) {
        return;
    }
    if (QQuickWindow* w = window()) {
        w->update();
    }
    m_main->APPisIdle = false;
    qCInfo(lcChatApp) << "foreground";
}
