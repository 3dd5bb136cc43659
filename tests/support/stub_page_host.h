#pragma once

// A page host for page tests: the status bar and page switches go nowhere, the token is the one the
// token manager holds (empty until a test signs in), and the data come from the remote service.
#include "common/token_manager.h"
#include "components/page_host.h"

#include <QVariantMap>

class StubPageHost : public PageHost
{
public:
    void update_status_bar(const QString &) override {}
    void update_status_bar_progress(const QString &, int) override {}
    void finish_status_bar_progress() override {}
    void show_page(const QString &) override {}
    QString access_token() const override { return TokenManager::instance().token(); }
    QVariantMap signed_in_user() const override { return {}; }
    QString data_context() const override { return QStringLiteral("remote"); }
    QWidget *host_widget() override { return nullptr; }
};
