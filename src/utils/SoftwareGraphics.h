#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Whether the GPU is emulated on the CPU (Mesa's llvmpipe and the like),
// or Qt Quick draws with its software backend. Then a video picture costs
// far less converted on the CPU and put on the screen as it is than drawn
// as a texture through an emulated shader.
class SoftwareGraphics : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool active READ active CONSTANT)

public:
    using QObject::QObject;

    // Asked of the graphics stack once, on first use.
    static bool active();
    // Whether an OpenGL driver that names itself `renderer` (GL_RENDERER)
    // rasterises on the CPU.
    static bool isSoftwareRenderer(const QString& renderer);
};
