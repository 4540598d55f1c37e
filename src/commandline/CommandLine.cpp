/*
 * Wraps QCommandLineParser::parse(), which unlike process() does not exit by itself, so both
 * outcomes come back as codes and main() decides when to end. Options have to be added through
 * parser() before parse() is called.
 */
#include "CommandLine.h"

#include <cstdio>

// m_help is made by m_parser, so m_parser must stay declared ahead of it in the class.
CommandLine::CommandLine(const QString& program, const QString& description)
    : m_program(program)
    , m_help(m_parser.addHelpOption()) {
    m_parser.setApplicationDescription(description);
}

std::optional<int> CommandLine::parse(const QStringList& arguments) {
    // Checked before the help option, so an unknown option is reported even with --help beside it.
    if (!m_parser.parse(arguments)) {
        return fail(m_parser.errorText());
    }
    if (m_parser.isSet(m_help)) {
        // A program may read its options before its application object
        // exists, and then the parser cannot name the program by itself.
        const QString help = m_parser.helpText().replace(QStringLiteral("<executable_name>"),
                                                         arguments.value(0, m_program));
        std::fputs(qPrintable(help), stdout);
        return 0;
    }
    return std::nullopt;
}

int CommandLine::fail(const QString& message) const {
    std::fprintf(stderr, "%s: %s (see --help)\n", qPrintable(m_program), qPrintable(message));
    return badUsage;
}

QStringList CommandLine::arguments(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    return arguments;
}
