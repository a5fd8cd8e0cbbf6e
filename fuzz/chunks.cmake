# The flat walk over a chunk file: Open, AtEnd, ReadHeader, the reads of the payload decoders,
# SkipBytes and SkipChunk on arbitrary bytes.
swatchery_fuzz_target(chunks_walk ChunksWalkFuzz.cpp LIBS swatchery_chunks)

# Seeds: the sample libraries, cut to a few entries with small swatches, written by the library
# writer into <build>/seeds/chunks_walk/.
add_executable(chunks_walk_seeds ChunksWalkSeeds.cpp)
target_link_libraries(chunks_walk_seeds PRIVATE swatchery_mlbwriter)
set(chunks_walk_seed_dir ${CMAKE_BINARY_DIR}/seeds/chunks_walk)
add_custom_command(OUTPUT ${chunks_walk_seed_dir}/Metals.mlb
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${chunks_walk_seed_dir}
                   COMMAND chunks_walk_seeds ${chunks_walk_seed_dir}
                   DEPENDS chunks_walk_seeds)
add_custom_target(chunks_walk_seed_files DEPENDS ${chunks_walk_seed_dir}/Metals.mlb)
add_dependencies(chunks_walk chunks_walk_seed_files)

# Loading arbitrary bytes into a chunk tree (LoadFromFile with every payload decoder), seeded
# with the same small sample libraries in <build>/seeds/chunks_load/.
swatchery_fuzz_target(chunks_load ChunksLoadFuzz.cpp LIBS swatchery_chunks)
set(chunks_load_seed_dir ${CMAKE_BINARY_DIR}/seeds/chunks_load)
add_custom_command(OUTPUT ${chunks_load_seed_dir}/Metals.mlb
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${chunks_load_seed_dir}
                   COMMAND chunks_walk_seeds ${chunks_load_seed_dir}
                   DEPENDS chunks_walk_seeds)
add_custom_target(chunks_load_seed_files DEPENDS ${chunks_load_seed_dir}/Metals.mlb)
add_dependencies(chunks_load chunks_load_seed_files)
