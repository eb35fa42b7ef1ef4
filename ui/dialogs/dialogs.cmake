# The settings, About and player-suggestion dialogs: their logic without any
# toolkit (norvale_dialogs), Norvale's Qt look (norvale_qtstyle, shared with
# the main window) and the thin Qt dialogs over the logic (norvale_qtdialogs).
set(_dialogs ${CMAKE_CURRENT_LIST_DIR})
set(_qt ${CMAKE_CURRENT_LIST_DIR}/../qt)

add_library(norvale_dialogs STATIC
  ${_dialogs}/ConverterVersion.cpp
  ${_dialogs}/HtmlText.cpp
  ${_dialogs}/SuggestPlayerCheck.cpp
  ${_dialogs}/TFormAbout.cpp
  ${_dialogs}/TFormSettings.cpp
  ${_dialogs}/TFormSuggestPlayer.cpp
)
target_link_libraries(norvale_dialogs PUBLIC norvale_core)

add_library(norvale_qtstyle STATIC ${_qt}/Style.cpp)
target_link_libraries(norvale_qtstyle PUBLIC Qt6::Widgets)

add_library(norvale_qtdialogs STATIC
  ${_qt}/AboutDialog.cpp
  ${_qt}/SettingsDialog.cpp
  ${_qt}/SuggestPlayerDialog.cpp
)
set_target_properties(norvale_qtdialogs PROPERTIES AUTOMOC ON)
target_link_libraries(norvale_qtdialogs PUBLIC norvale_dialogs norvale_qtstyle Qt6::Widgets)
