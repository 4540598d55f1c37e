# brizzolan_add_qml_module(target URI [DEPENDENCIES uri...])
# Makes a layer's static library its own QML module, so that the QML_ELEMENT
# types it declares are registered by the library that declares them. Qt 6.4
# has no loadFromModule, so every module lives under the resource prefix
# /qt/qml, and a program imports each module's plugin (src/QmlPlugins.cpp).
function(brizzolan_add_qml_module target uri)
    cmake_parse_arguments(ARG "" "" "DEPENDENCIES;IMPORTS;QML_FILES" ${ARGN})
    string(REPLACE "." "/" path ${uri})
    qt_add_qml_module(${target}
        URI ${uri}
        VERSION 1.0
        RESOURCE_PREFIX /qt/qml
        OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/qml/${path}
        DEPENDENCIES QtQuick ${ARG_DEPENDENCIES}
        IMPORTS ${ARG_IMPORTS}
        QML_FILES ${ARG_QML_FILES}
    )
endfunction()
