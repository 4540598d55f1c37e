#pragma once

#include "AppSettings.h"
#include "Main.h"
#include "MemoryCredentialStore.h"
#include "ModelChecks.h"
#include "ProfileManager.h"
#include "RoomChat.h"
#include "SoundOutput.h"

#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <memory>

// A RoomChat on a fresh Main with no server: every remote call it makes is
// recorded in `calls`, sounds go to a recording output, a model tester
// watches the chat list from the start, and every line is listed as it
// comes (no show interval).
//
//     RoomChatRig rig;
//     rig.chat->createChat();
//     rig.chat->sendMessage("hello");
//     QCOMPARE(rig.calls.size(), 1);
struct RoomChatRig {
    struct Call {
        QString name;
        QList<rtmp::AmfValue> args;
    };

    QTemporaryDir dir;
    QNetworkAccessManager network;
    MemoryCredentialStore credentials;
    ProfileManager profiles{dir.path(), &credentials};
    RecordingSoundOutput sounds;
    std::unique_ptr<Main> main;
    std::unique_ptr<RoomChat> chat;
    std::unique_ptr<ModelTester> tester;
    QList<Call> calls;

    RoomChatRig() {
        AppSettings settings = AppSettings::defaults();
        settings.dataDir = dir.path();
        settings.lang = "en";
        main = std::make_unique<Main>(
            settings,
            Main::Services{.network = &network, .profiles = &profiles, .sounds = &sounds});
        main->myNCObject.UserName = QStringLiteral("me");
        main->myNCObject.myPicURL = QStringLiteral("http://pics/me.png");
        main->myColor = 0x336699;
        renew();
    }

    // A new chat on the same Main, as a new home screen makes one.
    void renew() {
        tester.reset();
        chat = std::make_unique<RoomChat>(
            main.get(), [this](const QString& name, const QList<rtmp::AmfValue>& args) {
                calls.append({name, args});
            });
        tester = std::make_unique<ModelTester>(chat->model());
    }

    // A room message as the server relays it, past the calls table.
    void receive(const QString& message, const QString& name = QStringLiteral("ann"),
                 const QString& deviceID = QStringLiteral("dev-ann")) {
        chat->onChatMSG(message, name, 0xFF0000, deviceID, QStringLiteral("http://pics/ann.png"));
    }
};
