# Norvale's translations: translations/norvale_<language>.ts, compiled by
# lrelease into .qm files built into norvale_platform_qt as the resources
# :/norvale/translations/norvale_<language>.qm (platform/QtTranslations).
# `cmake --build <build> --target update_translations` runs lupdate over the
# sources below and adds new or changed texts to every .ts file.
find_package(Qt6 REQUIRED COMPONENTS LinguistTools)

set(_norvale_ts ${CMAKE_SOURCE_DIR}/translations/norvale_de.ts ${CMAKE_SOURCE_DIR}/translations/norvale_fr.ts)
# Every folder whose code shows texts; the engine's texts reach the user
# through the window's logic (statuses, reasons).
file(GLOB _norvale_tr_sources CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/app/*.cpp
  ${CMAKE_SOURCE_DIR}/core/*.cpp
  ${CMAKE_SOURCE_DIR}/profiles/*.cpp
  ${CMAKE_SOURCE_DIR}/ui/*.cpp
  ${CMAKE_SOURCE_DIR}/ui/dialogs/*.cpp
  ${CMAKE_SOURCE_DIR}/ui/dialogs/*.h
  ${CMAKE_SOURCE_DIR}/ui/qt/*.cpp
)
qt_add_translations(norvale_platform_qt
  TS_FILES ${_norvale_ts}
  RESOURCE_PREFIX /norvale/translations
  SOURCES ${_norvale_tr_sources}
  INCLUDE_DIRECTORIES ${CMAKE_SOURCE_DIR}
  LUPDATE_OPTIONS -locations none -no-obsolete
                  -tr-function-alias translate+=Tr,translate+=GetText,QT_TRANSLATE_NOOP+=NORVALE_TR_NOOP
)
