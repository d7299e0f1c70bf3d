# Run by CTest when it reads a test folder: lists the cases of one GoogleTest program and
# registers its suites with CTest a few to a test, so that hundreds of short suites do not each
# pay for starting a sanitized Qt program (about half a second of processor time each, a large
# share of a run on a two-core machine). Neighbouring suites share a run, in the program's own
# order, so a failure still names its suite in the test's name. PER_CASE programs (those that
# run the program's own start-up, which a process does once) get a test per case.
set(ZT_SUITES_PER_TEST 6)

function(zt_suite_tests PROGRAM NAME WORKDIR SOURCE_DIR PER_CASE)
    if(NOT EXISTS "${PROGRAM}")
        add_test("${NAME}:NOT_BUILT" "${PROGRAM}")
        return()
    endif()
    set(ENV{QT_QPA_PLATFORM} offscreen)
    # Listing is no test: the platform plug-in's own allocations must not fail it.
    set(ENV{ASAN_OPTIONS} "detect_leaks=0")
    execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
                    WORKING_DIRECTORY "${WORKDIR}"
                    OUTPUT_VARIABLE listing RESULT_VARIABLE rc TIMEOUT 60)
    if(NOT rc EQUAL 0)
        # A program that cannot list its cases must show up as a failure, not as no tests.
        add_test("${NAME}:LIST_FAILED" "${PROGRAM}" --gtest_list_tests)
        return()
    endif()
    string(REPLACE "\n" ";" lines "${listing}")
    set(suite "")
    set(batch_names "")
    set(batch_filter "")
    set(batch_size 0)
    foreach(line IN LISTS lines)
        # Suite lines start in the first column and end with a dot (typed suites add a comment);
        # case lines are indented (parameterised ones add a comment).
        if(line MATCHES "^([^ #][^ ]*)\\.( +#.*)?$")
            set(suite "${CMAKE_MATCH_1}")
            if(NOT PER_CASE)
                if(batch_size EQUAL ZT_SUITES_PER_TEST)
                    zt_register_test("${NAME}:${batch_names}" "${batch_filter}")
                    set(batch_names "")
                    set(batch_filter "")
                    set(batch_size 0)
                endif()
                if(batch_size GREATER 0)
                    string(APPEND batch_names ",")
                    string(APPEND batch_filter ":")
                endif()
                string(APPEND batch_names "${suite}")
                string(APPEND batch_filter "${suite}.*")
                math(EXPR batch_size "${batch_size} + 1")
            endif()
        elseif(PER_CASE AND suite AND line MATCHES "^  ([^ #][^ ]*)( +#.*)?$")
            zt_register_test("${NAME}:${suite}.${CMAKE_MATCH_1}" "${suite}.${CMAKE_MATCH_1}")
        endif()
    endforeach()
    if(batch_size GREATER 0)
        zt_register_test("${NAME}:${batch_names}" "${batch_filter}")
    endif()
endfunction()

# ZT_CAMERA_LISTEN=0 keeps every program a test starts, the real one included, from joining the
# camera announcement group on the machine's network.
macro(zt_register_test TEST FILTER)
    add_test("${TEST}" "${PROGRAM}" "--gtest_filter=${FILTER}")
    set_tests_properties("${TEST}" PROPERTIES
        WORKING_DIRECTORY "${WORKDIR}"
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ZT_TEST_SOURCE_DIR=${SOURCE_DIR};ZT_CAMERA_LISTEN=0"
        TIMEOUT 300)
endmacro()
