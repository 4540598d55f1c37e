#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class CameraPermission;
class CameraPublisher;
class ChatConnection;
class Main;

// Broadcasting the own camera: what the camera tab does, the warning to
// accept once per run, the permission step, starting and stopping the
// publisher, the draggable preview box with the own likes, and telling the
// room (updateStatus). The home screen owns one and routes the camera tab
// and every way out to it; CameraPreviewBox.qml and CameraWarning.qml show it.
class CameraBroadcast : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the home screen")
    Q_PROPERTY(bool sendingCam READ sendingCam NOTIFY sendingCamChanged)
    Q_PROPERTY(bool warningShown READ warningShown NOTIFY warningShownChanged)
    Q_PROPERTY(bool boxShown READ boxShown NOTIFY boxChanged)
    // In display units, within the home screen's content area.
    Q_PROPERTY(QPointF boxPosition READ boxPosition NOTIFY boxChanged)
    Q_PROPERTY(QSize boxSize READ boxSize NOTIFY boxChanged)
    // Account users see their like count in the box.
    Q_PROPERTY(bool likesShown READ likesShown NOTIFY boxChanged)
    Q_PROPERTY(QString likesText READ likesText NOTIFY likesTextChanged)
    // The display engine's scale factor; the view sets it from its screen.
    Q_PROPERTY(qreal displayScale READ displayScale WRITE setDisplayScale NOTIFY boxChanged)
    // The content area the box is dragged in, in display units.
    Q_PROPERTY(QSizeF areaSize READ areaSize WRITE setAreaSize NOTIFY boxChanged)

public:
    enum class TabAction { FlaggedToast, PermissionStep, Warning, SwitchCamera };

    // Where the native preview goes for a scale factor: a vertical offset
    // in device pixels, the box in display units, the preview in device pixels.
    struct ScaleBand {
        int offset;
        QSize boxSize;
        QSize rectSize;
        bool operator==(const ScaleBand&) const = default;
    };

    static constexpr QPointF boxOrigin{195, 271};
    static constexpr int likesIntervalMs = 3000;
    static constexpr int videoWidth = 640;
    static constexpr int videoHeight = 480;
    static constexpr int audioSampleRate = 22050;
    static constexpr int audioBitRate = 22000;
    static constexpr const char* flaggedText = "Can't use the camera, try later";
    static constexpr const char* cannotStartText = "The camera broadcast could not start";

    static TabAction tabRule(bool isFlagged, bool activeCall, bool sendingCam, bool agreeCam);
    static ScaleBand scaleBand(qreal scale);
    // The preview rectangle in device pixels for a box at `boxPosition`.
    static QRect previewRect(QPointF boxPosition, qreal scale);

    // publisher and permission may be null: no camera to publish, or no
    // runtime permission to ask for.
    CameraBroadcast(Main* main, ChatConnection* connection, CameraPublisher* publisher,
                    CameraPermission* permission, QObject* parent = nullptr);
    ~CameraBroadcast() override;

    // The camera tab was selected.
    void cameraTab();
    // The warning's buttons.
    Q_INVOKABLE void acceptWarning();
    Q_INVOKABLE void declineWarning();
    void prepareCamera();
    void cameraPermissionStatus(const QString& status);
    void initCamera();
    // The box's close button, and the closers that stop only a broadcast.
    Q_INVOKABLE void stopCamera();
    void stopIfSending();
    // One touch movement on the box, in display units.
    Q_INVOKABLE void dragBy(qreal dx, qreal dy);
    Q_INVOKABLE void setPreviewSink(QObject* sink);

    bool sendingCam() const { return m_sendingCam; }
    bool warningShown() const { return m_warningShown; }
    bool boxShown() const { return m_boxShown; }
    QPointF boxPosition() const { return m_boxPosition; }
    QSize boxSize() const { return scaleBand(m_scale).boxSize; }
    bool likesShown() const { return m_likesShown; }
    QString likesText() const { return m_likesText; }
    qreal displayScale() const { return m_scale; }
    void setDisplayScale(qreal scale);
    QSizeF areaSize() const { return m_areaSize; }
    void setAreaSize(const QSizeF& size);
    // The name published under by the running broadcast.
    QString streamName() const { return m_streamName; }

signals:
    void sendingCamChanged();
    void warningShownChanged();
    void boxChanged();
    void likesTextChanged();
    void chatTabWanted();
    // The chat view again, the camera tab staying selected.
    void chatViewWanted();

private:
    void agreeCam();
    void setWarningShown(bool shown);
    void setSendingCam(bool sending);
    void publisherStatus(const QString& text);
    void refreshLikes();

    Main* m_main;
    ChatConnection* m_connection;
    QPointer<CameraPublisher> m_publisher;
    QPointer<CameraPermission> m_permission;
    QMetaObject::Connection m_closedListener;
    QTimer m_likesTimer;
    QString m_streamName;
    QString m_likesText;
    QPointF m_boxPosition = boxOrigin;
    QSizeF m_areaSize;
    qreal m_scale = 1;
    bool m_sendingCam = false;
    bool m_publisherStarted = false; // since the last start
    bool m_warningShown = false;
    bool m_askingPermission = false;
    bool m_boxShown = false;
    bool m_likesShown = false;
};
