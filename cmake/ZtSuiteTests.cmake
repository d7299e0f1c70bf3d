# Run by CTest when it reads a test folder: lists the cases of one GoogleTest program and
# registers one CTest test per suite (all of a suite's cases in one run of the program), so
# thousands of short cases do not each pay for starting a sanitized Qt program. PER_CASE programs
# (those that run the program's own start-up, which a process does once) get a test per case.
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
    foreach(line IN LISTS lines)
        # Suite lines start in the first column and end with a dot (typed suites add a comment);
        # case lines are indented (parameterised ones add a comment).
        if(line MATCHES "^([^ #][^ ]*)\\.( +#.*)?$")
            set(suite "${CMAKE_MATCH_1}")
            if(NOT PER_CASE)
                zt_register_test("${NAME}:${suite}" "${suite}.*")
            endif()
        elseif(PER_CASE AND suite AND line MATCHES "^  ([^ #][^ ]*)( +#.*)?$")
            zt_register_test("${NAME}:${suite}.${CMAKE_MATCH_1}" "${suite}.${CMAKE_MATCH_1}")
        endif()
    endforeach()
endfunction()

macro(zt_register_test TEST FILTER)
    add_test("${TEST}" "${PROGRAM}" "--gtest_filter=${FILTER}")
    set_tests_properties("${TEST}" PROPERTIES
        WORKING_DIRECTORY "${WORKDIR}"
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ZT_TEST_SOURCE_DIR=${SOURCE_DIR}"
        TIMEOUT 300)
endmacro()
