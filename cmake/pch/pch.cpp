// Compiles the shared precompiled header (see cmake/TamrelHelpers.cmake); nothing else.
