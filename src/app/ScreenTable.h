#pragma once

class Navigator;

// The five screens by id, each with its view and the events it answers.
// The app, the navigator's tests and the test rigs all register this one
// table.
namespace ScreenTable {
void registerAll(Navigator& navigator);
}
