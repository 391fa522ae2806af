# The layers of the library. Each is an object library with its own include
# folders: a layer sees its own folders and those of the layers it stands on,
# so an include the wrong way does not compile. All of them are linked into
# the one shared library qvuteis.
#
#   rtl <- classes <- db/xbase <- db <- db/create
#   rtl <- os          classes, db <- vcl
#   all of the platform <- units (routines, buttons, controls, about, ...)

# qv_add_layer(<name> [DEPENDS <layers...>] [QT <modules...>])
function(qv_add_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "DEPENDS;QT")
  set(target qvuteis_${name})
  add_library(${target} OBJECT)
  # Built into the shared library: hidden by default, the API marked for export.
  target_compile_definitions(${target} PRIVATE QVUTEIS_BUILDING)
  if(QV_BUILD_TESTS OR QV_BUILD_BENCH OR QV_BUILD_FUZZ)
    target_compile_definitions(${target} PRIVATE QVUTEIS_TEST_EXPORTS)
  endif()
  set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_compile_features(${target} PUBLIC cxx_std_20)
  foreach(m ${arg_QT})
    target_link_libraries(${target} PUBLIC Qt6::${m})
  endforeach()
  foreach(d ${arg_DEPENDS})
    target_link_libraries(${target} PUBLIC qvuteis_${d})
  endforeach()
  # Object files reach the library only through a direct link.
  target_link_libraries(qvuteis PRIVATE ${target})
endfunction()

qv_add_layer(rtl QT Core Gui)
qv_add_layer(os DEPENDS rtl QT Widgets)
qv_add_layer(classes DEPENDS rtl)
qv_add_layer(xbase DEPENDS rtl)
qv_add_layer(db DEPENDS classes xbase QT Sql)
qv_add_layer(dbcreate DEPENDS db xbase)
qv_add_layer(vcl DEPENDS classes db QT Widgets PrintSupport)
qv_add_layer(units DEPENDS rtl os classes xbase db dbcreate vcl)

# qv_layer_of(<folder> <var>): the layer a source folder belongs to. Folders
# under platform/db/ other than xbase and create belong to db; folders outside
# platform/ are own units.
function(qv_layer_of dir var)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${dir})
  if(rel MATCHES "^platform/(rtl|os|classes|vcl)(/|$)")
    set(layer ${CMAKE_MATCH_1})
  elseif(rel MATCHES "^platform/db/xbase(/|$)")
    set(layer xbase)
  elseif(rel MATCHES "^platform/db/create(/|$)")
    set(layer dbcreate)
  elseif(rel MATCHES "^platform/db(/|$)")
    set(layer db)
  elseif(rel MATCHES "^platform(/|$)")
    message(FATAL_ERROR "${rel}: no layer for this folder; add it to cmake/QvLayers.cmake")
  else()
    set(layer units)
  endif()
  set(${var} qvuteis_${layer} PARENT_SCOPE)
endfunction()
