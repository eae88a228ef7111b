# The session bus's service file for qen.pellora, so that a call to Pellora while it does not
# run starts it (the way the bus starts any session service), and the systemd user unit it names
# for buses that a systemd user instance runs. Included by data/CMakeLists.txt when configuring
# (the build folder's own service file, for tests) and by `cmake --install` (the installed one).

# A path as a D-Bus service file's Exec= (and a desktop entry's) reads it: in double quotes, with
# the quote, backquote, dollar and backslash escaped.
function(pellora_bus_exec_quoted path out)
    string(REPLACE "\\" "\\\\" quoted "${path}")
    foreach(special "\"" "`" "$")
        string(REPLACE "${special}" "\\${special}" quoted "${quoted}")
    endforeach()
    set(${out} "\"${quoted}\"" PARENT_SCOPE)
endfunction()

# A path as a systemd unit's ExecStart= reads it: in double quotes with the quote and backslash
# escaped, its dollars and percent signs doubled (they start variables and specifiers there).
function(pellora_unit_exec_quoted path out)
    string(REPLACE "\\" "\\\\" quoted "${path}")
    string(REPLACE "\"" "\\\"" quoted "${quoted}")
    string(REPLACE "$" "$$" quoted "${quoted}")
    string(REPLACE "%" "%%" quoted "${quoted}")
    set(${out} "\"${quoted}\"" PARENT_SCOPE)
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
    foreach(folder bindir datadir)
        if(IS_ABSOLUTE "${${folder}}")
            set(${folder}_full "${${folder}}")
        else()
            set(${folder}_full "${CMAKE_INSTALL_PREFIX}/${${folder}}")
        endif()
    endforeach()
    set(unit qen.pellora.service)
    pellora_write_bus_service("${staging}/dbus-1/services" "${bindir_full}/pellora" "${unit}")
    pellora_write_user_unit("${staging}/systemd/user" "${bindir_full}/pellora")
    file(INSTALL "${staging}/dbus-1/services/qen.pellora.service"
        DESTINATION "${datadir_full}/dbus-1/services")
    file(INSTALL "${staging}/systemd/user/qen.pellora.service"
        DESTINATION "${datadir_full}/systemd/user")
endfunction()
