#pragma once

#include <QList>
#include <QUrl>

class Navigator;

// The five screens by id, each with its view and the events it answers.
// The app, the navigator's tests and the test rigs all register this one
// table.
namespace ScreenTable {
void registerAll(Navigator& navigator);

// The screen the start-up ends on.
inline constexpr const char* firstScreen = "loginScreen";
// What the first screen shows as it opens on a first run: its view and
// the guest panel, which the app compiles while it builds the window.
QList<QUrl> firstScreenViews();
} // namespace ScreenTable
