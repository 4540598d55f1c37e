/*
 * Runs the user's own camera broadcast from a tap on the camera tab to the end of the publishing.
 * tabRule turns a tap into one action; a new broadcast passes the warning, then the permission,
 * then initCamera, which starts the publisher, shows the box and tells the server. stopCamera
 * undoes this, whether a button, a closer or the publisher's closed status leads to it.
 * m_sendingCam blocks a second start, turns the tab into a camera switch and decides whether the
 * server hears of the end. The box is kept in display units and converted to device pixels only
 * for the publisher.
 */
#include "CameraBroadcast.h"

#include "CameraPermission.h"
#include "CameraPublisher.h"
#include "ChatConnection.h"
#include "ChatWire.h"
#include "Main.h"
#include "MediaStreamName.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cmath>
#include <limits>

Q_LOGGING_CATEGORY(lcCamera, "brizzolan.home.camera")

namespace {
// The configuration's rates come from the server as text: one that is no
// number or below zero is no rate, and one beyond int must not overflow.
int rateFromConfig(double value) {
    // NaN compares false with everything, so without its own test it would pass on to the cast
    // below, which is undefined for it.
    if (std::isnan(value) || value <= 0) {
        return 0;
    }
    constexpr double largest = std::numeric_limits<int>::max();
    // The cast drops the fraction: 29.97 gives 29, and 0.5 gives 0, the same as no rate.
    return value >= largest ? std::numeric_limits<int>::max() : int(value);
}
} // namespace

// The order of the tests is the rule. A flag outside a call wins even while sending; inside a call
// it is ignored. So a flagged user in a call who is not yet sending gets PermissionStep, whatever
// agreeCam says.
CameraBroadcast::TabAction CameraBroadcast::tabRule(bool isFlagged, bool activeCall,
                                                    bool sendingCam, bool agreeCam) {
    if (isFlagged && !activeCall) {
        return TabAction::FlaggedToast;
    }
    if (sendingCam) {
        return TabAction::SwitchCamera;
    }
    // A private call needs no warning: the partner chose to call.
    if (activeCall || agreeCam) {
        return TabAction::PermissionStep;
    }
    return TabAction::Warning;
}

// A band includes its lower bound: 1.99 takes the first, 2 the second, and 4 or more the last.
// Sizes are fixed within a band and do not grow with the scale.
CameraBroadcast::ScaleBand CameraBroadcast::scaleBand(qreal scale) {
    if (scale < 2) {
        return {100, {121, 121}, {180, 135}};
    }
    if (scale < 3) {
        return {130, {140, 135}, {280, 210}};
    }
    if (scale < 4) {
        return {180, {127, 120}, {380, 285}};
    }
    return {260, {120, 120}, {480, 360}};
}

// Only the position is multiplied by the scale; offset and size are device pixels already. A box
// at (195, 271) with scale 2 gives x 390, y 542 + 130 = 672, and a 280 by 210 preview.
QRect CameraBroadcast::previewRect(QPointF boxPosition, qreal scale) {
    const ScaleBand band = scaleBand(scale);
    return {qRound(boxPosition.x() * scale), qRound(boxPosition.y() * scale) + band.offset,
            band.rectSize.width(), band.rectSize.height()};
}

CameraBroadcast::CameraBroadcast(Main* main, ChatConnection* connection, CameraPublisher* publisher,
                                 CameraPermission* permission, QObject* parent)
    : QObject(parent)
    , m_main(main)
    , m_connection(connection)
    , m_publisher(publisher)
    , m_permission(permission) {
    m_likesTimer.setInterval(likesIntervalMs);
    connect(&m_likesTimer, &QTimer::timeout, this, &CameraBroadcast::refreshLikes);
    if (m_permission) {
        connect(m_permission, &CameraPermission::answered, this,
                &CameraBroadcast::cameraPermissionStatus);
    }
    if (m_publisher) {
        m_publisher->setAdaptiveStreaming(false);
    }
}

CameraBroadcast::~CameraBroadcast() = default;

