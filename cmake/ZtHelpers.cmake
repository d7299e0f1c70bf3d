# One place that says how a library, a test, a fuzzer and a benchmark are made.

set(ZT_WARNINGS -Wall -Wextra)

if(ZT_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()
if(ZT_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # PCH timestamps would defeat ccache across fresh clones.
    add_compile_options(-Xclang -fno-pch-timestamp)
endif()

set(ZT_PCH_HEADERS
    <QtCore/QObject> <QtCore/QString> <QtCore/QStringList> <QtCore/QByteArray> <QtCore/QVector>
    <QtCore/QList> <QtCore/QMap> <QtCore/QHash> <QtCore/QVariant> <QtCore/QDebug>
    <QtCore/QJsonObject> <QtCore/QJsonArray> <QtCore/QJsonDocument> <QtCore/QFile> <QtCore/QDir>
    <QtCore/QMutex> <QtCore/QPointF> <QtCore/QRectF>)

# zt_add_library(NAME SOURCES ... [DEPENDS ...] [PRIVATE_DEPENDS ...])
function(zt_add_library NAME)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS;PRIVATE_DEPENDS" ${ARGN})
    add_library(${NAME} STATIC ${ARG_SOURCES})
    target_include_directories(${NAME} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${NAME} PUBLIC ${ARG_DEPENDS} PRIVATE ${ARG_PRIVATE_DEPENDS})
    target_compile_options(${NAME} PRIVATE ${ZT_WARNINGS})
    target_compile_definitions(${NAME} PUBLIC QT_NO_CAST_FROM_BYTEARRAY)
    list(LENGTH ARG_SOURCES n)
    if(n GREATER 3)
        target_precompile_headers(${NAME} PRIVATE ${ZT_PCH_HEADERS})
    endif()
endfunction()

# zt_add_executable(NAME SOURCES ... [DEPENDS ...])
function(zt_add_executable NAME)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    add_executable(${NAME} ${ARG_SOURCES})
    target_link_libraries(${NAME} PRIVATE ${ARG_DEPENDS})
    target_compile_options(${NAME} PRIVATE ${ZT_WARNINGS})
endfunction()

# zt_add_test(NAME SOURCES ... [DEPENDS ...] [GUI]) builds a GoogleTest program and registers its
# cases with CTest. GUI tests get a QApplication, the others a QCoreApplication.
function(zt_add_test NAME)
    cmake_parse_arguments(ARG "GUI" "" "SOURCES;DEPENDS" ${ARGN})
    add_executable(${NAME} ${ARG_SOURCES})
    if(ARG_GUI)
        set(main zt_testmain_gui)
    else()
        set(main zt_testmain)
    endif()
    target_link_libraries(${NAME} PRIVATE ${ARG_DEPENDS} ${main} GTest::gtest GTest::gmock Qt5::Test)
    target_compile_options(${NAME} PRIVATE ${ZT_WARNINGS})
    list(LENGTH ARG_SOURCES n)
    if(n GREATER 2)
        target_precompile_headers(${NAME} PRIVATE ${ZT_PCH_HEADERS} <gtest/gtest.h>)
    endif()
    gtest_discover_tests(${NAME}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ZT_TEST_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
                   TIMEOUT 120)
endfunction()

# zt_add_fuzzer(NAME SOURCES ... [DEPENDS ...] CORPUS dir): a libFuzzer program; the test command
# runs it for a bounded time over its corpus.
function(zt_add_fuzzer NAME)
    cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;DEPENDS" ${ARGN})
    add_executable(${NAME} ${ARG_SOURCES})
    target_include_directories(${NAME} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz/support)
    target_link_libraries(${NAME} PRIVATE ${ARG_DEPENDS})
    target_compile_options(${NAME} PRIVATE ${ZT_WARNINGS})
    target_link_options(${NAME} PRIVATE -fsanitize=fuzzer)
    set_property(GLOBAL APPEND PROPERTY ZT_FUZZERS "$<TARGET_FILE:${NAME}>|${CMAKE_CURRENT_SOURCE_DIR}/${ARG_CORPUS}")
endfunction()

# zt_add_benchmark(NAME SOURCES ... [DEPENDS ...])
function(zt_add_benchmark NAME)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    add_executable(${NAME} ${ARG_SOURCES})
    target_include_directories(${NAME} PRIVATE ${PROJECT_SOURCE_DIR}/bench/support)
    target_link_libraries(${NAME} PRIVATE ${ARG_DEPENDS} benchmark::benchmark benchmark::benchmark_main)
    target_compile_options(${NAME} PRIVATE ${ZT_WARNINGS})
endfunction()
