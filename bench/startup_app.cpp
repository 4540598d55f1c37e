// The start-up benchmark's own side: the app as the program starts it, with
// the desktop services, up to the first frame that shows the login screen.
//
//     startup_app --config-host URL --data-dir DIR

#include "AppRun.h"
#include "ChatApp.h"
#include "FirstFrame.h"
#include "Main.h"

int main(int argc, char* argv[]) {
    return runApp(argc, argv, [](Main& main, ChatApp& chatApp) {
        QObject::connect(main.myNavigator, &Navigator::showScreen, &chatApp,
                         [&chatApp](const QString& id) {
                             if (id == QLatin1String("loginScreen")) {
                                 bench::reportNextFrame(chatApp.window());
                             }
                         });
    });
}
