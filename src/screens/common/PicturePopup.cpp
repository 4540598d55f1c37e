/*
 * Moves the pop-up between closed, loading and shown, as held in m_open and m_loaded. open()
 * starts the loading; the view's report then shows the picture or shuts the pop-up, and reports
 * outside loading are ignored.
 */
#include "PicturePopup.h"

#include "Advertising.h"
#include "Main.h"
#include "UserPicture.h"

bool PicturePopup::open(const QString& picURL, const QString& name) {
    if (m_open) {
        return false;
    }
    // Counted before loading, so a picture that fails still counts towards the advert.
    ++m_picViews;
    m_open = true;
    m_loaded = false;
    m_picture = UserPicture::source(picURL);
    m_name = name;
    emit changed();
    return true;
}

void PicturePopup::pictureLoaded() {
    if (!m_open || m_loaded) {
        return;
    }
    // The advert takes the picture's place: the pop-up closes at once.
    if (m_main && m_main->advertising().pictureInterstitial(m_picViews)) {
        m_picViews = 0;
        shut();
        return;
    }
    m_loaded = true;
    emit changed();
}

void PicturePopup::pictureFailed() {
    if (!m_open || m_loaded) {
        return;
    }
    if (m_main) {
        m_main->toast(m_main->text(QStringLiteral("imageNotFound")));
    }
    shut();
}

void PicturePopup::close() {
    if (m_open && m_loaded) {
        shut();
    }
}

void PicturePopup::shut() {
    m_open = false;
    m_loaded = false;
    m_picture.clear();
    emit changed();
}
