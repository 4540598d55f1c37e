#pragma once

#include "ImagePicker.h"
#include "PickedPicture.h"

#include <QFutureWatcher>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace media {
class CameraShot;
}

// Desktop picker. The gallery is a file dialog of the app's own (the view
// shows it while `browsing` is set and reports with fileChosen() or
// browseCancelled()); the camera takes one frame from the machine's camera,
// or from the test pattern where there is none or the camera choice is
// "test-pattern", taken by the multimedia module (MultimediaModule), which
// is opened for the first picture. Files are read and decoded on a worker
// thread.
class DesktopImagePicker : public ImagePicker {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the app")
    Q_PROPERTY(bool browsing READ isBrowsing NOTIFY browsingChanged)
    // For the file dialog: the picture formats this machine can read.
    Q_PROPERTY(QStringList nameFilters READ nameFilters CONSTANT)
    // Where the dialog opens: the user's pictures folder, else their home.
    Q_PROPERTY(QUrl startFolder READ startFolder CONSTANT)

public:
    explicit DesktopImagePicker(const QString& cameraChoice = {}, QObject* parent = nullptr);
    ~DesktopImagePicker() override;

    void browseForImage(int width, int height, bool keepAspectRatio) override;
    void takePicture(int width, int height, bool keepAspectRatio) override;

    Q_INVOKABLE void fileChosen(const QUrl& file);
    Q_INVOKABLE void browseCancelled();

    bool isBrowsing() const { return m_browsing; }
    static QStringList nameFilters();
    static QUrl startFolder();
    bool isBusy() const;

signals:
    void browsingChanged();

private:
    void setBrowsing(bool browsing);
    void prepare(std::function<PickedPicture()> work);
    void onPrepared();
    void onShot(const QImage& picture, const QString& refusal);

    QString m_cameraChoice;
    QSize m_box;
    bool m_keepAspectRatio = true;
    bool m_browsing = false;
    QFutureWatcher<PickedPicture> m_preparing;

    // The last shot, kept until the next: it may not be destroyed while it tells.
    std::unique_ptr<media::CameraShot> m_shot;
    bool m_shooting = false;
};
