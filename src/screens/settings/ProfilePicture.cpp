/*
 * Takes one image from the picker through a confirm, check and upload sequence held in
 * m_confirmState, and publishes the result as the user's picture. A choice moves the state from
 * Closed to Open, saving moves it to Checking, and acceptance, refusal, error or cancelling brings
 * it back to Closed, which also frees the image. Steps arriving in the wrong state are ignored, so
 * a second tap or a late detector result changes nothing. initialize() needs Main to be set, as
 * the picker, detector and network all come from its services.
 */
#include "ProfilePicture.h"

#include "AssetPath.h"
#include "CameraPermission.h"
#include "ImagePicker.h"
#include "Main.h"
#include "ProfileManager.h"
#include "UrlVariables.h"
#include "UserUpdate.h"
#include "WebAnswer.h"
#include "WebRequest.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>

Q_LOGGING_CATEGORY(lcPicture, "brizzolan.settings.picture")

namespace {
const QString guestPicture = QStringLiteral("assets/images/guest.png");
} // namespace

ProfilePicture::ProfilePicture(QObject* parent)
    : ScreenController(parent) {
    // What the view shows comes from Main, which may arrive after the view
    // first asks.
    connect(this, &ScreenController::mainChanged, this, &ProfilePicture::pictureChanged);
    connect(this, &ScreenController::mainChanged, this, &ProfilePicture::buttonsShownChanged);
}

// onDetectionComplete() only asks whether the list of faces is empty, so eyes, smiles and further
// faces need not be worked out.
FaceCheckOptions ProfilePicture::faceCheckOptions() {
    FaceCheckOptions options;
    options.accuracy = FaceCheckOptions::Accuracy::Low;
    options.openEyeDetection = false;
    options.smileDetection = false;
    options.mostProminentFaceOnly = true;
    return options;
}

