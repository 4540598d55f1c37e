#include "CountryRequest.h"
#include "LoginRequest.h"
#include "UrlVariables.h"

#include <cstddef>
#include <cstdint>

// The web host's sign-in answers: URL-encoded variables read by the login
// and country handlers.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const auto variables = UrlVariables::decode(text)) {
        UrlVariables::encode({{QStringLiteral("x"), variables->value(QStringLiteral("login"))}});
    }
    LoginRequest::parse(text);
    CountryRequest::parse(text);
    return 0;
}
