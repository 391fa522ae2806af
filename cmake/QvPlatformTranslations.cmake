# qv_platform_translations(<target>): the platform layer's messages in
# Brazilian Portuguese (translations/qvuteis_platform_pt_BR.ts), compiled by
# lrelease and embedded in <target> as :/i18n/qvuteis_platform_pt_BR.qm.
find_package(Qt6 REQUIRED COMPONENTS LinguistTools)

function(qv_platform_translations target)
  qt_add_lrelease(${target}
    TS_FILES ${PROJECT_SOURCE_DIR}/translations/qvuteis_platform_pt_BR.ts
    QM_FILES_OUTPUT_VARIABLE qm)
  qt_add_resources(${target} ${target}_platform_translations
    PREFIX /i18n
    BASE ${CMAKE_CURRENT_BINARY_DIR}
    FILES ${qm})
endfunction()
