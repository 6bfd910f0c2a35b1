# Install rules, Debian packages and the checks of both, for every program of PROGRAMS.
#
# Each program is one install component and one Debian package of the same name: its window program
# and CLI (whichever exist as targets), its desktop entry, AppStream metainfo, hicolor icons and
# MIME type from <program>/data/, the man pages kept beside the window's and the CLI's sources, and
# the licence terms and changelog from packaging/ in share/doc/<program>. A target that does not
# exist (a window program not written yet, or any window program with CORE_ONLY) installs nothing,
# and neither do its data files.
include(GNUInstallDirs)

set(APP_ID_PREFIX org.example)
set(ICON_SIZES 16 32 48 64 128 256)
set(INSTALL_CHECKS_DIR ${CMAKE_SOURCE_DIR}/tests/install)

# Each package's Debian section and description (a summary line, then the long text; lines of at
# most 79 characters, as the package's control file shows them indented by one).
set(PACKAGE_pravex_SECTION electronics)
set(PACKAGE_pravex_DESCRIPTION "eight-channel logic analyzer for the PC parallel port
Samples the data or status lines of a parallel port, free-running or after
a trigger, shows them as traces and saves run-length coded .pvx captures.
It also captures from USB logic analyzers and other devices libsigrok
drives. pravex-cli captures, describes and exports captures as Value Change
Dump (.vcd) or as a sigrok session (.sr). Czech user interface.")
set(PACKAGE_rastrel_SECTION electronics)
set(PACKAGE_rastrel_DESCRIPTION "port tracer: eight logic traces of one I/O port
Records 32767 samples of an I/O port after a trigger and shows them as eight
traces with zoom, marks and change statistics. rastrel-cli captures and
counts on the command line.")
set(PACKAGE_tarimetr_SECTION net)
set(PACKAGE_tarimetr_DESCRIPTION "stopwatch that prices dial-up connections by tariff
A strip on top of all windows with a tray icon: elapsed time, time to the
next charged unit and the price so far, a connection log and its analysis.
tarimetr-cli prices and analyses on the command line. Czech user interface.")
set(PACKAGE_quillbox_SECTION utils)
set(PACKAGE_quillbox_DESCRIPTION "ten slots of clipboard clips in the tray
Keeps up to twelve copied texts in each of ten slots and puts them back from
tray menus or pastes them with global hotkeys.")
set(PACKAGE_huestep_SECTION text)
set(PACKAGE_huestep_DESCRIPTION "gradient-coloured HTML from a line of text
A dialog that puts the clipboard's text back as HTML with every character in
its own colour along a gradient. huestep-cli prints the same HTML.")
# Packages a program needs beyond the libraries it links (found by dpkg-shlibdeps): the Czech
# programs load Qt's own Czech texts for its dialogs.
# libsigrok4 also ships the udev rules that give users access to USB analyzers.
set(PACKAGE_pravex_DEPENDS "qt6-translations-l10n, libsigrok4")
# Firmware some USB analyzers load at every plug-in: wanted only by those who own one.
set(PACKAGE_pravex_SUGGESTS sigrok-firmware-fx2lafw)
set(PACKAGE_tarimetr_DEPENDS qt6-translations-l10n)
# quillbox is a native client on a Wayland desktop through Qt's Wayland platform plugin.
set(PACKAGE_quillbox_DEPENDS qt6-wayland)

find_program(GZIP_PROGRAM gzip)

set(installed_programs)
set(installed_executables)
set(generated_outputs)

# gzip_for_install(SOURCE OUTPUT): OUTPUT (in the build tree) is SOURCE compressed without a name
# or time stamp, so that packages are reproducible. Without gzip OUTPUT is left empty.
function(gzip_for_install source output)
    if(GZIP_PROGRAM)
        get_filename_component(dir ${output} DIRECTORY)
        add_custom_command(OUTPUT ${output}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
            COMMAND sh -c "'${GZIP_PROGRAM}' -9 -n -c '${source}' > '${output}'"
            DEPENDS ${source} VERBATIM)
        set(generated_outputs ${generated_outputs} ${output} PARENT_SCOPE)
    endif()
endfunction()

# install_man_page(PROGRAM PAGE EXECUTABLE): the section-1 page PAGE in PROGRAM's component,
# compressed where gzip exists, with a test that it names every option EXECUTABLE's --help prints.
function(install_man_page program page executable)
    get_filename_component(name ${page} NAME)
    set(page_gz ${CMAKE_BINARY_DIR}/man/${name}.gz)
    gzip_for_install(${page} ${page_gz})
    if(GZIP_PROGRAM)
        install(FILES ${page_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${program})
    else()
        install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${program})
    endif()
    set(generated_outputs ${generated_outputs} PARENT_SCOPE)
    add_cli_test(${executable}_man_page
        COMMAND bash ${INSTALL_CHECKS_DIR}/check-man-page.sh $<TARGET_FILE:${executable}> ${page})
endfunction()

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

        # The shared-mime-info description of the program's own file type, where it has one.
        if(EXISTS ${data}/${id}.mime.xml)
            install(FILES ${data}/${id}.mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
                    RENAME ${id}.xml COMPONENT ${program})
        endif()
        install_man_page(${program} ${CMAKE_SOURCE_DIR}/${program}/gui/${program}.1 ${program})

        # --help and --version must not need a display.
        add_cli_test(${program}_help_without_display
            COMMAND bash ${INSTALL_CHECKS_DIR}/check-window-info.sh $<TARGET_FILE:${program}> ${program}
                    ${PROJECT_VERSION})
    endif()

    if(TARGET ${cli})
        list(APPEND installed_executables ${cli})
        install(TARGETS ${cli} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${program})
        install_man_page(${program} ${CMAKE_SOURCE_DIR}/${program}/cli/${cli}.1 ${cli})
    endif()

    # Every package carries the licence terms and the changelog, under its own name.
    if(TARGET ${program} OR TARGET ${cli})
        set(docdir ${CMAKE_INSTALL_DATADIR}/doc/${program})
        install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright DESTINATION ${docdir} COMPONENT ${program})
        set(PACKAGE ${program})
        configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${CMAKE_BINARY_DIR}/doc/${program}/changelog @ONLY)
        gzip_for_install(${CMAKE_BINARY_DIR}/doc/${program}/changelog ${CMAKE_BINARY_DIR}/doc/${program}/changelog.gz)
        if(GZIP_PROGRAM)
            install(FILES ${CMAKE_BINARY_DIR}/doc/${program}/changelog.gz DESTINATION ${docdir} COMPONENT ${program})
        else()
            install(FILES ${CMAKE_BINARY_DIR}/doc/${program}/changelog DESTINATION ${docdir} COMPONENT ${program})
        endif()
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

# Compressed man pages and changelogs.
add_custom_target(packaged_docs ALL DEPENDS ${generated_outputs})

# `cmake --install` into a temporary prefix holds all of the above, and each component only its own.
add_cli_test(install_tree
    COMMAND bash ${INSTALL_CHECKS_DIR}/check-install.sh ${PROJECT_VERSION} ${installed_executables})

# The targets a package needs, so that `make package` builds no tests or benchmarks.
add_custom_target(installables DEPENDS ${installed_executables} packaged_docs)

# Debian packages: `cpack -G DEB` in a build folder makes one package per program.
set(CPACK_PACKAGE_NAME desktop-tools)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "desktop-tools")
set(CPACK_PACKAGE_CONTACT "desktop-tools maintainers <desktop-tools@example.org>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://example.org/desktop-tools/")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The programs are stripped as their debug symbols are split off into <program>-dbgsym packages
# (.ddeb); CPack's own strip would run first and leave nothing to split.
set(CPACK_STRIP_FILES OFF)
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${installed_programs})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
foreach(program IN LISTS installed_programs)
    string(TOUPPER ${program} component)
    set(CPACK_DEBIAN_${component}_PACKAGE_NAME ${program})
    set(CPACK_DEBIAN_${component}_PACKAGE_DEPENDS "${PACKAGE_${program}_DEPENDS}")
    if(PACKAGE_${program}_SUGGESTS)
        set(CPACK_DEBIAN_${component}_PACKAGE_SUGGESTS "${PACKAGE_${program}_SUGGESTS}")
    endif()
    set(CPACK_DEBIAN_${component}_PACKAGE_SECTION ${PACKAGE_${program}_SECTION})
    set(CPACK_DEBIAN_${component}_DESCRIPTION "${PACKAGE_${program}_DESCRIPTION}")
endforeach()
include(CPack)
