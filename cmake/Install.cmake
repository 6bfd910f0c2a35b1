# Install rules, Debian packages and the checks of both, for every program of PROGRAMS.
#
# Each program is one install component and one Debian package of the same name: its window program
# and CLI (whichever exist as targets), its desktop entry, AppStream metainfo and hicolor icons from
# <program>/data/, and the CLI's man page kept beside the CLI's sources. A target that does not
# exist (a window program not written yet, or any window program with CORE_ONLY) installs nothing,
# and neither do its data files.
include(GNUInstallDirs)

set(APP_ID_PREFIX org.example)
set(ICON_SIZES 16 32 48 64 128 256)
set(INSTALL_CHECKS_DIR ${CMAKE_SOURCE_DIR}/tests/install)

# Each package's Debian section and description (a summary line, then the long text).
set(PACKAGE_pravex_SECTION electronics)
set(PACKAGE_pravex_DESCRIPTION "eight-channel logic analyzer for the PC parallel port
Samples the data or status lines of a parallel port, free-running or after a trigger, shows them
as traces and saves run-length coded .pvx captures. pravex-cli captures, describes and exports
captures as Value Change Dump. Czech user interface.")
set(PACKAGE_rastrel_SECTION electronics)
set(PACKAGE_rastrel_DESCRIPTION "port tracer: eight logic traces of one I/O port
Records 32767 samples of an I/O port after a trigger and shows them as eight traces with zoom,
marks and change statistics. rastrel-cli captures and counts on the command line.")
set(PACKAGE_tarimetr_SECTION net)
set(PACKAGE_tarimetr_DESCRIPTION "stopwatch that prices dial-up connections by tariff
A strip on top of all windows with a tray icon: elapsed time, time to the next charged unit and
the price so far, a connection log and its analysis. tarimetr-cli prices and analyses on the
command line. Czech user interface.")
set(PACKAGE_quillbox_SECTION utils)
set(PACKAGE_quillbox_DESCRIPTION "ten slots of clipboard clips in the tray
Keeps up to twelve copied texts in each of ten slots and puts them back from tray menus or
pastes them with global hotkeys.")
set(PACKAGE_huestep_SECTION text)
set(PACKAGE_huestep_DESCRIPTION "gradient-coloured HTML from a line of text
A dialog that puts the clipboard's text back as HTML with every character in its own colour
along a gradient. huestep-cli prints the same HTML.")

find_program(GZIP_PROGRAM gzip)

set(installed_programs)
set(installed_executables)
set(man_page_outputs)
foreach(program IN LISTS PROGRAMS)
    set(id ${APP_ID_PREFIX}.${program})
    set(data ${CMAKE_SOURCE_DIR}/${program}/data)
    set(cli ${program}-cli)

    if(TARGET ${program})
        list(APPEND installed_executables ${program})
        install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${program})
        install(FILES ${data}/${id}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT ${program})
        install(FILES ${data}/${id}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT ${program})
        install(FILES ${data}/icons/${id}.svg
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT ${program})
        foreach(size IN LISTS ICON_SIZES)
            install(FILES ${data}/icons/${size}x${size}/${id}.png
                    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps COMPONENT ${program})
        endforeach()
        # An entry the user may copy into ~/.config/autostart; installing it does not enable it.
        if(EXISTS ${data}/autostart/${id}.desktop)
            install(FILES ${data}/autostart/${id}.desktop
                    DESTINATION ${CMAKE_INSTALL_DATADIR}/${program}/autostart COMPONENT ${program})
        endif()

        # --help and --version must not need a display.
        add_cli_test(${program}_help_without_display
            COMMAND bash ${INSTALL_CHECKS_DIR}/check-window-info.sh $<TARGET_FILE:${program}> ${program}
                    ${PROJECT_VERSION})
    endif()

    if(TARGET ${cli})
        list(APPEND installed_executables ${cli})
        install(TARGETS ${cli} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${program})
        set(man_page ${CMAKE_SOURCE_DIR}/${program}/cli/${cli}.1)
        if(GZIP_PROGRAM)
            set(man_page_gz ${CMAKE_BINARY_DIR}/man/${cli}.1.gz)
            add_custom_command(OUTPUT ${man_page_gz}
                COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
                COMMAND sh -c "'${GZIP_PROGRAM}' -9 -n -c '${man_page}' > '${man_page_gz}'"
                DEPENDS ${man_page} VERBATIM)
            list(APPEND man_page_outputs ${man_page_gz})
            install(FILES ${man_page_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${program})
        else()
            install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${program})
        endif()
        add_cli_test(${cli}_man_page
            COMMAND bash ${INSTALL_CHECKS_DIR}/check-man-page.sh $<TARGET_FILE:${cli}> ${man_page})
    endif()

    if(TARGET ${program} OR TARGET ${cli})
        list(APPEND installed_programs ${program})
    endif()

    # The data files are checked whether or not the window program exists yet.
    if(NOT CORE_ONLY AND EXISTS ${data}/${id}.desktop)
        set(entries ${data}/${id}.desktop)
        if(EXISTS ${data}/autostart/${id}.desktop)
            list(APPEND entries ${data}/autostart/${id}.desktop)
        endif()
        add_cli_test(${program}_desktop_entry COMMAND desktop-file-validate ${entries})
        # It reports hints and warnings without failing: any output is a finding.
        set_tests_properties(${program}_desktop_entry PROPERTIES FAIL_REGULAR_EXPRESSION ".")
        add_cli_test(${program}_metainfo COMMAND appstreamcli validate --no-net ${data}/${id}.metainfo.xml)
    endif()
endforeach()

add_custom_target(man_pages ALL DEPENDS ${man_page_outputs})

# `cmake --install` into a temporary prefix holds all of the above, and each component only its own.
add_cli_test(install_tree
    COMMAND bash ${INSTALL_CHECKS_DIR}/check-install.sh ${PROJECT_VERSION} ${installed_executables})

# The targets a package needs, so that `make package` builds no tests or benchmarks.
add_custom_target(installables DEPENDS ${installed_executables} man_pages)

# Debian packages: `cpack -G DEB` in a build folder makes one package per program.
set(CPACK_PACKAGE_NAME desktop-tools)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "desktop-tools")
set(CPACK_PACKAGE_CONTACT "desktop-tools maintainers <desktop-tools@example.org>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://example.org/desktop-tools/")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${installed_programs})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
foreach(program IN LISTS installed_programs)
    string(TOUPPER ${program} component)
    set(CPACK_DEBIAN_${component}_PACKAGE_NAME ${program})
    set(CPACK_DEBIAN_${component}_PACKAGE_SECTION ${PACKAGE_${program}_SECTION})
    set(CPACK_DEBIAN_${component}_DESCRIPTION "${PACKAGE_${program}_DESCRIPTION}")
endforeach()
include(CPack)
