# The image pack's readers, one target each: ours and the libjpeg-turbo, libpng and libtiff ones.
foreach(format bmp pcx pnm tga jpeg png tiff)
  swatchery_fuzz_target(fuzz_${format} ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_${format}.cpp
                        LIBS swatchery_pgraphic)
endforeach()
