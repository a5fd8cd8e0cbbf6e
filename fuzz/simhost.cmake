# The simulated host's catalogue reader on arbitrary JSON, then every installed shader walked
# through the host API.
swatchery_fuzz_target(simhost_catalogue ${CMAKE_CURRENT_SOURCE_DIR}/SimHostCatalogueFuzz.cpp
                      LIBS tsxapi)
# The scene loader on arbitrary JSON, then the state written and the scene walked.
swatchery_fuzz_target(simhost_scene ${CMAKE_CURRENT_SOURCE_DIR}/SimHostSceneFuzz.cpp LIBS tsxapi)
