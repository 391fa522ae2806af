# Message catalogs of the library and its programs, made the Qt way: the
# sources are marked with tr() / QCoreApplication::translate, `cmake --build
# build --target update_translations` runs lupdate over them into the .ts
# files (edited with Qt Linguist), and every build runs lrelease into one
# folder, build/translations, installed as <prefix>/share/qvuteis/translations.
# qvuteis::installTranslators() loads every catalog it finds there for the
# user's locale. A catalog's name holds no '_' (its files are
# <catalog>_<locale>.ts, e.g. qvuteis_pt_BR.ts).
find_package(Qt6 REQUIRED COMPONENTS LinguistTools)

set(QV_TRANSLATIONS_BUILD_DIR "${PROJECT_BINARY_DIR}/translations" CACHE INTERNAL "")
set(QV_TRANSLATIONS_INSTALL_DIR "${CMAKE_INSTALL_DATADIR}/qvuteis/translations" CACHE INTERNAL "")

# qv_add_translations(<catalog> TS_FILES <file.ts>... SOURCE_DIRS <dir>...)
# SOURCE_DIRS are folders of the project (relative to its root) whose .cpp
# and .h files lupdate reads for the catalog.
function(qv_add_translations catalog)
  cmake_parse_arguments(arg "" "" "TS_FILES;SOURCE_DIRS" ${ARGN})
  if(catalog MATCHES "_")
    message(FATAL_ERROR "qv_add_translations: a catalog name holds no '_': ${catalog}")
  endif()
  set(target qv_translations_${catalog})
  add_custom_target(${target} ALL)
  set_source_files_properties(${arg_TS_FILES} PROPERTIES OUTPUT_LOCATION "${QV_TRANSLATIONS_BUILD_DIR}")
  qt6_add_lrelease(${target} TS_FILES ${arg_TS_FILES} NO_TARGET_DEPENDENCY QM_FILES_OUTPUT_VARIABLE qm_files)
  add_dependencies(${target} ${target}_lrelease)
  install(FILES ${qm_files} DESTINATION ${QV_TRANSLATIONS_INSTALL_DIR})

  set(sources)
  foreach(dir ${arg_SOURCE_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/${dir}/*.h)
    list(APPEND sources ${found})
  endforeach()
  qt6_add_lupdate(${target} TS_FILES ${arg_TS_FILES} SOURCES ${sources}
    INCLUDE_DIRECTORIES ${PROJECT_SOURCE_DIR}/platform/rtl
    OPTIONS -no-obsolete -locations none)
endfunction()
