/*
 * Turns a file chosen in the dialog or a shot from the camera into a picture for the requested
 * size. Both ways store the request, wait for their input and meet in prepare(), which works on a
 * pool thread; onPrepared() then emits imageChosen or imageRefused on this object's thread. One
 * request runs at a time: isBusy() covers the dialog, the shot and the preparing, and a request
 * made meanwhile is ignored without a signal.
 */
#include "DesktopImagePicker.h"

#include "MultimediaModule.h"

#include <QDir>
#include <QImageReader>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

Q_LOGGING_CATEGORY(lcPicker, "brizzolan.platform.picker")

DesktopImagePicker::DesktopImagePicker(const QString& cameraChoice, QObject* parent)
    : ImagePicker(parent)
    , m_cameraChoice(cameraChoice) {
    connect(&m_preparing, &QFutureWatcher<PickedPicture>::finished, this,
            &DesktopImagePicker::onPrepared);
}

DesktopImagePicker::~DesktopImagePicker() {
    // Work still running is waited for, so none outlives the picker.
    m_preparing.waitForFinished();
}

QStringList DesktopImagePicker::nameFilters() {
    QStringList patterns;
    for (const QByteArray& suffix : QImageReader::supportedImageFormats()) {
        patterns.append(QStringLiteral("*.") + QString::fromLatin1(suffix));
    }
    // For the formats png and jpg this gives "Pictures (*.png *.jpg)".
    return {QStringLiteral("Pictures (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')')};
}

QUrl DesktopImagePicker::startFolder() {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return QUrl::fromLocalFile(QDir(pictures).exists() ? pictures : QDir::homePath());
}

bool DesktopImagePicker::isBusy() const {
    return m_browsing || m_shooting || m_preparing.isRunning();
}

void DesktopImagePicker::browseForImage(int width, int height, bool keepAspectRatio) {
    if (isBusy()) {
        return;
    }
    m_box = QSize(width, height);
    m_keepAspectRatio = keepAspectRatio;
    setBrowsing(true);
}

void DesktopImagePicker::fileChosen(const QUrl& file) {
    // A file reported while no dialog is open is ignored.
    if (!m_browsing) {
        return;
    }
    setBrowsing(false);
    const QString path = file.toLocalFile();
    qCInfo(lcPicker).noquote() << "chosen:" << path;
    // Captured by value, so the worker does not touch the picker's members.
    prepare([path, box = m_box, keep = m_keepAspectRatio] {
        return PickedPicture::fromFile(path, box, keep);
    });
}

void DesktopImagePicker::browseCancelled() {
    setBrowsing(false);
}

void DesktopImagePicker::takePicture(int width, int height, bool keepAspectRatio) {
    if (isBusy()) {
        return;
    }
    media::Multimedia* multimedia = MultimediaModule::services();
    if (!multimedia) {
        emit imageRefused(MultimediaModule::error());
        return;
    }
    m_box = QSize(width, height);
    m_keepAspectRatio = keepAspectRatio;
    // Set only once the module has opened, so a refusal above leaves the picker free for another
    // try.
    m_shooting = true;
    m_shot.reset();
    m_shot = multimedia->takePicture(
        m_cameraChoice,
        [this](const QImage& picture, const QString& refusal) { onShot(picture, refusal); });
}

void DesktopImagePicker::onShot(const QImage& picture, const QString& refusal) {
    m_shooting = false;
    // A null picture is how a shot reports failure; the reason is in refusal.
    if (picture.isNull()) {
        emit imageRefused(refusal);
        return;
    }
    prepare([picture, box = m_box, keep = m_keepAspectRatio] {
        return PickedPicture::fromImage(picture, box, keep);
    });
}

void DesktopImagePicker::setBrowsing(bool browsing) {
    if (m_browsing != browsing) {
        m_browsing = browsing;
        emit browsingChanged();
    }
}

void DesktopImagePicker::prepare(std::function<PickedPicture()> work) {
    m_preparing.setFuture(QtConcurrent::run(std::move(work)));
}

void DesktopImagePicker::onPrepared() {
    // The watcher has signalled the end, so result() does not wait here.
    const PickedPicture picture = m_preparing.result();
    if (!picture.isValid()) {
        qCInfo(lcPicker).noquote() << "refused:" << picture.refusal;
        emit imageRefused(picture.refusal);
        return;
    }
    emit imageChosen(picture.pixels, picture.jpeg);
}
