#include "PictureWindow.h"

#include <QPainter>

PictureWindow::PictureWindow()
    : m_store(this) {
    setSurfaceType(QSurface::RasterSurface);
    setFlags(Qt::FramelessWindowHint | Qt::WindowTransparentForInput);
}

QSize PictureWindow::pixelSize() const {
    return (QSizeF(size()) * devicePixelRatio()).toSize();
}

void PictureWindow::showPicture(const QImage& picture) {
    m_picture = picture;
    draw();
}

void PictureWindow::exposeEvent(QExposeEvent*) {
    draw();
}

void PictureWindow::resizeEvent(QResizeEvent*) {
    m_store.resize(size());
}

// The whole window each time: a picture covers it, and the window system
// has nothing else to keep.
void PictureWindow::draw() {
    if (!isExposed()) {
        return;
    }
    const QRect area(QPoint(0, 0), size());
    if (m_store.size() != size()) {
        m_store.resize(size());
    }
    m_store.beginPaint(area);
    {
        QPainter painter(m_store.paintDevice());
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        if (m_picture.size() == pixelSize()) {
            // Pixel for pixel at any device pixel ratio: a plain copy.
            painter.drawImage(QRectF(area), m_picture);
        } else {
            // A picture made for the size before a resize, until the next.
            painter.fillRect(area, Qt::black);
            if (!m_picture.isNull()) {
                const QSize shown = m_picture.size().scaled(size(), Qt::KeepAspectRatio);
                painter.drawImage(
                    QRect(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2),
                          shown),
                    m_picture);
            }
        }
    }
    m_store.endPaint();
    m_store.flush(area);
}
