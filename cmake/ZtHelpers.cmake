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
    # lld links the sanitized test programs several times faster than the default linker.
    find_program(ZT_LLD NAMES ld.lld-14 ld.lld)
    if(ZT_LLD)
        add_link_options(-fuse-ld=lld)
    endif()
elseif(ZT_TESTS)
    # With gcc the test programs link with lld too, several times faster than the default linker
    # on programs that take in most of the libraries; the program and its libraries keep the
    # default. gcc looks for "ld.lld" by that name, which the versioned package does not install.
    find_program(ZT_LLD NAMES ld.lld ld.lld-14)
    if(ZT_LLD)
        file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/zt_lld)
        file(CREATE_LINK ${ZT_LLD} ${CMAKE_BINARY_DIR}/zt_lld/ld.lld SYMBOLIC)
        set(ZT_TEST_LINK_OPTIONS -B${CMAKE_BINARY_DIR}/zt_lld/ -fuse-ld=lld)
    endif()
endif()

set(ZT_PCH_HEADERS
    <QtCore/QObject> <QtCore/QString> <QtCore/QStringList> <QtCore/QByteArray> <QtCore/QVector>
    <QtCore/QList> <QtCore/QMap> <QtCore/QHash> <QtCore/QVariant> <QtCore/QDebug>
    <QtCore/QJsonObject> <QtCore/QJsonArray> <QtCore/QJsonDocument> <QtCore/QFile> <QtCore/QDir>
    <QtCore/QMutex> <QtCore/QPointF> <QtCore/QRectF>)
# The window classes most files of the window libraries and their tests include.
set(ZT_PCH_GUI_HEADERS
    <QtGui/QColor> <QtGui/QImage> <QtGui/QPainter> <QtGui/QPixmap> <QtGui/QKeyEvent>
    <QtWidgets/QWidget> <QtWidgets/QAction> <QtWidgets/QApplication> <QtWidgets/QDialog>
    <QtWidgets/QDialogButtonBox> <QtWidgets/QPushButton> <QtWidgets/QLabel> <QtWidgets/QCheckBox>
    <QtWidgets/QRadioButton> <QtWidgets/QComboBox> <QtWidgets/QSpinBox> <QtWidgets/QDoubleSpinBox>
    <QtWidgets/QLineEdit> <QtWidgets/QPlainTextEdit> <QtWidgets/QMenu> <QtWidgets/QToolBar>
    <QtWidgets/QDockWidget> <QtWidgets/QMainWindow> <QtWidgets/QMessageBox> <QtWidgets/QGroupBox>
    <QtWidgets/QListWidget> <QtWidgets/QTreeWidget> <QtWidgets/QBoxLayout> <QtWidgets/QGridLayout>)

