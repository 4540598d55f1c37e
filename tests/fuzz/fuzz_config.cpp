/*
 * Parses the same bytes as a configuration and as a language text, and looks up values only where
 * parsing succeeded, so lookups run on odd but accepted input too.
 */
#include "Language.h"
#include "RemoteConfig.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const auto config = RemoteConfig::parse(text)) {
        config->number(QStringLiteral("cameraQ"));
        config->text(QStringLiteral("serverURI"));
    }
    if (const auto language = Language::parse(text, QStringLiteral("w"), QStringLiteral("e"))) {
        language->text(QStringLiteral("agreeText"));
    }
    return 0;
}
