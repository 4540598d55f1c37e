#pragma once

#include "FaceDetector.h"
#include "ScreenController.h"

#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QUrl>

class QNetworkReply;

// The picture block of the settings screen: the user's picture, and for a
// signed-in user the way to a new one: pick (gallery or camera), confirm,
// face check, upload to the moderation host. An accepted picture becomes
// the connect record's picture address (sent with the next chat connection
// and the user update request); it is not kept in the local profile.
class ProfilePicture : public ScreenController {
    Q_OBJECT
    QML_ELEMENT
    // The picture to show: the local guest picture for a user without one
    // of their own or when theirs does not load, else its address.
    Q_PROPERTY(QUrl picture READ picture NOTIFY pictureChanged)
    // Gallery and camera buttons; gone for the rest of the run once a
    // picture has been accepted.
    Q_PROPERTY(bool buttonsShown READ buttonsShown NOTIFY buttonsShownChanged)
    Q_PROPERTY(ConfirmState confirmState READ confirmState NOTIFY confirmStateChanged)
    // The chosen picture for the confirm pop-up, as a data: address.
    Q_PROPERTY(QUrl chosenPicture READ chosenPicture NOTIFY confirmStateChanged)

public:
    enum class ConfirmState { Closed, Open, Checking };
    Q_ENUM(ConfirmState)

    static constexpr int requestedSide = 800;

    explicit ProfilePicture(QObject* parent = nullptr);

    static FaceCheckOptions faceCheckOptions();
    // "http://" + base + "/" + filename when the moderation answer accepts
    // the picture; empty for a refusal or an answer that is not one.
    static QUrl acceptedPictureUrl(const QByteArray& answer);

    // Starts listening to the image picker.
    void initialize() override;
    // The screen is being left: later pictures from the picker are not ours.
    Q_INVOKABLE void stopListening();

    Q_INVOKABLE void openGallery();
    Q_INVOKABLE void openCamera();
    // The confirm pop-up's buttons.
    Q_INVOKABLE void saveChosen();
    Q_INVOKABLE void cancelChosen();
    // The view could not load the user's picture.
    Q_INVOKABLE void pictureLoadFailed();

    QUrl picture() const;
    bool buttonsShown() const;
    ConfirmState confirmState() const { return m_confirmState; }
    QUrl chosenPicture() const;

signals:
    void pictureChanged();
    void buttonsShownChanged();
    void confirmStateChanged();

private:
    bool signedInOrTold() const;
    void onImageChosen(const QImage& pixels, const QByteArray& jpeg);
    void onImageRefused(const QString& reason);
    void checkFace();
    void onDetectionComplete(const FaceDetection& detection);
    void onSaveJPG();
    void onUploadFinished(QNetworkReply* reply);
    void accept(const QUrl& pictureUrl);
    void endCheck(const QString& toastKey, bool longToast);
    void setConfirmState(ConfirmState state);

    bool m_listening = false;
    bool m_pictureFailed = false;
    ConfirmState m_confirmState = ConfirmState::Closed;
    QImage m_pixels;
    QByteArray m_jpeg;
    QPointer<QNetworkReply> m_upload;
};