# Two header images serve every target: one built with the libraries' flags, one with the test
# code's (the optimisation level must match). Each is made with the Qt core library's macros only,
# which every target has, and holds only headers that no other Qt library's macro changes (QTest's
# do), so that one image serves them all: gcc takes no image made with a macro the unit lacks, nor
# one whose headers test a macro the unit has and the image had not. Building one per target cost
# a fifth of a cold build; the window classes in the image save about a fifth of each window
# unit's time.
function(zt_pch_holder NAME)
    cmake_parse_arguments(ARG "" "" "LINK;HEADERS" ${ARGN})
    set(src ${CMAKE_BINARY_DIR}/zt_pch_holder.cpp)
    add_library(${NAME} STATIC ${src})
    set_target_properties(${NAME} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    target_link_libraries(${NAME} PRIVATE ${ARG_LINK})
    target_compile_definitions(${NAME} PRIVATE QT_NO_CAST_FROM_BYTEARRAY)
    target_precompile_headers(${NAME} PRIVATE ${ARG_HEADERS})
endfunction()

function(zt_add_pch_holders)
    file(WRITE ${CMAKE_BINARY_DIR}/zt_pch_holder.cpp "// The target only carries the shared header image.\n")
    zt_pch_holder(zt_pch_lib LINK Qt5::Core HEADERS ${ZT_PCH_HEADERS} ${ZT_PCH_GUI_HEADERS})
    target_compile_options(zt_pch_lib PRIVATE ${ZT_WARNINGS})
    if(ZT_TESTS)
        zt_pch_holder(zt_pch_test LINK Qt5::Core GTest::gtest
            HEADERS ${ZT_PCH_HEADERS} ${ZT_PCH_GUI_HEADERS} <gtest/gtest.h>)
        zt_test_code_flags(zt_pch_test)
    endif()
endfunction()

# A target's unit of moc output takes no header image: it is most often empty, and gcc reads the
# whole image (over 100 MB) for it, seconds a unit.
function(zt_reuse_pch NAME FROM)
    target_precompile_headers(${NAME} REUSE_FROM ${FROM})
    get_target_property(automoc ${NAME} AUTOMOC)
    if(automoc)
        get_target_property(autogen ${NAME} AUTOGEN_BUILD_DIR)
        if(NOT autogen)
            set(autogen ${CMAKE_CURRENT_BINARY_DIR}/${NAME}_autogen)
        endif()
        set_source_files_properties(${autogen}/mocs_compilation.cpp PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
endfunction()

# Number of C++ translation units in a source list (headers do not count).
function(zt_count_units OUT)
    set(n 0)
    foreach(src IN LISTS ARGN)
        if(src MATCHES "\\.(cpp|cc|cxx)$")
            math(EXPR n "${n} + 1")
        endif()
    endforeach()
    set(${OUT} ${n} PARENT_SCOPE)
endfunction()

# zt_add_library(NAME SOURCES ... [DEPENDS ...] [PRIVATE_DEPENDS ...] [SEPARATE_UNITS])
# A library's files are compiled eight to a unit, as the tests' are; SEPARATE_UNITS keeps one
# unit per file for a library whose files keep same-named tables of their own (the protocols).
function(zt_add_library NAME)
    cmake_parse_arguments(ARG "SEPARATE_UNITS" "" "SOURCES;DEPENDS;PRIVATE_DEPENDS" ${ARGN})
    add_library(${NAME} STATIC ${ARG_SOURCES})
    if(NOT ARG_SEPARATE_UNITS)
        set_target_properties(${NAME} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    endif()
    target_include_directories(${NAME} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${NAME} PUBLIC ${ARG_DEPENDS} PRIVATE ${ARG_PRIVATE_DEPENDS})
    target_compile_options(${NAME} PRIVATE ${ZT_WARNINGS})
    target_compile_definitions(${NAME} PUBLIC QT_NO_CAST_FROM_BYTEARRAY)
    # Every library of more than one unit parses the Qt headers once, from the shared image.
    zt_count_units(n ${ARG_SOURCES})
    if(n GREATER 1)
        zt_reuse_pch(${NAME} zt_pch_lib)
    endif()
endfunction()

# zt_add_executable(NAME SOURCES ... [DEPENDS ...])
function(zt_add_executable NAME)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    add_executable(${NAME} ${ARG_SOURCES})
    target_link_libraries(${NAME} PRIVATE ${ARG_DEPENDS})
    target_compile_options(${NAME} PRIVATE ${ZT_WARNINGS})
endfunction()

# Test code itself is compiled without optimisation, fuzzer coverage or sanitizer checks: under
# the sanitizers an optimised test unit takes about three times as long to build, the checks add a
# fifth more, and the code under test (the libraries) keeps its own flags. The test programs still
# link the sanitizer runtimes, which watch every allocation.
function(zt_test_code_flags NAME)
    get_target_property(opts ${NAME} COMPILE_OPTIONS)
    if(opts)
        list(REMOVE_ITEM opts -fsanitize=fuzzer-no-link -fsanitize=address,undefined -fno-sanitize-recover=undefined)
        set_target_properties(${NAME} PROPERTIES COMPILE_OPTIONS "${opts}")
    endif()
    # In a Release tree too: the program's own code keeps the flags users get, and the test code
    # builds faster unoptimised; the suite's time goes in the code under test.
    target_compile_options(${NAME} PRIVATE ${ZT_WARNINGS} -O0)
endfunction()

# zt_add_test(NAME SOURCES ... [DEPENDS ...] [GUI|BARE]) builds a GoogleTest program and registers its
# suites with CTest. GUI tests get a QApplication, the others a QCoreApplication; BARE tests get
# none, for code that makes its own (the program's start-up run in-process).
# A folder keeps its tests in one program (one per kind, GUI or not) where it can: every program
# costs a link and a header image of its own.
function(zt_add_test NAME)
    cmake_parse_arguments(ARG "GUI;BARE" "" "SOURCES;DEPENDS" ${ARGN})
    add_executable(${NAME} ${ARG_SOURCES})
    if(ARG_GUI)
        set(main zt_testmain_gui)
    elseif(ARG_BARE)
        set(main zt_testmain_bare)
    else()
        set(main zt_testmain)
    endif()
    target_link_libraries(${NAME} PRIVATE ${ARG_DEPENDS} ${main} GTest::gtest GTest::gmock Qt5::Test)
    target_link_options(${NAME} PRIVATE ${ZT_TEST_LINK_OPTIONS})
    zt_test_code_flags(${NAME})
    # Test files are compiled eight to a unit, which nearly halves their build on a small
    # machine; so helpers of one program's files need distinct names, or one shared header.
    set_target_properties(${NAME} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    zt_count_units(n ${ARG_SOURCES})
    if(n GREATER 1)
        zt_reuse_pch(${NAME} zt_pch_test)
    endif()
    set(per_case 0)
    if(ARG_BARE)
        set(per_case 1)
    endif()
    zt_register_suites(${NAME} ${per_case})
endfunction()

# CTest lists a test program's suites when it runs (one test per suite, or per case with
# PER_CASE 1; see ZtSuiteTests.cmake).
function(zt_register_suites NAME PER_CASE)
    set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${NAME}_suites.cmake")
    file(GENERATE OUTPUT "${include_file}" CONTENT
        "include(\"${PROJECT_SOURCE_DIR}/cmake/ZtSuiteTests.cmake\")\nzt_suite_tests(\"$<TARGET_FILE:${NAME}>\" \"${NAME}\" \"${CMAKE_CURRENT_BINARY_DIR}\" \"${CMAKE_SOURCE_DIR}\" ${PER_CASE})\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

# The folder of the Zentrel program: the SDK libraries and the helper programs go beside it, where
# the program and the libraries that load each other find them by file name.
function(zt_sdk_program_dir OUT)
    if(NOT TARGET Zentrel)
        message(FATAL_ERROR "the SDK and the helper programs are added after the program, whose folder they share")
    endif()
    get_target_property(dir Zentrel RUNTIME_OUTPUT_DIRECTORY)
    if(NOT dir)
        get_target_property(dir Zentrel BINARY_DIR)
    endif()
    set(${OUT} ${dir} PARENT_SCOPE)
endfunction()

# zt_add_sdk_library(NAME OUTPUT_NAME file SOURCES ... [DEPENDS ...] [PRIVATE_DEPENDS ...]):
# one SDK library as a shared object lib<file>.so without Qt. Only what its export header marks
# is visible; SONAME is the file name and RUNPATH $ORIGIN, so the libraries find each other in
# the program's folder.
function(zt_add_sdk_library NAME)
    cmake_parse_arguments(ARG "" "OUTPUT_NAME" "SOURCES;DEPENDS;PRIVATE_DEPENDS" ${ARGN})
    add_library(${NAME} SHARED ${ARG_SOURCES})
    zt_sdk_program_dir(dir)
    set_target_properties(${NAME} PROPERTIES
        OUTPUT_NAME ${ARG_OUTPUT_NAME}
        LIBRARY_OUTPUT_DIRECTORY ${dir}
        CXX_VISIBILITY_PRESET hidden
        C_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON
        BUILD_WITH_INSTALL_RPATH ON
        INSTALL_RPATH "\$ORIGIN"
        AUTOMOC OFF AUTOUIC OFF AUTORCC OFF
        UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    target_include_directories(${NAME} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${NAME} PUBLIC ${ARG_DEPENDS} PRIVATE ${ARG_PRIVATE_DEPENDS})
    target_compile_options(${NAME} PRIVATE ${ZT_WARNINGS})
    target_link_options(${NAME} PRIVATE -Wl,--enable-new-dtags)
    # clang's sanitizer and fuzzer runtimes are linked into the program only, so their symbols
    # stay undefined in a shared object.
    if(NOT ZT_SANITIZE AND NOT ZT_FUZZ)
        target_link_options(${NAME} PRIVATE -Wl,--no-undefined)
    endif()
endfunction()

# zt_add_sdk_test(NAME SOURCES ... [DEPENDS ...]): a GoogleTest program for SDK code, with
# GoogleTest's own main and no Qt; its suites are registered as zt_add_test registers them.
function(zt_add_sdk_test NAME)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    add_executable(${NAME} ${ARG_SOURCES})
    target_link_libraries(${NAME} PRIVATE ${ARG_DEPENDS} GTest::gtest_main GTest::gtest Threads::Threads)
    target_link_options(${NAME} PRIVATE ${ZT_TEST_LINK_OPTIONS})
    zt_test_code_flags(${NAME})
    set_target_properties(${NAME} PROPERTIES
        AUTOMOC OFF AUTOUIC OFF AUTORCC OFF
        UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    zt_count_units(n ${ARG_SOURCES})
    if(n GREATER 1)
        target_precompile_headers(${NAME} PRIVATE <gtest/gtest.h>)
    endif()
    zt_register_suites(${NAME} 0)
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

# zt_add_benchmark(NAME SOURCES ... [DEPENDS ...]). A sanitizer tree (the test command's) builds
# the programs as test code is built, to show that they still build and link, and never runs
# them; with ZT_BENCH_COMPILE_ONLY they are only compiled. The benchmark tree of scripts/bench.sh
# builds them with the Release flags and runs them.
function(zt_add_benchmark NAME)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    if(ZT_BENCH_COMPILE_ONLY)
        add_library(${NAME} OBJECT ${ARG_SOURCES})
    else()
        add_executable(${NAME} ${ARG_SOURCES})
    endif()
    if(ZT_BENCH_COMPILE_ONLY OR ZT_SANITIZE)
        zt_test_code_flags(${NAME})
    endif()
    target_include_directories(${NAME} PRIVATE ${PROJECT_SOURCE_DIR}/bench/support)
    target_link_libraries(${NAME} PRIVATE ${ARG_DEPENDS} benchmark::benchmark benchmark::benchmark_main)
    target_compile_options(${NAME} PRIVATE ${ZT_WARNINGS})
endfunction()

# zt_form_sources(file ...): sources that build a large generated form. Their set-up functions
# are thousands of lines long and run once per dialog, so the sanitizer build compiles them
# without optimisation (several times faster to build); they then skip the library's header
# image, which is made with the optimisation flags.
function(zt_form_sources)
    set_source_files_properties(${ARGN} PROPERTIES
        COMPILE_OPTIONS $<$<CONFIG:Debug>:-O0>
        SKIP_PRECOMPILE_HEADERS ON)
endfunction()
