#pragma once

#include <QString>
#include <QUrl>

// The address of a file shipped under "assets/" ("assets/images/bg2.png").
// Every view reaches images through this one function, so moving the files
// into the app's resources changes only its body.
namespace AssetUrl {
// An empty address for anything that is not a plain relative path.
QUrl of(const QString& relativePath);
} // namespace AssetUrl
