# The settings file functions on arbitrary file contents: reads never fail, and a write changes
# only its own key.
swatchery_fuzz_target(profile_ini ${CMAKE_CURRENT_SOURCE_DIR}/ProfileFuzz.cpp LIBS swatchery_win)
