/*
 * Decides whether a downloaded installer may be started. verify first asks for an existing regular
 * file; on Windows it then lets WinVerifyTrust judge the signature and compares the signer's
 * display name with expected_publisher, and elsewhere it refuses every file. Each refusal leaves
 * its cause through set_reason, which does nothing when the caller passed no target.
 */
#include "installer_verifier.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_WIN
// clang-format off
#include <windows.h>
#include <wincrypt.h>
#include <wintrust.h>
#include <softpub.h>
// clang-format on
#include <string>
#endif

#ifndef TAMREL_DEFAULT_INSTALLER_PUBLISHER
// A build can define another name beforehand; the environment variable still goes before either.
#define TAMREL_DEFAULT_INSTALLER_PUBLISHER "Tamrel Software"
#endif

namespace {

void set_reason(QString *reason, const QString &text)
{
    if (reason)
        *reason = text;
}

#ifdef Q_OS_WIN
// Authenticode: WinVerifyTrust over the whole chain, then the leaf signer's display name.
bool verify_authenticode(const QString &file_path, const QString &publisher, QString *reason)
{
    // file_info keeps only a pointer into this string, so it has to outlive both WinVerifyTrust
    // calls.
    const std::wstring path = QDir::toNativeSeparators(file_path).toStdWString();
    WINTRUST_FILE_INFO file_info{};
    file_info.cbStruct = sizeof(file_info);
    file_info.pcwszFilePath = path.c_str();

    WINTRUST_DATA data{};
    data.cbStruct = sizeof(data);
    data.dwUIChoice = WTD_UI_NONE;
    // Revocation is checked for the whole chain, not just the signer's certificate, which may need
    // the network.
    data.fdwRevocationChecks = WTD_REVOKE_WHOLECHAIN;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &file_info;
    // Keeps the provider's state after the call so that the signer can be read from it; the
    // closing call below must release it.
    data.dwStateAction = WTD_STATEACTION_VERIFY;

    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    // An invalid window handle tells the provider that no user is there to be asked.
    const LONG status = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    bool accepted = false;
    if (status != ERROR_SUCCESS) {
        // As an unsigned 32-bit value the status prints as eight hex digits, padded with zeros:
        // 0x800B0100 reads 800b0100.
        set_reason(reason, QCoreApplication::translate("InstallerVerifier",
                                                       "the signature is missing or not valid (0x%1)")
                               .arg(static_cast<quint32>(status), 8, 16, QLatin1Char('0')));
    } else {
        CRYPT_PROVIDER_DATA *provider = WTHelperProvDataFromStateData(data.hWVTStateData);
        // Index 0 with FALSE picks the primary signer rather than a counter-signer such as a
        // time-stamp; certificate 0 of its chain is the signer's own.
        CRYPT_PROVIDER_SGNR *signer =
            provider ? WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0) : nullptr;
        CRYPT_PROVIDER_CERT *certificate = signer ? WTHelperGetProvCertFromChain(signer, 0) : nullptr;
        if (!certificate || !certificate->pCert) {
            set_reason(reason, QCoreApplication::translate("InstallerVerifier", "the signer is unknown"));
        } else {
            wchar_t name[512] = {};
            CertGetNameStringW(certificate->pCert, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, name, 512);
            const QString signer_name = QString::fromWCharArray(name);
            // A valid signature alone is not enough. The names must match exactly, case included,
            // so "tamrel software" does not pass for "Tamrel Software".
            accepted = signer_name == publisher;
            if (!accepted)
                set_reason(reason, QCoreApplication::translate("InstallerVerifier",
                                                               "signed by an unexpected publisher (%1)")
                                       .arg(signer_name));
        }
    }
    // Reached after acceptance and refusal alike, since the state is held in both cases. The
    // provider, signer and certificate pointers belong to that state and must not be used after
    // this.
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    return accepted;
}
#endif

} // namespace

QString InstallerVerifier::expected_publisher()
{
    // A variable holding only blanks counts as unset, so it cannot make the expected name empty.
    const QString configured = qEnvironmentVariable("TAMREL_INSTALLER_PUBLISHER").trimmed();
    return configured.isEmpty() ? QStringLiteral(TAMREL_DEFAULT_INSTALLER_PUBLISHER) : configured;
}

bool InstallerVerifier::is_supported()
{
#ifdef Q_OS_WIN
    return true;
#else
    return false;
#endif
}

bool InstallerVerifier::verify(const QString &file_path, QString *reason)
{
    const QFileInfo info(file_path);
    if (file_path.isEmpty() || !info.isFile()) {
        set_reason(reason, QCoreApplication::translate("InstallerVerifier", "the installer file is missing"));
        return false;
    }
#ifdef Q_OS_WIN
    return verify_authenticode(info.absoluteFilePath(), expected_publisher(), reason);
#else
    set_reason(reason,
               QCoreApplication::translate("InstallerVerifier",
                                           "the installer's signature cannot be checked on this system"));
    return false;
#endif
}
