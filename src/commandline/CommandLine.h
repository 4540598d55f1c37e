#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <optional>

// The command line of each of the project's programs, read one way: the
// options on one parser with --help. Asked for help, a program prints its
// usage on stdout and ends with 0; a line it cannot use is named on stderr
// as "program: what (see --help)" and ends with 2.
class CommandLine {
public:
    static constexpr int badUsage = 2;

    CommandLine(const QString& program, const QString& description);

    // main()'s arguments as text, before any QCoreApplication exists, so
    // that --help works on a machine without a display.
    static QStringList arguments(int argc, char* argv[]);

    QCommandLineParser& parser() { return m_parser; }

    // Reads `arguments` (the program name first). Nothing when the program
    // goes on; otherwise the exit code, with the help or the error printed.
    std::optional<int> parse(const QStringList& arguments);
    // A line the parser took but the program cannot use: prints `message`
    // and gives the exit code.
    int fail(const QString& message) const;

private:
    QString m_program;
    QCommandLineParser m_parser;
    QCommandLineOption m_help;
};
