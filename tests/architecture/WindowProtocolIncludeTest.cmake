# Lists the sources of the window layer (every folder of CoreGui except CoreGui/laser and the
# folders below it) and fails on an include of a concrete protocol header, on a cast to a concrete
# protocol class and on a test of the device type's name: the window asks Protocol what the
# machine can do, so that a new device kind needs no window edit.
#
#   cmake -DSOURCE_DIR=<tree holding CoreGui> -P WindowProtocolIncludeTest.cmake

if(NOT SOURCE_DIR)
    message(FATAL_ERROR "SOURCE_DIR not given")
endif()

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}"
    "${SOURCE_DIR}/CoreGui/*.cpp" "${SOURCE_DIR}/CoreGui/*.h")
list(SORT sources)

set(include_rx "^[ \t]*#[ \t]*include[ \t]*[<\"]([^\">]*/)?Protocol_[A-Za-z0-9_]*\\.h[\">]")
set(cast_rx "(dynamic_cast|qobject_cast|static_cast|reinterpret_cast)[ \t]*<[ \t]*(const[ \t]+)?Protocol_[A-Za-z0-9_]+")
set(name_rx "DeviceTypeName[ \t]*\\([ \t]*\\)[ \t]*[!=]=")

set(offences 0)
foreach(rel IN LISTS sources)
    if(rel MATCHES "^CoreGui/laser/")
        continue()
    endif()
    file(STRINGS "${SOURCE_DIR}/${rel}" lines)
    set(number 0)
    foreach(line IN LISTS lines)
        math(EXPR number "${number} + 1")
        set(kind "")
        if(line MATCHES "${include_rx}")
            set(kind "include of a protocol header")
        elseif(line MATCHES "${cast_rx}")
            set(kind "cast to a protocol class")
        elseif(line MATCHES "${name_rx}")
            set(kind "test of the device type name")
        endif()
        if(kind)
            string(STRIP "${line}" shown)
            message("${rel}:${number}: ${kind}: ${shown}")
            math(EXPR offences "${offences} + 1")
        endif()
    endforeach()
endforeach()

if(offences GREATER 0)
    message(FATAL_ERROR "${offences} place(s) in the window layer use a concrete protocol; "
        "make each a capability or an operation of Protocol")
endif()
list(LENGTH sources count)
message("${count} sources checked")
