# Builds the shared library `name` from the folder of that name: C++ inside, C outside, and no C++ run-time library.
function(eoc_add_library name)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${name}/*.cpp)
    set(exports ${PROJECT_SOURCE_DIR}/cmake/exports.map)

    add_library(${name} SHARED ${sources})
    target_link_libraries(${name} PUBLIC eoc_headers PRIVATE m ${CMAKE_DL_LIBS})
    target_compile_options(${name} PRIVATE
        -fno-exceptions -fno-rtti -fno-threadsafe-statics -ffunction-sections -fdata-sections -pthread
        -Wmissing-declarations -Wcast-align -Wvla -Wframe-larger-than=65536)
    target_link_options(${name} PRIVATE
        -pthread LINKER:--as-needed,--gc-sections,--exclude-libs,ALL,--version-script=${exports})
    set_target_properties(${name} PROPERTIES
        CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON LINK_DEPENDS ${exports})
    if(NOT EOC_SANITIZERS)
        target_link_options(${name} PRIVATE -static-libgcc)
    endif()
endfunction()