// With validpic "1", base "h/p" and filename "7.jpg" the result is path "/p/7.jpg" on host "h".
// With validpic "0", or with base or filename empty, it is an empty QUrl, which onUploadFinished()
// treats as a refusal.
QUrl ProfilePicture::acceptedPictureUrl(const QByteArray& answer) {
    const auto variables = UrlVariables::decode(answer);
    if (!variables) {
        return {};
    }
    // The host's flag compares as a number, so "1" and "1.0" both accept.
    bool isNumber = false;
    // Text that is no number, empty text included, leaves isNumber false and so counts as a
    // refusal.
    const double validpic = variables->value(QStringLiteral("validpic")).toDouble(&isNumber);
    if (!isNumber || validpic != 1) {
        return {};
    }
    const QString base = variables->value(QStringLiteral("base"));
    const QString filename = variables->value(QStringLiteral("filename"));
    if (base.isEmpty() || filename.isEmpty()) {
        return {};
    }
    // Strict mode rejects malformed text instead of repairing it. The host is tested as well,
    // because a base starting with a slash would leave none.
    const QUrl url(QStringLiteral("http://") + base + QLatin1Char('/') + filename,
                   QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty() ? url : QUrl();
}

// m_listening keeps a second call from connecting twice, which would deliver each choice twice.
// Without a picker it stays false, so a later call can try again.
void ProfilePicture::initialize() {
    if (!m_main || m_listening) {
        return;
    }
    if (ImagePicker* picker = m_main->services().imagePicker) {
        connect(picker, &ImagePicker::imageChosen, this, &ProfilePicture::onImageChosen);
        connect(picker, &ImagePicker::imageRefused, this, &ProfilePicture::onImageRefused);
        m_listening = true;
    }
}

// Only the picker is cut off: a check or upload already under way goes on. Resetting the flag lets
// initialize() connect again.
void ProfilePicture::stopListening() {
    if (m_main && m_main->services().imagePicker) {
        disconnect(m_main->services().imagePicker, nullptr, this, nullptr);
    }
    m_listening = false;
}

QUrl ProfilePicture::picture() const {
    if (!m_main) {
        return {};
    }
    const QString own = m_main->myNCObject.myPicURL.value_or(QString());
    // An unset address, an empty one and the configured guest address all show the local asset. A
    // failed load does so too, until accept() clears the flag.
    if (m_pictureFailed || own.isEmpty() || own == m_main->settings().guestPicUrl) {
        return AssetPath::url(guestPicture);
    }
    return QUrl(own);
}

bool ProfilePicture::buttonsShown() const {
    return m_main && !m_main->picUploaded;
}

// Still available while Checking, so the view can keep showing the picture. These are the same
// JPEG bytes that onSaveJPG() uploads.
QUrl ProfilePicture::chosenPicture() const {
    if (m_confirmState == ConfirmState::Closed || m_jpeg.isEmpty()) {
        return {};
    }
    return QUrl(QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(m_jpeg.toBase64()));
}

void ProfilePicture::pictureLoadFailed() {
    if (!m_pictureFailed) {
        m_pictureFailed = true;
        emit pictureChanged();
    }
}

// Uses m_main untested, so callers must check it first, as openGallery() and openCamera() do.
bool ProfilePicture::signedInOrTold() const {
    if (m_main->authUser) {
        return true;
    }
    m_main->alerts()->showAlert(m_main->text(QStringLiteral("loginFirst")),
                                {{QStringLiteral("OK"), {}}});
    return false;
}

void ProfilePicture::openGallery() {
    if (!m_main || !signedInOrTold()) {
        return;
    }
    if (ImagePicker* picker = m_main->services().imagePicker) {
        picker->browseForImage(requestedSide, requestedSide, true);
    }
}

void ProfilePicture::openCamera() {
    if (!m_main || !signedInOrTold()) {
        return;
    }
    // The first tap only asks; the user taps again once it is granted.
    CameraPermission* permission = m_main->services().cameraPermission;
    // Where there is no permission object, the tap goes straight to the picker.
    if (permission && permission->status() != QLatin1String(CameraPermission::granted)) {
        permission->request();
        return;
    }
    if (ImagePicker* picker = m_main->services().imagePicker) {
        picker->takePicture(requestedSide, requestedSide, true);
    }
}

void ProfilePicture::onImageChosen(const QImage& pixels, const QByteArray& jpeg) {
    // While a choice is being confirmed or checked, it stays the one.
    if (m_confirmState != ConfirmState::Closed) {
        return;
    }
    // Both must be stored before the state changes: confirmStateChanged makes the view read
    // chosenPicture(), which is built from m_jpeg.
    m_pixels = pixels;
    m_jpeg = jpeg;
    setConfirmState(ConfirmState::Open);
}

// The confirm state is left alone, so a refusal does not close a choice already open.
void ProfilePicture::onImageRefused(const QString& reason) {
    qCInfo(lcPicture).noquote() << "picture refused by the picker:" << reason;
    m_main->toast(m_main->text(QStringLiteral("invalidPic")), true);
}

// Has no effect once saving has begun; the check then ends by its own result.
void ProfilePicture::cancelChosen() {
    if (m_confirmState == ConfirmState::Open) {
        setConfirmState(ConfirmState::Closed);
    }
}

void ProfilePicture::saveChosen() {
    if (m_confirmState != ConfirmState::Open) {
        return;
    }
    // Must come before checkFace(), since onDetectionComplete() drops a result that arrives in any
    // state but Checking.
    setConfirmState(ConfirmState::Checking);
    checkFace();
}

void ProfilePicture::checkFace() {
    FaceDetector* detector = m_main->services().faceDetector;
    if (!detector || !detector->isOperational()) {
        qCInfo(lcPicture) << "no face detector here: the host decides alone";
        onSaveJPG();
        return;
    }
    // The detector gets the decoded pixels; the host later gets the JPEG bytes.
    detector->detect(m_pixels, faceCheckOptions(), this,
                     [this](const FaceDetection& detection) { onDetectionComplete(detection); });
}

void ProfilePicture::onDetectionComplete(const FaceDetection& detection) {
    if (m_confirmState != ConfirmState::Checking) {
        return;
    }
    // A detector error and a picture without a face are kept apart: the first asks the user to try
    // later, the second calls the picture invalid. With a face found, the state stays Checking and
    // the upload follows.
    if (detection.failed()) {
        qCInfo(lcPicture).noquote() << "face detector error:" << detection.error;
        endCheck(QStringLiteral("imageErrorTryLater"), false);
    } else if (detection.faces.isEmpty()) {
        endCheck(QStringLiteral("invalidPic"), true);
    } else {
        onSaveJPG();
    }
}

// Runs in the Checking state, which keeps m_jpeg filled and new choices out until the answer is
// in.
void ProfilePicture::onSaveJPG() {
    m_main->toast(m_main->text(QStringLiteral("checkingImage")));
    QNetworkAccessManager* network = m_main->services().network;
    if (!network) {
        endCheck(QStringLiteral("imageErrorTryLater"), true);
        return;
    }
    QNetworkRequest request = WebRequest::plain(QUrl(m_main->moderatePHP));
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/octet-stream"));
    m_upload = network->post(request, m_jpeg);
    // Leaving the screen aborts the upload with it.
    m_upload->setParent(this);
    WebAnswer::limit(m_upload, UrlVariables::maxBytes);
    connect(m_upload, &QNetworkReply::finished, this,
            [this, reply = m_upload.data()] { onUploadFinished(reply); });
}

void ProfilePicture::onUploadFinished(QNetworkReply* reply) {
    // Deletion waits for the event loop, so the reply can still be read below, and each return is
    // covered.
    reply->deleteLater();
    const WebAnswer answer = WebAnswer::read(reply);
    if (!answer.body) {
        qCInfo(lcPicture).noquote() << "upload failed:" << answer.error;
        endCheck(QStringLiteral("imageErrorTryLater"), true);
        return;
    }
    const QUrl accepted = acceptedPictureUrl(*answer.body);
    if (accepted.isEmpty()) {
        // At most the first 200 bytes of the answer are logged.
        qCInfo(lcPicture).noquote() << "picture not accepted:" << answer.body->left(200);
        endCheck(QStringLiteral("invalidPic"), true);
        return;
    }
    accept(accepted);
}

// The new address is set and the failure flag cleared before pictureChanged, because picture()
// reads both when the view asks again.
void ProfilePicture::accept(const QUrl& pictureUrl) {
    m_main->myNCObject.myPicURL = pictureUrl.toString();
    m_pictureFailed = false;
    emit pictureChanged();
    // The profile is written again as it stands; the address is not in it.
    if (ProfileManager* profiles = m_main->services().profiles) {
        profiles->update([](Profile&) {});
    }
    m_main->toast(m_main->text(QStringLiteral("picSaved")));
    // Set before the signal, since buttonsShown() reads it.
    m_main->picUploaded = true;
    emit buttonsShownChanged();
    setConfirmState(ConfirmState::Closed);
    // The record sent here already holds the new address.
    UserUpdate::send(m_main->services().network, m_main->regPHP, m_main->myNCObject);
}

// Shared end of the unsuccessful checks: closing frees the image and lets the picker offer
// another.
void ProfilePicture::endCheck(const QString& toastKey, bool longToast) {
    setConfirmState(ConfirmState::Closed);
    m_main->toast(m_main->text(toastKey), longToast);
}

void ProfilePicture::setConfirmState(ConfirmState state) {
    if (m_confirmState == state) {
        return;
    }
    m_confirmState = state;
    // The image is dropped before the signal, so listeners find the closed state with nothing left
    // in it.
    if (state == ConfirmState::Closed) {
        m_pixels = {};
        m_jpeg.clear();
    }
    emit confirmStateChanged();
}
