#pragma once

#include <QString>

// Checks a downloaded installer before it is started: its code signature must be valid by the
// operating system's own check (Authenticode on Windows) and name the accepted publisher. Where the
// system offers no such check the installer never passes.
class InstallerVerifier
{
public:
    InstallerVerifier() = delete;

    // The publisher an installer must be signed by: the environment variable
    // TAMREL_INSTALLER_PUBLISHER, or the name built in.
    static QString expected_publisher();

    // True when `file_path` passes; otherwise false with a short cause in `reason`.
    static bool verify(const QString &file_path, QString *reason = nullptr);

    // Whether this platform can check installer signatures at all.
    static bool is_supported();
};
