# The session bus's service file for qen.pellora, so that a call to Pellora while it does not
# run starts it (the way the bus starts any session service), and the systemd user unit it names
# for buses that a systemd user instance runs. Included by data/CMakeLists.txt when configuring
# (the build folder's own service file, for tests) and by `cmake --install` (the installed one).

# A path as the session bus reads a service file's Exec=: the bus takes the value by the
# desktop-entry rules (a backslash starts one of their escapes, and the bus refuses the file for
# any other) and then splits it into words as a shell would. So the path goes in single quotes,
# inside which the shell takes every character as it is (a single quote itself written '\''),
# and that text then gets the desktop-entry escapes of a backslash and of control characters.
function(pellora_bus_exec_quoted path out)
    string(REPLACE "'" "'\\''" quoted "${path}")
    string(REPLACE "\\" "\\\\" quoted "'${quoted}'")
    string(REPLACE "\n" "\\n" quoted "${quoted}")
    string(REPLACE "\t" "\\t" quoted "${quoted}")
    string(REPLACE "\r" "\\r" quoted "${quoted}")
    set(${out} "${quoted}" PARENT_SCOPE)
endfunction()

# A program's path as a systemd unit's ExecStart= reads it: in double quotes, its percent signs
# doubled (they start specifiers there). systemd runs no program whose path holds a quote, a
# backslash, a backquote, a dollar sign or a control character, and expands no variable in it:
# pellora_check_program_path refuses such a path before anything is installed.
function(pellora_unit_exec_quoted path out)
    string(REPLACE "%" "%%" quoted "${path}")
    set(${out} "\"${quoted}\"" PARENT_SCOPE)
endfunction()

# Stops the install when systemd could not run the program at path, which the unit names and
# which the bus asks systemd to start where systemd runs the bus.
function(pellora_check_program_path path)
    set(control_characters "")
    foreach(code RANGE 1 31)
        string(ASCII ${code} character)
        string(APPEND control_characters "${character}")
    endforeach()
    string(ASCII 127 delete)
    # Each character on its own: a list of them would read a backslash as escaping the next.
    string(LENGTH "\"'\\`$${control_characters}${delete}" count)
    math(EXPR last "${count} - 1")
    foreach(index RANGE ${last})
        string(SUBSTRING "\"'\\`$${control_characters}${delete}" ${index} 1 character)
        string(FIND "${path}" "${character}" found)
        if(NOT found EQUAL -1)
            message(FATAL_ERROR "Pellora cannot be installed with its program at \"${path}\": "
                "systemd, which starts Pellora for the session bus, runs no program whose path "
                "holds a quote, a backslash, a backquote, a dollar sign or a control character. "
                "Choose an install prefix without them.")
        endif()
    endforeach()
endfunction()

# The full path of an install folder (a GNUInstallDirs variable's value) under the prefix the
# install uses, also one given with --prefix.
function(pellora_installed_folder folder out)
    if(IS_ABSOLUTE "${folder}")
        set(${out} "${folder}" PARENT_SCOPE)
    else()
        set(${out} "${CMAKE_INSTALL_PREFIX}/${folder}" PARENT_SCOPE)
    endif()
endfunction()

# Writes folder/qen.pellora.service, the bus's service file that starts command; with a unit
# name, the bus asks systemd for that unit where systemd runs the bus.
function(pellora_write_bus_service folder command unit)
    pellora_bus_exec_quoted("${command}" exec)
    set(text "[D-BUS Service]\nName=qen.pellora\nExec=${exec}\n")
    if(unit)
        string(APPEND text "SystemdService=${unit}\n")
    endif()
    file(WRITE "${folder}/qen.pellora.service" "${text}")
endfunction()

# Writes folder/qen.pellora.service, the systemd user unit that runs command for the bus. It
# belongs to the graphical session: started inside it, it ends with it.
function(pellora_write_user_unit folder command)
    pellora_unit_exec_quoted("${command}" exec)
    file(WRITE "${folder}/qen.pellora.service"
        "[Unit]\n"
        "Description=Pellora clipboard history\n"
        "PartOf=graphical-session.target\n"
        "After=graphical-session.target\n"
        "\n"
        "[Service]\n"
        "Type=dbus\n"
        "BusName=qen.pellora\n"
        "ExecStart=${exec}\n")
endfunction()

# At install time: both files for the command installed into bindir under the prefix the
# install uses (also one given with --prefix), into datadir's dbus-1/services and systemd/user
# (systemd reads user units from the data folders: ~/.local/share, /usr/local/share,
# /usr/share). staging is a folder of the build to write them in first.
function(pellora_install_bus_service bindir datadir staging)
    pellora_installed_folder("${bindir}" bindir_full)
    pellora_installed_folder("${datadir}" datadir_full)
    pellora_check_program_path("${bindir_full}/pellora")
    set(unit qen.pellora.service)
    pellora_write_bus_service("${staging}/dbus-1/services" "${bindir_full}/pellora" "${unit}")
    pellora_write_user_unit("${staging}/systemd/user" "${bindir_full}/pellora")
    file(INSTALL "${staging}/dbus-1/services/qen.pellora.service"
        DESTINATION "${datadir_full}/dbus-1/services")
    file(INSTALL "${staging}/systemd/user/qen.pellora.service"
        DESTINATION "${datadir_full}/systemd/user")
endfunction()
