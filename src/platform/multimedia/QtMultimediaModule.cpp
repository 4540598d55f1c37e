// The multimedia module's entry: the app's Multimedia services made of the
// Qt Multimedia classes of the media and platform layers.

#include "DesktopCameraPublisher.h"
#include "DesktopCameraShot.h"
#include "MediaSoundOutput.h"
#include "Multimedia.h"
#include "StreamPresenter.h"

#include <QPointer>
#include <QVideoSink>

namespace {

// Plays a stream through a StreamPresenter and turns the presenter's signals into the callbacks
// given at construction.
class PresenterPlayback : public media::StreamPlayback {
public:
    // The presenter gets no parent: it is a member, and a QObject parent would try to delete it.
    explicit PresenterPlayback(Events events)
        : m_events(std::move(events))
        , m_presenter(nullptr) {
        // The presenter is also the context object, so these connections end with it and the
        // captured `this` is not used after that.
        QObject::connect(&m_presenter, &media::StreamPresenter::firstFrame, &m_presenter,
                         [this] { tell(m_events.firstFrame); });
        QObject::connect(&m_presenter, &media::StreamPresenter::pictureShown, &m_presenter,
                         [this] { tell(m_events.pictureShown); });
        QObject::connect(&m_presenter, &media::StreamPresenter::unavailable, &m_presenter,
                         [this](const QString& reason) {
                             // Checked here rather than through tell(), which takes only callbacks
                             // without arguments.
                             if (m_events.unavailable) {
                                 m_events.unavailable(reason);
                             }
                         });
    }

    void video(quint32 timestamp, const QByteArray& body) override {
        m_presenter.onVideo(timestamp, body);
    }
    void audio(quint32 timestamp, const QByteArray& body) override {
        m_presenter.onAudio(timestamp, body);
    }
    void setVideoSink(QObject* sink) override {
        // The cast gives null for an object that is not a QVideoSink, and the presenter is then
        // handed null.
        m_presenter.setVideoSink(qobject_cast<QVideoSink*>(sink));
    }
    void setPictureSink(PictureSink* sink) override { m_presenter.setPictureSink(sink); }
    void setAudioEnabled(bool on) override { m_presenter.setAudioEnabled(on); }
    bool isAudioEnabled() const override { return m_presenter.isAudioEnabled(); }
    bool wantsSound() const override { return m_presenter.wantsSound(); }
    media::PlaybackStatistics statistics() const override { return m_presenter.statistics(); }

private:
    // Any callback may be left out; calling an empty std::function would throw.
    static void tell(const std::function<void()>& event) {
        if (event) {
            event();
        }
    }

    // Declared before the presenter and so destroyed after it: a signal sent while the presenter
    // is being torn down still finds the callbacks alive.
    Events m_events;
    media::StreamPresenter m_presenter;
};

// Puts a DesktopCameraPublisher behind the CameraStream interface by forwarding calls to it.
class PublisherStream : public media::CameraStream {
public:
    PublisherStream(const QString& cameraChoice, std::function<void(const QString&)> status)
        : m_publisher(cameraChoice) {
        // Connected in the constructor, before start() can be called, so messages from starting up
        // are heard.
        QObject::connect(&m_publisher, &CameraPublisher::status, &m_publisher, std::move(status));
    }

    void setAdaptiveStreaming(bool on) override { m_publisher.setAdaptiveStreaming(on); }
    void setParameters(const PublisherParameters& parameters) override {
        m_publisher.setParameters(parameters);
    }
    void start(const QString& serverUrl, const QString& streamName,
               const QRect& previewRect) override {
        m_publisher.start(serverUrl, streamName, previewRect);
    }
    void setPreviewPosition(const QRect& previewRect) override {
        m_publisher.setPreviewPosition(previewRect);
    }
    void stop() override { m_publisher.stop(); }
    void switchCamera() override { m_publisher.switchCamera(); }
    // The sink is passed on uncast, unlike the one for playback.
    void setPreviewSink(QObject* sink) override { m_publisher.setPreviewSink(sink); }

private:
    DesktopCameraPublisher m_publisher;
};

// Each playback, camera stream and shot is a new object that the caller owns and that lasts as
// long as the caller keeps it. Sounds instead share the one output held here, so that output lives
// as long as this object.
class QtMultimedia : public media::Multimedia {
public:
    std::unique_ptr<media::StreamPlayback> playback(media::StreamPlayback::Events events) override {
        return std::make_unique<PresenterPlayback>(std::move(events));
    }
    std::unique_ptr<media::CameraStream>
    cameraStream(const QString& cameraChoice,
                 std::function<void(const QString& text)> status) override {
        return std::make_unique<PublisherStream>(cameraChoice, std::move(status));
    }
    void playSound(const QUrl& source) override { m_sounds.play(source); }
    std::unique_ptr<media::CameraShot> takePicture(const QString& cameraChoice,
                                                   media::CameraShot::Done done) override {
        return std::make_unique<DesktopCameraShot>(cameraChoice, std::move(done));
    }

private:
    MediaSoundOutput m_sounds;
};

} // namespace

// The module's entry point, with C linkage so that its name stays unmangled for a lookup. The
// caller takes ownership of the returned object.
extern "C" Q_DECL_EXPORT media::Multimedia* brizzolanMakeMultimedia() {
    // Has to come first: Qt Multimedia settles on its backend at first use, and building
    // QtMultimedia already constructs its sound output.
    MediaSoundOutput::preferFfmpegBackend();
    return new QtMultimedia;
}
