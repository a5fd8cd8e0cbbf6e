# The image pack's readers, one target each.
foreach(format bmp pcx pnm tga)
  swatchery_fuzz_target(fuzz_${format} ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_${format}.cpp
                        LIBS swatchery_pgraphic)
endforeach()
