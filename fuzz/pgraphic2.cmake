# The image pack's library readers (libjpeg-turbo, libpng, libtiff), one target each.
foreach(format jpeg png tiff)
  swatchery_fuzz_target(fuzz_${format} ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_${format}.cpp
                        LIBS swatchery_pgraphic)
endforeach()
