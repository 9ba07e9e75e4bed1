# `cmake --install`: the two libraries, their headers and a pkg-config file for each. The result may be moved.
include(GNUInstallDirs)

function(eoc_install_library name description requires link_flags)
    cmake_path(RELATIVE_PATH CMAKE_INSTALL_FULL_INCLUDEDIR BASE_DIRECTORY ${CMAKE_INSTALL_FULL_LIBDIR}
        OUTPUT_VARIABLE headers_from_libraries)
    configure_file(cmake/library.pc.in ${name}.pc @ONLY)
    install(TARGETS ${name})
    install(FILES ${PROJECT_BINARY_DIR}/${name}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endfunction()

eoc_install_library(eocdb "Configuration store of an Ethernet-over-coax head-end" "" "")
# It finds the functions of <eoc/agent.h> in the program.
eoc_install_library(edci "Device control of an Ethernet-over-coax head-end" eocdb -rdynamic)
install(DIRECTORY include/eoc TYPE INCLUDE)
