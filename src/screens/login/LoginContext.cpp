#include "LoginContext.h"

namespace {
// Texts that are English in every language.
const QString networkErrorText = QStringLiteral("Network error, check your internet access");
const QString okLabel = QStringLiteral("OK");
} // namespace

void LoginContext::alertOK(const QString& message) {
    alert(message, {{okLabel, {}}});
}

void LoginContext::networkError() {
    alertOK(networkErrorText);
}
