#pragma once

#include <QColor>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// The rounded box of the app's look, drawn by the scene graph from the
// tinted picture on its scale-9 grid: the borders keep their size in item
// units and only the centre slice stretches, as a BorderImage stretches
// it. The grid is laid out in units, never in pixels, so the box keeps its
// shape at any device pixel ratio; Qt 6.4's BorderImage reads a provider's
// picture in the screen's pixels there and draws fragments of the corners.
class RoundedBox : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // Only the colour's red, green and blue tint the picture.
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit RoundedBox(QQuickItem* parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor& color);

signals:
    void colorChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*) override;

private:
    QColor m_color;
    bool m_tintChanged = true;
};
