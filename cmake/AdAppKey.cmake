# The ad network's application key, issued by the network for this game: a
# build setting (never a constant in the code), checked here so a bad key
# fails the configure step instead of a silent start-up with no ads.
set(RARAVEDU_AD_APP_KEY "7b3e91d0a" CACHE STRING
  "The ad network's application key: 9 lower-case hexadecimal characters")
string(LENGTH "${RARAVEDU_AD_APP_KEY}" ad_key_length)
if(NOT ad_key_length EQUAL 9 OR NOT RARAVEDU_AD_APP_KEY MATCHES "^[0-9a-f]+$")
  message(FATAL_ERROR "RARAVEDU_AD_APP_KEY must be 9 lower-case hexadecimal characters "
    "(such as 7b3e91d0a), not '${RARAVEDU_AD_APP_KEY}'")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/AdAppKey.h.in
  ${CMAKE_BINARY_DIR}/generated/services/AdAppKey.h @ONLY)
