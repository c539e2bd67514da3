# The libraries of kestrel, defined once for every build that needs them:
# the main build (CMakeLists.txt) and the libFuzzer build (fuzz/), which sets
# its instrumentation flags before including this file.
# KESTREL_ROOT is the source tree's root; every library exports src/ as its
# include directory, so that includes read "core/...", "run/..." etc.

# KESTREL_STATIC_DEPS (set by the main build; off when undefined): Boost, the
# solver and what it pulls in are linked from their static archives, so that
# a run maps only the parts it uses (see cmake/static_solver.cmake).
if(KESTREL_STATIC_DEPS)
  set(Boost_USE_STATIC_LIBS ON)
endif()
find_package(Boost 1.74 REQUIRED COMPONENTS program_options thread date_time)
find_package(Threads REQUIRED)

# The one net model of every net input (src/petri): plain data, no code
# beyond what its headers hold; every reader builds it.
add_library(kestrel_petri INTERFACE)
target_include_directories(kestrel_petri INTERFACE ${KESTREL_ROOT}/src)

# Output files written whole, never onto an input: resolving an output path,
# comparing it with the inputs by file identity, temporary names and the
# removal of those a dead writer left, writing atomically, and the registry
# of temporaries for a signal handler. At the bottom of the layers: both
# programs write their outputs through it (kestrel through src/run,
# kestrel-check through src/smtlib), and it includes nothing of the project.
file(GLOB KESTREL_IO_SOURCES CONFIGURE_DEPENDS ${KESTREL_ROOT}/src/io/*.cpp)
add_library(kestrel_io STATIC ${KESTREL_IO_SOURCES})
target_include_directories(kestrel_io PUBLIC ${KESTREL_ROOT}/src)

# The PNML reader (place/transition nets of the Model Checking Contest) into
# the net model, on pugixml: from its static archive under
# KESTREL_STATIC_DEPS where that is installed, else as a shared library.
# Found through pugixml's CMake package, or through pkg-config.
find_package(pugixml CONFIG QUIET)
if(TARGET pugixml::static AND KESTREL_STATIC_DEPS)
  set(KESTREL_PUGIXML pugixml::static)
elseif(TARGET pugixml::shared)
  set(KESTREL_PUGIXML pugixml::shared)
elseif(TARGET pugixml::pugixml)
  set(KESTREL_PUGIXML pugixml::pugixml)
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(PUGIXML REQUIRED IMPORTED_TARGET pugixml)
  find_library(KESTREL_pugixml_ARCHIVE NAMES libpugixml.a HINTS ${PUGIXML_LIBRARY_DIRS})
  if(KESTREL_STATIC_DEPS AND KESTREL_pugixml_ARCHIVE)
    add_library(kestrel_pugixml INTERFACE)
    target_include_directories(kestrel_pugixml INTERFACE ${PUGIXML_INCLUDE_DIRS})
    target_link_libraries(kestrel_pugixml INTERFACE ${KESTREL_pugixml_ARCHIVE})
    set(KESTREL_PUGIXML kestrel_pugixml)
  else()
    set(KESTREL_PUGIXML PkgConfig::PUGIXML)
  endif()
endif()
file(GLOB KESTREL_PNML_SOURCES CONFIGURE_DEPENDS ${KESTREL_ROOT}/src/pnml/*.cpp)
add_library(kestrel_pnml STATIC ${KESTREL_PNML_SOURCES})
target_include_directories(kestrel_pnml PUBLIC ${KESTREL_ROOT}/src)
target_link_libraries(kestrel_pnml PUBLIC kestrel_petri PRIVATE ${KESTREL_PUGIXML})

# Structural reductions of a net that keep the answers of the questions
# asked of it, and the record that carries runs, markings and certificates
# back: on the net model alone.
file(GLOB KESTREL_REDUCE_SOURCES CONFIGURE_DEPENDS ${KESTREL_ROOT}/src/reduce/*.cpp)
add_library(kestrel_reduce STATIC ${KESTREL_REDUCE_SOURCES})
target_include_directories(kestrel_reduce PUBLIC ${KESTREL_ROOT}/src)
target_link_libraries(kestrel_reduce PUBLIC kestrel_petri)

# The explicit exploration of a net's reachable markings (breadth first and
# random walks): plain code on the net model alone.
file(GLOB KESTREL_EXPLORE_SOURCES CONFIGURE_DEPENDS ${KESTREL_ROOT}/src/explore/*.cpp)
add_library(kestrel_explore STATIC ${KESTREL_EXPLORE_SOURCES})
target_include_directories(kestrel_explore PUBLIC ${KESTREL_ROOT}/src)
target_link_libraries(kestrel_explore PUBLIC kestrel_petri)

# The .spec reader (Petri nets and transfer nets) and its translation into a
# thread transition system: plain functions on plain data, no engine code.
# The reader is a library of its own (kestrel_spec_reader), so that the
# checker of net certificates can read a net without linking the translation.
file(GLOB KESTREL_SPEC_SOURCES CONFIGURE_DEPENDS ${KESTREL_ROOT}/src/spec/*.cpp)
set(KESTREL_SPEC_TRANSLATE_SOURCES ${KESTREL_ROOT}/src/spec/spec_translate.cpp)
list(REMOVE_ITEM KESTREL_SPEC_SOURCES ${KESTREL_SPEC_TRANSLATE_SOURCES})
add_library(kestrel_spec_reader STATIC ${KESTREL_SPEC_SOURCES})
target_include_directories(kestrel_spec_reader PUBLIC ${KESTREL_ROOT}/src)
add_library(kestrel_spec STATIC ${KESTREL_SPEC_TRANSLATE_SOURCES})
target_include_directories(kestrel_spec PUBLIC ${KESTREL_ROOT}/src)
target_link_libraries(kestrel_spec PUBLIC kestrel_spec_reader)

# The checker of certificates stated over a net's places: the net's own rules
# on markings, with the reader alone (never the translation).
file(GLOB KESTREL_NETCERT_SOURCES CONFIGURE_DEPENDS ${KESTREL_ROOT}/src/netcert/*.cpp)
add_library(kestrel_netcert STATIC ${KESTREL_NETCERT_SOURCES})
target_include_directories(kestrel_netcert PUBLIC ${KESTREL_ROOT}/src)
target_link_libraries(kestrel_netcert PUBLIC kestrel_spec_reader kestrel_petri)

# The evidence checker stands alone: it shares nothing with the engines
# (only the .spec parser, to read the nets it checks witnesses against).
file(GLOB KESTREL_CHECK_SOURCES CONFIGURE_DEPENDS ${KESTREL_ROOT}/src/check/*.cpp)
list(FILTER KESTREL_CHECK_SOURCES EXCLUDE REGEX ".*/main\\.cpp$")
add_library(kestrel_check STATIC ${KESTREL_CHECK_SOURCES})
target_include_directories(kestrel_check PUBLIC ${KESTREL_ROOT}/src)
target_link_libraries(kestrel_check PUBLIC kestrel_spec kestrel_netcert kestrel_pnml kestrel_mcc)

# The evidence search, on the system as the checker reads it: it links the
# checker's library alone, so it cannot share code with the engines.
file(GLOB KESTREL_EVIDENCE_SOURCES CONFIGURE_DEPENDS ${KESTREL_ROOT}/src/evidence/*.cpp)
add_library(kestrel_evidence STATIC ${KESTREL_EVIDENCE_SOURCES})
target_include_directories(kestrel_evidence PUBLIC ${KESTREL_ROOT}/src)
target_link_libraries(kestrel_evidence PUBLIC kestrel_check)

# The obligations of any witness as SMT-LIB 2 (QF_LIA) for an external solver.
file(GLOB KESTREL_SMTLIB_SOURCES CONFIGURE_DEPENDS ${KESTREL_ROOT}/src/smtlib/*.cpp)
add_library(kestrel_smtlib STATIC ${KESTREL_SMTLIB_SOURCES})
target_include_directories(kestrel_smtlib PUBLIC ${KESTREL_ROOT}/src)
target_link_libraries(kestrel_smtlib PUBLIC kestrel_check kestrel_evidence kestrel_io kestrel_mcc kestrel_petri)

# The linear relaxation: COIN-OR CLP proposes, exact integer checks decide.
find_package(PkgConfig REQUIRED)
pkg_check_modules(CLP REQUIRED IMPORTED_TARGET clp)
file(GLOB KESTREL_RELAX_SOURCES CONFIGURE_DEPENDS ${KESTREL_ROOT}/src/relax/*.cpp)
add_library(kestrel_relax STATIC ${KESTREL_RELAX_SOURCES})
target_include_directories(kestrel_relax PUBLIC ${KESTREL_ROOT}/src)
target_link_libraries(kestrel_relax PUBLIC kestrel_petri)
include(${KESTREL_ROOT}/cmake/static_solver.cmake)
if(KESTREL_STATIC_SOLVER)
  target_include_directories(kestrel_relax PRIVATE ${CLP_INCLUDE_DIRS})
  target_compile_options(kestrel_relax PRIVATE ${CLP_CFLAGS_OTHER})
  target_link_libraries(kestrel_relax PRIVATE ${KESTREL_STATIC_SOLVER})
else()
  target_link_libraries(kestrel_relax PRIVATE PkgConfig::CLP)
endif()

# The Model Checking Contest's question files, formulas, their
# classification and answer lines (src/mcc), on the net model alone and
# pugixml (found above, for the PNML reader).
file(GLOB KESTREL_MCC_SOURCES CONFIGURE_DEPENDS ${KESTREL_ROOT}/src/mcc/*.cpp)
add_library(kestrel_mcc STATIC ${KESTREL_MCC_SOURCES})
target_include_directories(kestrel_mcc PUBLIC ${KESTREL_ROOT}/src)
target_link_libraries(kestrel_mcc PUBLIC kestrel_petri PRIVATE ${KESTREL_PUGIXML})

# The program's own code, one library per folder of src/, each linking only
# the folders it may include (README, "Map of the code"; the include_rules_*
# tests check the includes):
#   kestrel_core      data structures
#   kestrel_run       what both searches share while they run: flags,
#                     counters, settings, limits, threads, output files
#                     (on kestrel_io)
#   kestrel_model     the problem and its readers
#   kestrel_forward   the forward search
#   kestrel_backward  the backward search
#   kestrel_contest   the contest's examinations answered: the stages on one net
#   kestrel_cli       the program: options, the driver, reports, evidence
# kestrel_lib is everything but main, for the program, the tests, the fuzz
# targets and the benchmarks.
function(kestrel_folder_library name folder)
  file(GLOB sources CONFIGURE_DEPENDS ${KESTREL_ROOT}/src/${folder}/*.cpp)
  list(FILTER sources EXCLUDE REGEX ".*/main\\.cpp$")
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${KESTREL_ROOT}/src)
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()
kestrel_folder_library(kestrel_core core)
kestrel_folder_library(kestrel_run run kestrel_core kestrel_io kestrel_evidence Boost::thread Boost::date_time
                       Threads::Threads)
kestrel_folder_library(kestrel_model model kestrel_run kestrel_spec)
kestrel_folder_library(kestrel_forward forward kestrel_model)
kestrel_folder_library(kestrel_backward backward kestrel_model kestrel_relax)
kestrel_folder_library(kestrel_contest contest kestrel_run kestrel_mcc kestrel_pnml kestrel_explore kestrel_relax)
kestrel_folder_library(kestrel_cli cli kestrel_forward kestrel_backward kestrel_check kestrel_evidence kestrel_netcert
                       kestrel_contest Boost::program_options)
add_library(kestrel_lib INTERFACE)
target_link_libraries(kestrel_lib INTERFACE kestrel_cli)
