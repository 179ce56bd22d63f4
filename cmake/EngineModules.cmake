# A module is a folder of sources; new files are picked up without editing
# any CMakeLists.
set(ENGINE_MODULES "")

function(engine_module folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/${folder}/*.cpp ${PROJECT_SOURCE_DIR}/${folder}/*.c)
  set(target ondrel_${folder})
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC engine_dependency_libs Threads::Threads)
    if(ENGINE_FUZZ)
      target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
    endif()
    engine_module_headers(${target})
    set(ENGINE_MODULES ${ENGINE_MODULES} ${target} PARENT_SCOPE)
  endif()
endfunction()

# Subsystems call each other both ways; the linker rescans the group.
function(engine_link_group)
  add_library(engine INTERFACE)
  target_include_directories(engine INTERFACE ${PROJECT_SOURCE_DIR})
  if(ENGINE_MODULES)
    list(JOIN ENGINE_MODULES "," group)
    target_link_libraries(engine INTERFACE "$<LINK_GROUP:RESCAN,${group}>")
  endif()
  target_link_libraries(engine INTERFACE engine_platform_libs engine_dependency_libs)
endfunction()
