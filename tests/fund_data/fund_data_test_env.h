#pragma once

// What the fund data page tests share: a host that records nothing, a signed-in user with a
// database and the stand-in service, the page opened on them, and small readers of a table and a
// chooser.
#include "common/token_manager.h"
#include "components/page_host.h"

#include "local_service_fixture.h"
#include "stub_page_host.h"
#include "test_database.h"

#include <QComboBox>
#include <QScrollBar>
#include <QSize>
#include <QTest>
#include <QTreeWidget>

#include <memory>

using StubHost = StubPageHost;

struct FundDataTestEnv
{
    std::unique_ptr<TestDatabase> db = std::make_unique<TestDatabase>();
    std::unique_ptr<LocalServiceFixture> service;
    LocalServiceFixture::User user;
    StubHost host;

    // `fund_count` sample funds: more than 100 give the lists of funds a second page.
    explicit FundDataTestEnv(int fund_count = 100)
        : service(std::make_unique<LocalServiceFixture>(fund_count))
    {
        user = service->add_signed_in_user();
        TokenManager::instance().set_token(user.token);
        TokenManager::instance().set_user_id(user.id);
    }
    bool valid() const { return db->isValid() && service->isValid(); }
    LocalService &svc() { return service->service(); }
};

// A `Page` on the environment's host, shown at `size` so that its scroll range is real.
template <typename Page> std::unique_ptr<Page> open_page(FundDataTestEnv &env, QSize size)
{
    auto page = std::make_unique<Page>(&env.host);
    page->resize(size);
    page->show();
    return page;
}

// The entry of a name chooser that carries `name` (the raw name sent with a filter); -1 if none.
inline int entry_of(const QComboBox *combo, const QString &name)
{
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemData(i).toString() == name)
            return i;
    return -1;
}

inline QStringList column_texts(const QTreeWidget *table, int column)
{
    QStringList texts;
    for (int i = 0; i < table->topLevelItemCount(); ++i)
        texts.append(table->topLevelItem(i)->text(column));
    return texts;
}

// Scrolls `table` to its end (the page is shown so the scroll range is real). With `wait_range`, first
// waits for the view's delayed layout to give the rows a scroll range.
inline void scroll_to_end(QTreeWidget *table, bool wait_range = true)
{
    QScrollBar *bar = table->verticalScrollBar();
    if (wait_range)
        static_cast<void>(QTest::qWaitFor([bar]() { return bar->maximum() > 0; }, 5000));
    // Lays out rows added since the last layout first, so the end is that of every row shown.
    table->scrollToBottom();
    bar->setValue(bar->maximum());
}

inline QByteArray quoted(const char *text)
{
    return QByteArray(text).replace('\'', '"');
}
