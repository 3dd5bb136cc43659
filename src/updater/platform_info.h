#pragma once

#include <QString>

// Descriptions of the computer and of the running program, as the about box, the feedback and
// the version check report them.
class PlatformInfo
{
public:
    PlatformInfo() = delete;

    // The operating system's name as the system gives it: "Windows", "Linux", "Darwin", ...
    static QString system_name();
    // Bit width and executable format of the running program: ('64bit', 'ELF'), ('64bit', 'WindowsPE').
    static QString executable_architecture();
    // The processor's identification text as the system reports it (may be empty).
    static QString processor();

    // The language runtime the program is built for and runs under.
    static QString runtime_name();           // "C++"
    static QString runtime_version();        // the language standard, e.g. "C++20 (202002)"
    static QString runtime_compiler();       // the compiler that built the program
    static QString runtime_implementation(); // the standard library, e.g. "libstdc++ 12"
    // The widget layer through which the program uses Qt, and its (build) version.
    static QString qt_layer_name();    // "Qt Widgets"
    static QString qt_layer_version(); // QT_VERSION_STR
};
