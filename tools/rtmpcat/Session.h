#pragma once

#include "AmfValue.h"
#include "FlvFile.h"
#include "NetConnection.h"
#include "RemoteClient.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <vector>

namespace rtmp {
class NetStream;
class SharedObject;
} // namespace rtmp

struct SessionOptions {
    QString url;
    QList<rtmp::AmfValue> connectArguments;
    QStringList sharedObjects;
    bool persistent = false;
    QString play;
    QString publish;
    QList<FlvTag> tags;
    bool exitOnEof = false;
};

// One run of the tool: a connection, its shared objects and at most one
// stream, with standard input as the source of calls and standard output as
// the JSON log. finished() carries the exit code.
class Session : public QObject {
    Q_OBJECT

public:
    explicit Session(SessionOptions options, QObject* parent = nullptr);
    ~Session() override;

    void start();
    // Ends the run in order, as at the end of input.
    void stop() { finish(0); }

signals:
    void finished(int exitCode);

private:
    struct PendingCall {
        QString name;
        QList<rtmp::AmfValue> arguments;
        bool wantsResult = false;
    };

    void print(const QByteArray& line);
    void onStatus(const QString& code, const rtmp::AmfValue& info);
    void onConnected();
    void useSharedObject(const QString& name);
    void startStream();
    void onStreamStatus(const QString& code, const rtmp::AmfValue& info);
    void sendDueTags();
    void printPlayCounts();
    void readInput();
    void handleLine(const QByteArray& line);
    void sendCall(const PendingCall& call);
    void finish(int exitCode, const QString& message = {});

    SessionOptions m_options;
    rtmp::NetConnection m_connection;
    rtmp::RemoteClient m_callPrinter;
    // Declared after the connection so that they let go of it first.
    std::vector<std::unique_ptr<rtmp::RemoteClient>> m_messagePrinters;
    std::vector<std::unique_ptr<rtmp::SharedObject>> m_sharedObjects;
    std::unique_ptr<rtmp::NetStream> m_stream;

    QSocketNotifier* m_input = nullptr;
    QByteArray m_inputBuffer;
    int m_inputLine = 0;
    bool m_inputEnded = false;
    QList<PendingCall> m_queued;

    bool m_connected = false;
    bool m_finishing = false;

    QTimer m_countTimer;
    quint64 m_audio = 0;
    quint64 m_video = 0;
    quint64 m_data = 0;

    QElapsedTimer m_clock;
    qsizetype m_nextTag = 0;
    bool m_publishing = false;
};
