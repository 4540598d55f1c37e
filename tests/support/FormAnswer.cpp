/*
 * Splits an answer into a map, and joins such a map back into readable text for test output.
 */
#include "FormAnswer.h"

#include <QStringList>
#include <QTest>

FormVariables decodeFormAnswer(const QByteArray& body) {
    FormVariables result;
    for (const QByteArray& pair : body.split('&')) {
        // The first "=" splits, so a=b=c gives a the value b=c; a piece without one is stored
        // whole under the empty name.
        const qsizetype eq = pair.indexOf('=');
        const QString name = QString::fromUtf8(pair.left(eq));
        if (result.contains(name))
            return {{"duplicate", name}};
        result.insert(name, QString::fromUtf8(QByteArray::fromPercentEncoding(pair.mid(eq + 1))));
    }
    return result;
}

char* toString(const FormVariables& variables) {
    QStringList pairs;
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        pairs << it.key() + '=' + it.value();
    return QTest::toString(pairs.join(QLatin1String(" & ")));
}
