#pragma once

#include <QNetworkRequest>
#include <QUrl>

// Every request of the app is built here, so that all of them time out
// alike: a host that never answers ends in the request's failure path.
namespace WebRequest {
inline constexpr int timeoutMs = 20000;

QNetworkRequest plain(const QUrl& url, int timeout = timeoutMs);
// A POST of form-encoded variables (see UrlVariables::encode).
QNetworkRequest form(const QUrl& url, int timeout = timeoutMs);
// The address followed by "?" and a fresh random fraction, which the host
// ignores and which defeats caches on the way.
QUrl withRandomQuery(const QUrl& url);
} // namespace WebRequest
