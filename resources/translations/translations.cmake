# The interface languages: every qvg_*.ts here becomes a .qm file in the
# "languages" folder beside the program.
find_package(Qt5 REQUIRED COMPONENTS LinguistTools)
file(GLOB QVG_TRANSLATION_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/qvg_*.ts")
set(QVG_LANGUAGES_DIR "${CMAKE_BINARY_DIR}/app/languages")
set_source_files_properties(${QVG_TRANSLATION_SOURCES} PROPERTIES OUTPUT_LOCATION "${QVG_LANGUAGES_DIR}")
qt5_add_translation(QVG_TRANSLATION_FILES ${QVG_TRANSLATION_SOURCES})
add_custom_target(qvg_translations ALL DEPENDS ${QVG_TRANSLATION_FILES})