// The flagged and switching cases ask for the chat tab at once. The other two leave the camera tab
// selected until initCamera or declineWarning asks for it.
void CameraBroadcast::cameraTab() {
    switch (tabRule(m_main->isFlagged, m_main->activeCall, m_sendingCam, m_main->agreeCam)) {
    case TabAction::FlaggedToast:
        if (m_main->_toast) {
            m_main->_toast->show(QString::fromLatin1(flaggedText));
        }
        emit chatTabWanted();
        break;
    case TabAction::PermissionStep:
        prepareCamera();
        break;
    case TabAction::Warning:
        agreeCam();
        break;
    case TabAction::SwitchCamera:
        if (m_publisher) {
            m_publisher->switchCamera();
        }
        emit chatTabWanted();
        break;
    }
}

void CameraBroadcast::agreeCam() {
    setWarningShown(true);
}

// The agreement is kept in Main, where cameraTab reads it, so later taps skip the warning. A
// second press finds the warning gone and cannot prepare the camera twice.
void CameraBroadcast::acceptWarning() {
    if (!m_warningShown) {
        return;
    }
    setWarningShown(false);
    m_main->agreeCam = true;
    prepareCamera();
}

void CameraBroadcast::declineWarning() {
    if (!m_warningShown) {
        return;
    }
    setWarningShown(false);
    emit chatTabWanted();
}

void CameraBroadcast::prepareCamera() {
    if (!m_publisher) {
        qCWarning(lcCamera) << "no camera publisher on this device";
        emit chatViewWanted();
        return;
    }
    if (!m_permission || m_permission->status() == QLatin1String(CameraPermission::granted)) {
        initCamera();
        return;
    }
    // Set before the request, so that an answer given from within request() is already taken as
    // this screen's own.
    m_askingPermission = true;
    m_permission->request();
}

// The permission service is shared with other screens: only an answer to
// this screen's own request counts.
void CameraBroadcast::cameraPermissionStatus(const QString& status) {
    if (!m_askingPermission) {
        return;
    }
    m_askingPermission = false;
    if (status == QLatin1String(CameraPermission::granted)) {
        initCamera();
    } else {
        emit chatViewWanted();
    }
}

// Reached directly or through a permission answer; the m_sendingCam test keeps a running broadcast
// from being started over.
void CameraBroadcast::initCamera() {
    if (!m_publisher || m_sendingCam) {
        return;
    }
    m_publisher->setParameters({.videoWidth = videoWidth,
                                .videoHeight = videoHeight,
                                .videoBitRate = rateFromConfig(m_main->camQ),
                                .frameRate = rateFromConfig(m_main->camFPS),
                                .audioSampleRate = audioSampleRate,
                                .audioBitRate = audioBitRate});
    // A fresh listener for every start; it goes with the first closed status.
    disconnect(m_closedListener);
    m_closedListener =
        connect(m_publisher, &CameraPublisher::status, this, &CameraBroadcast::publisherStatus);
    // In a call the name is built from the device ID, otherwise from the user name; a missing
    // value counts as an empty string.
    m_streamName =
        mediaStreamName(m_main->activeCall ? m_main->myNCObject.myDeviceID.value_or(QString())
                                           : m_main->myNCObject.UserName.value_or(QString()));

    m_boxPosition = boxOrigin;
    m_boxShown = true;
    // likesShown has no signal of its own: boxChanged announces it, so it must be set before that
    // is emitted.
    m_likesShown = m_main->authUser;
    // The text stays empty until the timer first fires, 3000 ms after the start.
    m_likesText.clear();
    emit boxChanged();
    emit likesTextChanged();
    if (m_likesShown) {
        m_likesTimer.start();
    }

    setSendingCam(true);
    // Cleared before start(), so that a publishing status sent from within that call is not wiped
    // out afterwards.
    m_publisherStarted = false;
    qCInfo(lcCamera).noquote() << "publishing" << m_streamName << "to" << m_main->streamURL;
    m_publisher->start(m_main->streamURL, m_streamName, previewRect(m_boxPosition, m_scale));
    m_connection->call(QString::fromLatin1(wire::toServer::updateStatus), {true});
    emit chatTabWanted();
}

