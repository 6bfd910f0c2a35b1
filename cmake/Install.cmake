# Install rules and their checks, for every program of PROGRAMS.
#
# Each program is one install component, which is what its Debian package holds (debian/rules
# installs each package's component into it): its window program and CLI (whichever exist as
# targets), its desktop entry, AppStream metainfo, hicolor icons and MIME type from <program>/data/,
# the man pages kept beside the window's and the CLI's sources, and the licence terms and changelog
# from debian/ in share/doc/<program>. A target that does not exist (a window program not written
# yet, or any window program with CORE_ONLY) installs nothing, and neither do its data files.
include(GNUInstallDirs)

set(APP_ID_PREFIX org.example)
set(ICON_SIZES 16 32 48 64 128 256)
set(INSTALL_CHECKS_DIR ${CMAKE_SOURCE_DIR}/tests/install)

# The Debian package build leaves the copyright and changelog to debhelper.
option(INSTALL_DOCS "Install each program's copyright and changelog into share/doc/<program>" ON)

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

if(INSTALL_DOCS)
    gzip_for_install(${CMAKE_SOURCE_DIR}/debian/changelog ${CMAKE_BINARY_DIR}/doc/changelog.gz)
endif()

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

    # Every package carries the licence terms and the changelog (the source package's) under its own name.
    if((TARGET ${program} OR TARGET ${cli}) AND INSTALL_DOCS)
        set(docdir ${CMAKE_INSTALL_DATADIR}/doc/${program})
        install(FILES ${CMAKE_SOURCE_DIR}/debian/copyright DESTINATION ${docdir} COMPONENT ${program})
        if(GZIP_PROGRAM)
            install(FILES ${CMAKE_BINARY_DIR}/doc/changelog.gz DESTINATION ${docdir} COMPONENT ${program})
        else()
            install(FILES ${CMAKE_SOURCE_DIR}/debian/changelog DESTINATION ${docdir} COMPONENT ${program})
        endif()
    endif()
    if(TARGET ${program} OR TARGET ${cli})
        list(APPEND installed_programs ${program})
    endif()

    # `make run APP=<program>` builds only the program and its CLI.
    set(runnables)
    foreach(target IN ITEMS ${program} ${cli})
        if(TARGET ${target})
            list(APPEND runnables ${target})
        endif()
    endforeach()
    if(runnables)
        add_custom_target(run_${program} DEPENDS ${runnables})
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

# Compressed man pages and the changelog.
add_custom_target(packaged_docs ALL DEPENDS ${generated_outputs})

# `cmake --install` into a temporary prefix holds all of the above, and each component only its own.
add_cli_test(install_tree
    COMMAND bash ${INSTALL_CHECKS_DIR}/check-install.sh ${PROJECT_VERSION} $<BOOL:${INSTALL_DOCS}> ${installed_executables})

# `make run` says how to get a display to whoever runs it, and builds what it runs and no more.
if(CMAKE_GENERATOR STREQUAL "Ninja")
    add_cli_test(make_run COMMAND bash ${INSTALL_CHECKS_DIR}/check-make-run.sh ${installed_programs})
endif()

# The targets a package needs, so that a package build with nocheck builds no tests or benchmarks.
add_custom_target(installables DEPENDS ${installed_executables} packaged_docs)
