# Values that belong to whoever runs the service. The defaults point at the
# local dev stack (devserver/) on its default port; every one of them can
# also be overridden when the app starts (see src/app/AppSettings.cpp).
set(BRIZZOLAN_CONFIG_HOST "http://127.0.0.1:8480/" CACHE STRING "configuration host, with trailing slash")
set(BRIZZOLAN_SENTINEL "brizzolan-dev-probe" CACHE STRING "19-character body of check.txt")
set(BRIZZOLAN_AD_APP_ID "dev-app-0000000000" CACHE STRING "advertising application id")
set(BRIZZOLAN_AD_BANNER_ID "dev-banner-0000000000" CACHE STRING "advertising banner unit id")
set(BRIZZOLAN_AD_INTERSTITIAL_ID "dev-interstitial-0000000000" CACHE STRING "advertising interstitial unit id")
set(BRIZZOLAN_AD_SERVER "http://127.0.0.1:8480/ads/" CACHE STRING "house advert server, with trailing slash")
set(BRIZZOLAN_GUEST_PIC_URL "http://127.0.0.1:8480/pics/guest.png" CACHE STRING "picture address of a user without a picture")
set(BRIZZOLAN_STORE_PAGE "http://127.0.0.1:8480/store.html" CACHE STRING "the app's store page")
set(BRIZZOLAN_SHARE_LINK "http://127.0.0.1:8480/get" CACHE STRING "link sent by the share sheet")
set(BRIZZOLAN_TILE_SERVER "http://127.0.0.1:8480/tiles/{z}/{x}/{y}.png" CACHE STRING "map tile URL template")
set(BRIZZOLAN_TILE_ATTRIBUTION "Map data: Natural Earth" CACHE STRING "the credit line the tile server asks for")
set(BRIZZOLAN_WEBSITE "https://www.brizzolan.example" CACHE STRING "maker's web address in the privacy text")
set(BRIZZOLAN_CONTACT_EMAIL "privacy@brizzolan.example" CACHE STRING "contact e-mail in the privacy text")

string(LENGTH "${BRIZZOLAN_SENTINEL}" _sentinel_length)
if(NOT _sentinel_length EQUAL 19)
    message(FATAL_ERROR "BRIZZOLAN_SENTINEL must be 19 characters, got ${_sentinel_length}")
endif()

configure_file(${CMAKE_CURRENT_LIST_DIR}/BuildSettings.h.in
               ${CMAKE_BINARY_DIR}/generated/BuildSettings.h @ONLY)
add_library(brizzolan_settings INTERFACE)
target_include_directories(brizzolan_settings INTERFACE ${CMAKE_BINARY_DIR}/generated)
