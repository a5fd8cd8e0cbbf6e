# Lays out a demo host program folder DIR: the host application, the module and the host library
# (copies, as the module's settings folder is the folder of the running host program), a
# Truespac.cfg naming the texture folders, the sample images and libraries, an empty tour/ for
# the tour's snapshots and reports, and a settings file Quorrel.ini that opens on the Materials
# page with the page "Samples" holding every sample library and the image page "Textures" on the
# textures folder.
#   cmake -DDIR=... -DHOST=... -DMODULE=... -DTSXAPI=... -DSWATCHERY=... -P DemoHost.cmake
# Also included by RunScript.cmake for the scripts that start in such a folder.
foreach(var DIR HOST MODULE TSXAPI SWATCHERY)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "DemoHost.cmake needs -D${var}=...")
  endif()
endforeach()

file(MAKE_DIRECTORY ${DIR})
get_filename_component(DIR ${DIR} ABSOLUTE)
file(COPY ${HOST} ${MODULE} ${TSXAPI} DESTINATION ${DIR})
file(REMOVE_RECURSE ${DIR}/tour)
file(MAKE_DIRECTORY ${DIR}/tour)

function(demo_run)
  execute_process(COMMAND ${SWATCHERY} ${ARGN} RESULT_VARIABLE code OUTPUT_QUIET
                  ERROR_VARIABLE errors)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "swatchery ${ARGN}: ${errors}")
  endif()
endfunction()
demo_run(image make-sample ${DIR})
demo_run(lib make-sample ${DIR}/libraries)

set(crlf "\r\n")
file(WRITE ${DIR}/Truespac.cfg
     "TextureDir=${DIR}/textures/;${DIR}/bumps/;${DIR}/envirmnt/${crlf}")

# The settings as the windows read them at start: the main window's page (0, Materials) and a
# size that shows every sample library's swatches at once, the material explorer's folder and pages (a page's section lists its libraries by full path), the
# image pages (name = folder). A library path is the folder, "/" and the file name, as the
# explorer forms it.
file(GLOB libraries RELATIVE ${DIR}/libraries ${DIR}/libraries/*.mlb)
list(SORT libraries CASE INSENSITIVE)
set(ini "[Swatchery 4]${crlf}Page=0${crlf}Left=40${crlf}Top=40${crlf}Width=660${crlf}Height=740${crlf}")
string(APPEND ini "MatDir=${DIR}/libraries${crlf}")
string(APPEND ini "ImageDir=${DIR}/textures${crlf}${crlf}")
string(APPEND ini "[Sw4 Material Pages]${crlf}Samples=Page${crlf}${crlf}[Sw4 Samples]${crlf}")
foreach(library IN LISTS libraries)
  string(APPEND ini "${DIR}/libraries/${library}=${crlf}")
endforeach()
string(APPEND ini "${crlf}[Sw4 Image Pages]${crlf}Textures=${DIR}/textures${crlf}")
file(WRITE ${DIR}/Quorrel.ini "${ini}")
