/*
 * Runs face checks on a private one-thread pool and brings each answer back through the receiver's
 * event loop. The constructor settles which cascade file to use and passes its path, with the
 * module's, to a Finder shared by the queued checks. The first check to run opens the module
 * through that Finder; later ones reuse the outcome, good or bad.
 */
#include "OpenCvFaceDetector.h"

#include "ModulePath.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QLoggingCategory>
#include <QtConcurrent/QtConcurrentRun>

Q_LOGGING_CATEGORY(lcFaces, "brizzolan.platform.faces")

// The module, opened on the pool's thread by the first check: opening it
// maps OpenCV and all it depends on, which takes far longer than a frame.
struct OpenCvFaceDetector::Finder {
    QString cascadePath;
    QString modulePath;
    bool tried = false;
    QString error;
    std::unique_ptr<FaceFinder> finder;

    // The attempt is marked before it is made, so a failure is remembered too: later calls return
    // null at once, `error` keeps its text for their answers, and the warning is logged only once.
    FaceFinder* open() {
        if (tried) {
            return finder.get();
        }
        tried = true;
        const auto make = reinterpret_cast<MakeFaceFinder>(openModule(
            modulePath, makeFaceFinderSymbol, QStringLiteral("face detection is"), &error));
        if (!make) {
            qCWarning(lcFaces).noquote() << error;
            return nullptr;
        }
        // The UTF-8 bytes live only until this statement ends, so the module has to copy the path
        // if it keeps it.
        finder.reset(make(cascadePath.toUtf8().constData()));
        return finder.get();
    }
};

QString OpenCvFaceDetector::defaultModulePath() {
    return modulePath(QStringLiteral(BRIZZOLAN_FACES_MODULE));
}

QStringList OpenCvFaceDetector::systemFolders() {
    QStringList folders = {QStringLiteral(BRIZZOLAN_OPENCV_DATA_DIR),
                           QStringLiteral("/usr/share/opencv4/haarcascades"),
                           QStringLiteral("/usr/local/share/opencv4/haarcascades"),
                           QStringLiteral("/usr/share/opencv/haarcascades")};
    // The first of two equal entries stays, so the configured folder keeps its place at the front.
    folders.removeDuplicates();
    return folders;
}

OpenCvFaceDetector::OpenCvFaceDetector(const QString& cascadeFolder, QObject* parent)
    : OpenCvFaceDetector(cascadeFolder, defaultModulePath(), parent) {}

OpenCvFaceDetector::OpenCvFaceDetector(const QString& cascadeFolder, const QString& modulePath,
                                       QObject* parent)
    : FaceDetector(parent) {
    // One thread makes the checks take turns, which is what lets Finder and the classifier behind
    // it change their state without a lock.
    m_pool.setMaxThreadCount(1);
    const QStringList folders =
        cascadeFolder.isEmpty() ? systemFolders() : QStringList{cascadeFolder};
    for (const QString& folder : folders) {
        const QFileInfo file(folder + QLatin1Char('/') + QLatin1String(cascadeName));
        if (file.isFile() && file.isReadable()) {
            m_cascadePath = file.absoluteFilePath();
            break;
        }
    }
    if (m_cascadePath.isEmpty()) {
        qCWarning(lcFaces).noquote() << "no face cascade in" << folders.join(QStringLiteral(", "))
                                     << "- the face detector is not operational";
    }
    m_finder = std::make_shared<Finder>();
    m_finder->cascadePath = m_cascadePath;
    m_finder->modulePath = modulePath;
}

OpenCvFaceDetector::~OpenCvFaceDetector() {
    m_pool.waitForDone();
}

void OpenCvFaceDetector::detect(const QImage& pixels, const FaceCheckOptions& options,
                                QObject* receiver, Done done) {
    // The watcher is the receiver's child: if the receiver goes first, so does the watcher, and
    // done is not called.
    auto* watcher = new QFutureWatcher<FaceDetection>(receiver);
    connect(watcher, &QFutureWatcher<FaceDetection>::finished, watcher,
            [watcher, done = std::move(done)] {
                watcher->deleteLater();
                done(watcher->result());
            });
    // The check holds its own share of the Finder and its own QImage, so the caller may change or
    // drop its picture meanwhile.
    watcher->setFuture(QtConcurrent::run(&m_pool, [finder = m_finder, pixels, options] {
        FaceFinder* opened = finder->open();
        return opened ? opened->find(pixels, options) : FaceDetection{{}, finder->error};
    }));
}
