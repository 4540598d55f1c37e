#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

// The web host's answers to the client, name=value pairs joined by "&", read
// as the client reads them.
using FormVariables = QMap<QString, QString>;

// Values are percent-decoded and "+" is not a space there. A repeated name
// is a fault of the host, given back as the one variable "duplicate" naming it.
FormVariables decodeFormAnswer(const QByteArray& body);

// QCOMPARE prints both answers when they differ.
char* toString(const FormVariables& variables);
