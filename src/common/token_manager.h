#pragma once

#include <QString>
#include <QVariant>

// The login state of the process: who is signed in. One instance for the whole run
// (TokenManager::instance(), through SingletonMeta). Every property reads null
// (a null QString / an invalid QVariant) until the first sign-in writes it.
class TokenManager
{
public:
    // The process's single instance, created at the first call.
    static TokenManager &instance();

    QString token() const { return token_; }
    void set_token(const QString &value) { token_ = value; }

    // Stored exactly as the sign-in reply carries it (number or text); user_id_text() gives the text form.
    QVariant user_id() const { return user_id_; }
    void set_user_id(const QVariant &value) { user_id_ = value; }
    QString user_id_text() const;

    QString user_name() const { return user_name_; }
    void set_user_name(const QString &value) { user_name_ = value; }

    QString theme_name() const { return theme_name_; }
    void set_theme_name(const QString &value) { theme_name_ = value; }

    QString token_type() const { return token_type_; }
    void set_token_type(const QString &value) { token_type_ = value; }

    TokenManager(const TokenManager &) = delete;
    TokenManager &operator=(const TokenManager &) = delete;

private:
    friend class SingletonMeta;
    TokenManager();

    QString token_;
    QVariant user_id_;
    QString user_name_;
    QString theme_name_;
    QString token_type_;
};
