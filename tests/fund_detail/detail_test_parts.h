#pragma once

// What the tests of the detail tabs share: a picture of the detail window for looking at, the texts
// of a list column, and the setting of the holdings and asset allocation tests (a temporary home, the
// stand-in service, the first sample fund and a fixed date).

#include "chart_animations.h"
#include "client_idle.h"
#include "common/clock.h"
#include "components/fund_detail_opener.h"
#include "fund_detail/fund_detail_widget.h"
#include "local_service_fixture.h"
#include "sample_data.h"
#include "temp_home.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QDialog>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <memory>
#include <optional>

namespace detail_test {

// With TAMREL_SHOT_DIR set, leaves a picture of the window showing page `index` there as `name`.png
// (for looking at by eye; nothing is checked). The page's table is scrolled to `bottom` or not.
inline void save_shot(FundDetailWidget &window, int index, const QString &name, bool bottom = false)
{
    const QString dir = qEnvironmentVariable("TAMREL_SHOT_DIR");
    if (dir.isEmpty())
        return;
    window.resize(1400, 800);
    window.show();
    window.tabs_view->setCurrentIndex(index);
    // The page's loads answered and its charts' animations run to their end.
    (void)QTest::qWaitFor([&window] { return client_idle(&window); }, 15000);
    for (QChartView *view : window.tabs_view->widget(index)->findChildren<QChartView *>())
        (void)QTest::qWaitFor([view] { return chart_animations_ended(view->chart()); }, 15000);
    if (bottom) {
        for (QTreeWidget *tree : window.tabs_view->widget(index)->findChildren<QTreeWidget *>())
            tree->scrollToBottom();
    }
    window.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Opens the detail window of `code` as the program does (FundDetailOpener, with the program's
// windows installed by the caller: FundDetailWindows::install()) and returns the window that came up,
// shown; null when none did.
template <class Window>
inline Window *open_window(const QString &code, std::optional<FundPrimaryClassification> type)
{
    FundDetailOpener::open(code, type);
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<Window *>(widget); window && window->isVisible())
            return window;
    }
    return nullptr;
}

// Clicks the tab titled `title` of `tabs` as a user does; false when there is none.
inline bool click_tab(QTabWidget *tabs, const QString &title)
{
    for (int index = 0; index < tabs->count(); ++index) {
        if (tabs->tabText(index) == title) {
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(index).center());
            return tabs->currentIndex() == index;
        }
    }
    return false;
}

// The texts of column `column_index`, top to bottom.
inline QStringList column(QTreeWidget *tree, int column_index)
{
    QStringList texts;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        texts << tree->topLevelItem(i)->text(column_index);
    return texts;
}

// The setting of a holdings test: start() before each case (false when the service did not
// start), stop() after it.
class HoldingsTestBase : public QObject
{
protected:
    bool start()
    {
        home = std::make_unique<TempHome>();
        service = std::make_unique<LocalServiceFixture>();
        if (!service->isValid())
            return false;
        code = SampleData::fund_code(0);
        Clock::set_fixed(QDate(2025, 11, 20));
        return true;
    }

    void stop()
    {
        Clock::reset();
        service.reset();
        home.reset();
    }

    std::unique_ptr<TempHome> home;
    std::unique_ptr<LocalServiceFixture> service;
    QString code;
};

} // namespace detail_test
