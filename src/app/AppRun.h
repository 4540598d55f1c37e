#pragma once

#include <functional>

class ChatApp;
class Main;

// The program's whole run: options, the window system, the desktop
// services, Main and the window, then the event loop. `beforeStart` sees
// the app once it is wired and before its first screen, so that a
// benchmark measures the program exactly as it starts.
int runApp(int argc, char* argv[], const std::function<void(Main&, ChatApp&)>& beforeStart = {});
