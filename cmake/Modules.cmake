# Backends built as modules: shared libraries in the program's own folder,
# which it loads only for a run that needs them (Platform/BackendModule.h).
# A module does not link the platform layer: it takes it from the program,
# which holds all of it and exports its functions, so that both share one
# copy of its state (the close request, the failure cause ...).

set_property(GLOBAL PROPERTY LUMARIS_MODULES "")

# Code that goes into a module: position-independent, hidden but for what
# it exports, with the platform layer's headers but not its library.
function(lumaris_module_code target)
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON CXX_VISIBILITY_PRESET hidden
                                             VISIBILITY_INLINES_HIDDEN ON)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src)
endfunction()

# lumaris_module(TARGET FILE_NAME SOURCES...): FILE_NAME.so beside the program.
function(lumaris_module target file_name)
  add_library(${target} MODULE ${ARGN})
  lumaris_module_code(${target})
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${file_name} LIBRARY_OUTPUT_DIRECTORY
                                                                                ${LUMARIS_OUT})
  # Its stamp names the version it was built for.
  target_compile_definitions(${target} PRIVATE LUMARIS_VERSION="${PROJECT_VERSION}")
  set_property(GLOBAL APPEND PROPERTY LUMARIS_MODULES ${target})
endfunction()

# The program links the whole platform layer and exports its functions to
# the modules, and building it builds them.
function(lumaris_program_loads_modules program)
  get_property(modules GLOBAL PROPERTY LUMARIS_MODULES)
  if(NOT modules)
    return()
  endif()
  # Its objects, not its archive, of which a program takes only what it calls.
  target_sources(${program} PRIVATE $<TARGET_OBJECTS:lumaris_platform>)
  set(exports ${PROJECT_SOURCE_DIR}/cmake/ModuleExports.list)
  target_link_options(${program} PRIVATE "LINKER:--dynamic-list=${exports}")
  set_property(TARGET ${program} APPEND PROPERTY LINK_DEPENDS ${exports})
  add_dependencies(${program} ${modules})
endfunction()
