# SPDX-License-Identifier: MIT
# The gauge of the Windows build, included by the gauge's CMakeLists.txt: the drawing over a
# device context, the window class and its C++ face, built twice from the same sources:
#   - lreset_gauge, a static library (liblreset-gauge.a) for mingw-w64 C++ programs, with the
#     CMake package `find_package(LresetGauge)` -> lreset::gauge;
#   - lreset_gauge_dll, lreset-gauge.dll, which exports LresetGaugeRegister alone: a C function
#     any compiler can call, after which dialog templates and CreateWindow use the class. The
#     C++ classes stay out of the DLL, since C++ does not cross compilers. Its import library
#     (liblreset-gauge.dll.a) serves mingw, and lreset-gauge.def makes one for other linkers.
# Everything is installed in the component "gauge", which a plain install leaves out; the
# developer ZIP (scripts/windows-gauge-package.sh) installs that component alone.
set(gauge_win32_sources
    ${gauge_drawing}
    win32/Controlleur.cpp
    win32/Controlleur.h
    win32/ControlleurClass.cpp
    win32/ControlleurClass.h
    win32/DcCanvas.cpp
    win32/DcCanvas.h
)
# TColor is the Windows controls' (a header alone); a setter raises the failure family (headers
# alone too). Neither is needed once installed: both headers go with the gauge's.
set(gauge_headers_from $<BUILD_INTERFACE:lreset_win32_controls> $<BUILD_INTERFACE:lreset_base>)

add_library(lreset_gauge STATIC ${gauge_win32_sources})
set_target_properties(lreset_gauge PROPERTIES OUTPUT_NAME lreset-gauge EXPORT_NAME gauge)
target_include_directories(lreset_gauge PUBLIC
    $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}>
    $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/win32>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/lreset-gauge>)
target_link_libraries(lreset_gauge PUBLIC ${gauge_headers_from} gdi32 user32)

add_library(lreset_gauge_dll SHARED ${gauge_win32_sources})
set_target_properties(lreset_gauge_dll PROPERTIES OUTPUT_NAME lreset-gauge PREFIX ""
                      IMPORT_PREFIX lib IMPORT_SUFFIX .dll.a)
target_compile_definitions(lreset_gauge_dll PRIVATE LRESET_GAUGE_BUILDING_DLL)
# Its users need ControlleurClass.h alone, which lies in win32/.
target_include_directories(lreset_gauge_dll PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}
                           PUBLIC $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/win32>)
# Linked statically like the programs, so the DLL needs nothing but Windows' own DLLs.
target_link_options(lreset_gauge_dll PRIVATE -static -static-libgcc -static-libstdc++
                    -Wl,--output-def,${CMAKE_CURRENT_BINARY_DIR}/lreset-gauge.def)
target_link_libraries(lreset_gauge_dll PRIVATE ${gauge_headers_from} gdi32 user32)

include(CMakePackageConfigHelpers)
set(config_dir ${CMAKE_INSTALL_LIBDIR}/cmake/LresetGauge)
install(TARGETS lreset_gauge EXPORT LresetGaugeTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT gauge EXCLUDE_FROM_ALL)
install(TARGETS lreset_gauge_dll
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT gauge EXCLUDE_FROM_ALL
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT gauge EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/lreset-gauge.def
        DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT gauge EXCLUDE_FROM_ALL)
install(FILES win32/Controlleur.h win32/ControlleurClass.h win32/DcCanvas.h GaugeCanvas.h
              GaugeDrawing.h TRect.h ${PROJECT_SOURCE_DIR}/src/win32/controls/TColor.h
              ${PROJECT_SOURCE_DIR}/src/base/Exception.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/lreset-gauge COMPONENT gauge EXCLUDE_FROM_ALL)
install(EXPORT LresetGaugeTargets NAMESPACE lreset:: DESTINATION ${config_dir}
        COMPONENT gauge EXCLUDE_FROM_ALL)
configure_package_config_file(cmake/LresetGaugeConfig-win32.cmake.in
    ${CMAKE_CURRENT_BINARY_DIR}/LresetGaugeConfig.cmake INSTALL_DESTINATION ${config_dir})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/LresetGaugeConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/LresetGaugeConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/LresetGaugeConfigVersion.cmake
        DESTINATION ${config_dir} COMPONENT gauge EXCLUDE_FROM_ALL)
