# The solver's static archives, in link order, into KESTREL_STATIC_SOLVER
# (empty when KESTREL_STATIC_DEPS is off or an archive is missing: the
# solver is then linked as a shared library).
#
# Why: a dynamic run maps about 8 MB of library pages before it reads its
# input (libstdc++, Clp and CoinUtils, and the LAPACK, BLAS and Fortran
# runtimes CoinUtils needs for two routines); from the archives the linker
# takes only what is used, and a trivial run stays near 5 MB.
set(KESTREL_STATIC_SOLVER "")
if(KESTREL_STATIC_DEPS)
  set(archives)
  set(missing)
  foreach(lib Clp CoinUtils lapack blas bz2 z)
    find_library(KESTREL_${lib}_ARCHIVE NAMES lib${lib}.a PATH_SUFFIXES lapack blas)
    if(KESTREL_${lib}_ARCHIVE)
      list(APPEND archives ${KESTREL_${lib}_ARCHIVE})
    else()
      list(APPEND missing lib${lib}.a)
    endif()
  endforeach()
  # The Fortran runtime of the reference LAPACK lies with the compiler.
  foreach(lib gfortran quadmath)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=lib${lib}.a
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(IS_ABSOLUTE "${path}" AND EXISTS "${path}")
      list(APPEND archives ${path})
    else()
      list(APPEND missing lib${lib}.a)
    endif()
  endforeach()
  if(missing)
    message(STATUS "kestrel: ${missing} not found, the solver is linked as a shared library")
  else()
    set(KESTREL_STATIC_SOLVER ${archives} m)
  endif()
endif()
