#pragma once

// A page host for benchmarks: the status bar and page switches go nowhere, nobody is signed in and
// the data context is the default one.
#include "components/page_host.h"

#include <QVariantMap>

class NoPageHost : public PageHost
{
public:
    void update_status_bar(const QString &) override {}
    void update_status_bar_progress(const QString &, int) override {}
    void finish_status_bar_progress() override {}
    void show_page(const QString &) override {}
    QString access_token() const override { return {}; }
    QVariantMap signed_in_user() const override { return {}; }
    QString data_context() const override { return {}; }
    QWidget *host_widget() override { return nullptr; }
};
