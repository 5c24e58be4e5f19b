# Where an installation puts the programs and their files. The console finds
# its language modules in lib/veyracontrol/ beside bin/ (see
# resource_module_loader.cpp), so the tree can sit under any prefix.
install(TARGETS VeyraControl veyractl veyra-reader-sim RUNTIME DESTINATION bin)
install(TARGETS veyra_module_eng veyra_module_ger LIBRARY DESTINATION lib/veyracontrol)

set(_resources ${PROJECT_SOURCE_DIR}/resources)
install(FILES ${_resources}/desktop/veyracontrol.desktop DESTINATION share/applications)
install(FILES ${_resources}/icons/veyracontrol.svg DESTINATION share/icons/hicolor/scalable/apps)
foreach(_size 48 256)
  install(FILES ${_resources}/icons/veyracontrol-${_size}.png
    DESTINATION share/icons/hicolor/${_size}x${_size}/apps RENAME veyracontrol.png)
endforeach()
install(FILES ${_resources}/completion/veyractl DESTINATION share/bash-completion/completions)
if(EXISTS ${_resources}/udev/60-veyra-reader.rules)
  install(FILES ${_resources}/udev/60-veyra-reader.rules DESTINATION lib/udev/rules.d)
endif()

# Manual pages and the changelog are installed compressed, as Debian
# wants them; gzip -n keeps the bytes independent of the build time.
set(_compressed)
foreach(_source man/VeyraControl.1 man/veyractl.1 man/veyra-reader-sim.1 debian/changelog)
  get_filename_component(_name ${_source} NAME)
  set(_output ${CMAKE_BINARY_DIR}/install-files/${_name}.gz)
  add_custom_command(OUTPUT ${_output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/install-files
    COMMAND gzip -9nc ${_resources}/${_source} > ${_output}
    DEPENDS ${_resources}/${_source}
    VERBATIM)
  list(APPEND _compressed ${_output})
endforeach()
add_custom_target(veyra_install_files ALL DEPENDS ${_compressed})
install(FILES ${CMAKE_BINARY_DIR}/install-files/VeyraControl.1.gz ${CMAKE_BINARY_DIR}/install-files/veyractl.1.gz
  ${CMAKE_BINARY_DIR}/install-files/veyra-reader-sim.1.gz DESTINATION share/man/man1)
install(FILES ${CMAKE_BINARY_DIR}/install-files/changelog.gz ${_resources}/debian/copyright
  DESTINATION share/doc/veyracontrol)
