#include "SoftwareGraphics.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QStringList>

namespace {
// GL_RENDERER of the driver Qt Quick would use; empty when none opens.
QString openGLRenderer() {
    QOpenGLContext context;
    if (!context.create()) {
        return {};
    }
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!context.makeCurrent(&surface)) {
        return {};
    }
    const auto* name = context.functions()->glGetString(GL_RENDERER);
    const QString renderer = name ? QString::fromLatin1(reinterpret_cast<const char*>(name)) : "";
    context.doneCurrent();
    return renderer;
}
} // namespace

bool SoftwareGraphics::isSoftwareRenderer(const QString& renderer) {
    static const QStringList rasterisers{"llvmpipe",    "softpipe",
                                         "swrast",      "software rasterizer",
                                         "swiftshader", "microsoft basic render driver"};
    const QString name = renderer.toLower();
    return std::any_of(rasterisers.begin(), rasterisers.end(),
                       [&](const QString& rasteriser) { return name.contains(rasteriser); });
}

bool SoftwareGraphics::active() {
    static const bool software = [] {
        // The backend asked for by name is not among the graphics APIs,
        // and before the first window Qt Quick has not read its variable.
        const QLatin1String softwareBackend("software");
        if (QQuickWindow::sceneGraphBackend() == softwareBackend ||
            qEnvironmentVariable("QT_QUICK_BACKEND") == softwareBackend) {
            return true;
        }
        switch (QQuickWindow::graphicsApi()) {
        case QSGRendererInterface::Software:
            return true;
        case QSGRendererInterface::OpenGL:
            return isSoftwareRenderer(openGLRenderer());
        default:
            return false;
        }
    }();
    return software;
}
