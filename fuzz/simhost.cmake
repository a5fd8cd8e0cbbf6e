# The simulated host's catalogue reader on arbitrary JSON, then every installed shader walked
# through the host API.
swatchery_fuzz_target(simhost_catalogue ${CMAKE_CURRENT_SOURCE_DIR}/SimHostCatalogueFuzz.cpp
                      LIBS tsxapi)
