#pragma once

#include <QBackingStore>
#include <QImage>
#include <QWindow>

// A native window drawn without OpenGL: it puts the picture it is given
// on the screen as it is, black around it, and again whenever the window
// system asks. Input goes through it to the window under it.
class PictureWindow : public QWindow {
    Q_OBJECT

public:
    PictureWindow();

    void showPicture(const QImage& picture);
    const QImage& picture() const { return m_picture; }
    QSize pixelSize() const;

protected:
    void exposeEvent(QExposeEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void draw();

    QBackingStore m_store;
    QImage m_picture;
};
