#pragma once

#include "ConnectRecord.h"

#include <QString>

class QNetworkAccessManager;

// The user's public values for the web host's top users lists and map:
// "updateuser.php" under `regPHP`, with the name, picture and like count of
// the connect record. The answer is only logged; a failure changes nothing.
namespace UserUpdate {
void send(QNetworkAccessManager* network, const QString& regPHP, const ConnectRecord& record);
} // namespace UserUpdate
