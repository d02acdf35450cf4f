# cmake -DSRC=<src dir> -P CheckLayers.cmake
# Fails when a folder under src/ includes a header of a layer above it or of
# a sibling subsystem: data -> shell -> accounts, offices, programs, reports -> app;
# the mail sending (mail) sits on data beside shell, and the mail service
# (mailer) uses data and mail only.
cmake_minimum_required(VERSION 3.25)
set(allowed_data data)
set(allowed_mail data mail)
set(allowed_shell data shell)
foreach(sub accounts offices programs reports)
  set(allowed_${sub} data shell ${sub})
endforeach()
list(APPEND allowed_accounts mail)
set(allowed_mailer data mail mailer)
set(layers data mail shell accounts offices programs reports mailer)

# Which folder each of our headers lives in.
foreach(dir ${layers} app)
  file(GLOB headers RELATIVE ${SRC}/${dir} ${SRC}/${dir}/*.h)
  foreach(h ${headers})
    set(home_${h} ${dir})
  endforeach()
endforeach()

set(faults "")
foreach(dir ${layers})
  file(GLOB files ${SRC}/${dir}/*.h ${SRC}/${dir}/*.cpp)
  foreach(f ${files})
    file(STRINGS ${f} includes REGEX "^#include \"[^\"]+\"")
    foreach(line ${includes})
      string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" header "${line}")
      if(DEFINED home_${header})
        set(home ${home_${header}})
        if(NOT home IN_LIST allowed_${dir})
          file(RELATIVE_PATH rel ${SRC} ${f})
          string(APPEND faults "  ${rel} includes ${header} (${home})\n")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "Includes that run against the layers:\n${faults}")
endif()
message(STATUS "Layers hold: data -> mail, shell -> subsystems -> app; data, mail -> mailer")
