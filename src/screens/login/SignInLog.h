#pragma once

#include <QLoggingCategory>

// Debug lines of the sign-in requests. They never carry the password.
Q_DECLARE_LOGGING_CATEGORY(lcSignIn)