void CameraBroadcast::publisherStatus(const QString& text) {
    qCInfo(lcCamera).noquote() << "publisher:" << text;
    if (text == CameraPublisher::publishingStatus) {
        m_publisherStarted = true;
    }
    if (text != CameraPublisher::closedStatus) {
        return;
    }
    disconnect(m_closedListener);
    // stopCamera leaves m_publisherStarted as it is, so the test below still judges the run that
    // just ended.
    stopCamera();
    // One that closes before it ever published would otherwise leave the
    // user guessing why nobody sees the camera.
    if (!m_publisherStarted && m_main->_toast) {
        m_main->_toast->show(QString::fromLatin1(cannotStartText));
    }
}

void CameraBroadcast::stopCamera() {
    // The listener goes before stop(), so that a closed status caused by it does not come back as
    // a failed start with its toast.
    disconnect(m_closedListener);
    if (m_publisher) {
        m_publisher->stop();
    }
    m_likesTimer.stop();
    m_boxShown = false;
    emit boxChanged();
    // Read before setSendingCam clears it; a stop with nothing running must not send the server a
    // status.
    const bool wasSending = m_sendingCam;
    setSendingCam(false);
    // Some closers stop after the chat connection has closed; the server
    // then learns it from the close itself.
    if (wasSending && m_connection->connection()->isConnected()) {
        m_connection->call(QString::fromLatin1(wire::toServer::updateStatus), {false});
    }
}

void CameraBroadcast::stopIfSending() {
    if (m_sendingCam) {
        stopCamera();
    }
}

// The box stays inside the content area, so its close button can always
// be reached; the preview follows it by the offsets of the scale band.
void CameraBroadcast::dragBy(qreal dx, qreal dy) {
    if (!m_boxShown) {
        return;
    }
    QPointF position = m_boxPosition + QPointF(dx, dy);
    // Until the view has set an area there is nothing to clamp against, and the box moves freely.
    if (!m_areaSize.isEmpty()) {
        const QSize box = boxSize();
        // With an area 360 wide and a box of 121, x ends at 239. The inner max pins the box to 0
        // in an area smaller than itself, because std::clamp needs a lower bound not above the
        // upper one.
        position.setX(
            std::clamp(position.x(), 0.0, std::max(0.0, m_areaSize.width() - box.width())));
        position.setY(
            std::clamp(position.y(), 0.0, std::max(0.0, m_areaSize.height() - box.height())));
    }
    // Pushing on against an edge changes nothing, so neither the view nor the publisher is
    // bothered.
    if (position == m_boxPosition) {
        return;
    }
    m_boxPosition = position;
    emit boxChanged();
    if (m_publisher) {
        m_publisher->setPreviewPosition(previewRect(m_boxPosition, m_scale));
    }
}

void CameraBroadcast::setPreviewSink(QObject* sink) {
    if (m_publisher) {
        m_publisher->setPreviewSink(sink);
    }
}

void CameraBroadcast::setDisplayScale(qreal scale) {
    // Zero, negative and NaN scales all fail the first test. The box size depends on the scale
    // band, hence boxChanged.
    if (scale > 0 && scale != m_scale) {
        m_scale = scale;
        emit boxChanged();
    }
}

void CameraBroadcast::setAreaSize(const QSizeF& size) {
    if (size != m_areaSize) {
        m_areaSize = size;
        emit boxChanged();
    }
}

void CameraBroadcast::refreshLikes() {
    // Without the cast, a floating-point count of 1234567 would be written as 1.23457e+06. No
    // count reads as 0.
    const QString text = QString::number(qint64(m_main->myNCObject.likes.value_or(0)));
    if (text != m_likesText) {
        m_likesText = text;
        emit likesTextChanged();
    }
}

void CameraBroadcast::setWarningShown(bool shown) {
    if (shown != m_warningShown) {
        m_warningShown = shown;
        emit warningShownChanged();
    }
}

void CameraBroadcast::setSendingCam(bool sending) {
    if (sending != m_sendingCam) {
        m_sendingCam = sending;
        emit sendingCamChanged();
    }
}
