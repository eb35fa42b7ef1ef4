# The profiles.txt Norvale ships, checked and run through the real ffmpeg.
# Converting every format takes a minute or two, hence the "slow" label.
norvale_add_gtest(shipped_profiles_tests
  SOURCES ShippedProfilesTest.cpp
  LIBS norvale_profiles norvale_engine norvale_platform
  LABELS slow
  # Every format on four clips with the real ffmpeg: minutes on a busy machine.
  TIMEOUT 900)
target_compile_definitions(shipped_profiles_tests PRIVATE
  NORVALE_SHIPPED_PROFILES="${CMAKE_SOURCE_DIR}/profiles.txt")
