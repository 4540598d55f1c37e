#pragma once

#include "ConnectRecord.h"

#include <QString>

class QNetworkAccessManager;

// "updateuser.php": the user's public values (name, picture address, like
// count) for the web host's top users lists. It carries no identity but the
// name. The answer is only logged; a failure changes nothing and is not
// retried.
namespace UserUpdate {
void send(QNetworkAccessManager* network, const QString& regPHP, const ConnectRecord& record);
} // namespace UserUpdate
