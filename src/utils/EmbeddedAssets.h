/*
 * Offers the compiled-in icons to QML as constant URL properties of a singleton. Each getter leads
 * to picture(), which puts the resource folder before a bare picture name and the ending after it.
 * No state is kept, so the getters can be called in any order, and from C++ without an instance.
 * Only the address is built here, so a name must match its file in the resources exactly.
 */
#pragma once

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// The icons compiled into the app. Each texture is named by one stable
// resource URL, so the image cache decodes the picture once and every
// control that shows it shares one texture.
class EmbeddedAssets : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QUrl grayIconTexture READ grayIconTexture CONSTANT)
    Q_PROPERTY(QUrl hotIconTexture READ hotIconTexture CONSTANT)
    Q_PROPERTY(QUrl chatIconTexture READ chatIconTexture CONSTANT)
    Q_PROPERTY(QUrl chatIconTextureS READ chatIconTextureS CONSTANT)
    Q_PROPERTY(QUrl usersIconTexture READ usersIconTexture CONSTANT)
    Q_PROPERTY(QUrl usersIconSTexture READ usersIconSTexture CONSTANT)
    Q_PROPERTY(QUrl roomIconTexture READ roomIconTexture CONSTANT)
    Q_PROPERTY(QUrl roomIconSTexture READ roomIconSTexture CONSTANT)
    Q_PROPERTY(QUrl settingsIconTexture READ settingsIconTexture CONSTANT)
    Q_PROPERTY(QUrl camIconTexture READ camIconTexture CONSTANT)
    Q_PROPERTY(QUrl camIconSTexture READ camIconSTexture CONSTANT)
    Q_PROPERTY(QUrl livecamTexture READ livecamTexture CONSTANT)
    Q_PROPERTY(QUrl sendButtonTexture READ sendButtonTexture CONSTANT)
    Q_PROPERTY(QUrl redxTexture READ redxTexture CONSTANT)
    Q_PROPERTY(QUrl maleIconTexture READ maleIconTexture CONSTANT)
    Q_PROPERTY(QUrl femaleIconTexture READ femaleIconTexture CONSTANT)
    Q_PROPERTY(QUrl browseIconTexture READ browseIconTexture CONSTANT)
    Q_PROPERTY(QUrl picCamIconTexture READ picCamIconTexture CONSTANT)
    Q_PROPERTY(QUrl heartIconTexture READ heartIconTexture CONSTANT)
    Q_PROPERTY(QUrl searchIconTexture READ searchIconTexture CONSTANT)

public:
    using QObject::QObject;

    // "qrc:/embedded/<picture>.png"
    static QUrl picture(const char* name);

    // Gives "qrc:/embedded/rooms_defaultgray.png"; the picture's name need not resemble the
    // property's.
    static QUrl grayIconTexture() { return picture("rooms_defaultgray"); }
    static QUrl hotIconTexture() { return picture("hot"); }
    static QUrl chatIconTexture() { return picture("chat"); }
    // The chat, users and rooms icons each pair a base picture with one whose name ends in
    // "_selected".
    static QUrl chatIconTextureS() { return picture("chat_selected"); }
    static QUrl usersIconTexture() { return picture("users"); }
    static QUrl usersIconSTexture() { return picture("users_selected"); }
    static QUrl roomIconTexture() { return picture("rooms"); }
    static QUrl roomIconSTexture() { return picture("rooms_selected"); }
    static QUrl settingsIconTexture() { return picture("settings"); }
    static QUrl camIconTexture() { return picture("video"); }
    // The camera pair breaks that pattern: its second picture is "live", not "video_selected". A
    // change here also changes livecamTexture().
    static QUrl camIconSTexture() { return picture("live"); }
    // The broadcasting marker is the camera tab's broadcasting picture.
    static QUrl livecamTexture() { return camIconSTexture(); }
    static QUrl sendButtonTexture() { return picture("send"); }
    static QUrl redxTexture() { return picture("redx"); }
    static QUrl maleIconTexture() { return picture("male"); }
    static QUrl femaleIconTexture() { return picture("female"); }
    static QUrl browseIconTexture() { return picture("browse_native"); }
    // Not the same picture as camIconTexture(), which shows "video".
    static QUrl picCamIconTexture() { return picture("camera_native"); }
    // The heart's file is named "like", so a search for "heart" in the resources will not find it.
    static QUrl heartIconTexture() { return picture("like"); }
    // The magnifier of search fields, drawn in their icon grey 0xCCCCCC.
    static QUrl searchIconTexture() { return picture("search"); }
};
