# velmo_add_signature_check_test(REFUSED "<kinds>"): signature_check_test over signatures
# that make_signature_fixtures.sh makes at test time with the openssl command line; the
# kinds of key (rsa ec256 ec384 ed25519) that this system's cryptography refuses.
set(VELMO_SIGNATURE_TEST_DIR ${CMAKE_CURRENT_LIST_DIR})

function(velmo_add_signature_check_test)
  cmake_parse_arguments(S "" "REFUSED" "" ${ARGN})
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/signatures)
  add_test(NAME signature_fixtures COMMAND sh ${VELMO_SIGNATURE_TEST_DIR}/make_signature_fixtures.sh ${dir})
  set_tests_properties(signature_fixtures PROPERTIES FIXTURES_SETUP signature_files LABELS core TIMEOUT 300)
  velmo_add_test(NAME signature_check_test GTEST SOURCES ${VELMO_SIGNATURE_TEST_DIR}/SignatureCheckTest.cpp LIBS velmo_core)
  target_compile_definitions(signature_check_test PRIVATE
    SIGNATURE_FIXTURE_DIR="${dir}" SIGNATURE_KEYS_REFUSED="${S_REFUSED}")
  set_tests_properties(signature_check_test PROPERTIES FIXTURES_REQUIRED signature_files)
endfunction()
