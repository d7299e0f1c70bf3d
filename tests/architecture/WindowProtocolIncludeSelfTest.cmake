# Runs the window-layer check on a small tree with one offence of each kind and with look-alikes
# that are not offences: the check must fail and list exactly the offences.
#
#   cmake -DCHECK=<WindowProtocolIncludeTest.cmake> -DFIXTURE=<fixture tree> -P WindowProtocolIncludeSelfTest.cmake

execute_process(COMMAND "${CMAKE_COMMAND}" -DSOURCE_DIR=${FIXTURE} -P "${CHECK}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(all "${out}${err}")
if(rc EQUAL 0)
    message(FATAL_ERROR "the check passed a tree with offences:\n${all}")
endif()

set(expected
    "CoreGui/widgets/Offender.cpp:3: include of a protocol header"
    "CoreGui/widgets/Offender.cpp:4: include of a protocol header"
    "CoreGui/widgets/Offender.cpp:8: cast to a protocol class"
    "CoreGui/widgets/Offender.cpp:9: cast to a protocol class"
    "CoreGui/widgets/Offender.cpp:10: test of the device type name"
    "CoreGui/widgets/Offender.h:2: include of a protocol header"
    "6 place(s) in the window layer")
foreach(text IN LISTS expected)
    string(FIND "${all}" "${text}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the check did not report \"${text}\":\n${all}")
    endif()
endforeach()
foreach(text "Clean.cpp" "CoreGui/laser/")
    string(FIND "${all}" "${text}" at)
    if(NOT at EQUAL -1)
        message(FATAL_ERROR "the check reported \"${text}\", which is allowed:\n${all}")
    endif()
endforeach()
message("the check found the six offences and nothing else")
