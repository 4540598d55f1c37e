// Start-up to the first frame: the app to its login screen (startup_app,
// with the dev stack's web host serving the configuration and a profile
// that accepted the agreement) beside a minimal Qt Quick Controls window
// (startup_anchor), each a fresh process, offscreen, in turns. Prints the
// medians of wall time, peak resident memory and shared libraries mapped.
//
//     bench_startup [runs per side, default 15]

#include "BenchTable.h"
#include "MemoryCredentialStore.h"
#include "ProfileManager.h"
#include "support/DevStack.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>

namespace {

struct Run {
    double seconds;
    double peakKiB;
    double libraries;
};

std::optional<Run> runOnce(const QString& program, const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // One thread draws, so that the frame reported is the one that was asked for.
    environment.insert(QStringLiteral("QSG_RENDER_LOOP"), QStringLiteral("basic"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    QByteArray output;
    while (!output.contains('\n') && process.waitForReadyRead(20000)) {
        output += process.readAllStandardOutput();
    }
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    process.waitForFinished(20000);
    const QList<QByteArray> fields = output.trimmed().split(' ');
    if (fields.size() != 3 || fields[0] != "FIRST-FRAME") {
        std::fprintf(stderr, "%s printed no first frame\n", qPrintable(program));
        return std::nullopt;
    }
    return Run{seconds, fields[1].toDouble(), fields[2].toDouble()};
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 15;
    DevStack stack({"--no-media"});
    if (!stack.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(stack.errorString()));
        return 1;
    }
    QTemporaryDir dataDir;
    MemoryCredentialStore credentials;
    ProfileManager(dataDir.path(), &credentials).update([](Profile& p) { p.agreement = true; });

    const QString folder = QCoreApplication::applicationDirPath();
    const QString ours = folder + QStringLiteral("/startup_app");
    const QStringList oursArguments = {
        "--config-host", stack.webUrl().toString(), "--data-dir", dataDir.path(), "--lang", "en"};
    const QString anchor = folder + QStringLiteral("/startup_anchor");

    std::vector<double> wall[2], peak[2], libraries[2], wallRatio, peakRatio;
    for (int i = 0; i <= runs; ++i) {
        const std::optional<Run> a = runOnce(ours, oursArguments);
        const std::optional<Run> b = runOnce(anchor, {});
        if (!a || !b) {
            return 1;
        }
        if (i == 0) {
            continue; // the first pair warms the file cache
        }
        wall[0].push_back(a->seconds);
        wall[1].push_back(b->seconds);
        peak[0].push_back(a->peakKiB);
        peak[1].push_back(b->peakKiB);
        libraries[0].push_back(a->libraries);
        libraries[1].push_back(b->libraries);
        wallRatio.push_back(a->seconds / b->seconds);
        peakRatio.push_back(a->peakKiB / b->peakKiB);
    }
    const auto ms = [](double s) { return QStringLiteral("%1 ms").arg(s * 1e3, 0, 'f', 1); };
    const auto mib = [](double kib) { return QStringLiteral("%1 MiB").arg(kib / 1024, 0, 'f', 1); };
    const QString against = QStringLiteral(" (one-button Controls window)");
    bench::printRow(QStringLiteral("start-up to the login screen's first frame, wall"),
                    ms(bench::median(wall[0])), ms(bench::median(wall[1])) + against,
                    bench::median(wallRatio));
    bench::printRow(QStringLiteral("start-up to the login screen's first frame, peak memory"),
                    mib(bench::median(peak[0])), mib(bench::median(peak[1])) + against,
                    bench::median(peakRatio));
    const double ourLibraries = bench::median(libraries[0]);
    const double anchorLibraries = bench::median(libraries[1]);
    bench::printRow(QStringLiteral("start-up, shared libraries mapped at the first frame"),
                    QString::number(ourLibraries), QString::number(anchorLibraries) + against,
                    ourLibraries / anchorLibraries);
    return 0;
}
