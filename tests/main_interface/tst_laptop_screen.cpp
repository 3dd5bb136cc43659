// The main window, its pages, dialogs and windows on a 1366x768 laptop screen (the offscreen
// platform made that size): what the user needs stays in view.
#include "laptop_screen.h"
#include "main_window_harness.h"

#include "components/fund_detail_opener.h"
#include "fund_ledger/dialogs/group_management_dialog.h"
#include "fund_ledger/fund_ledger_widget.h"
#include "fund_ledger/holding_detail_widget.h"
#include "fund_ledger/ledger_selector_widget.h"
#include "main_interface/fund_detail_windows.h"
#include "market_index/market_index_widget.h"
#include "market_index/modules/shanghai_composite_index_trend_widget.h"
#include "sample_data.h"
#include "service_state.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QChartView>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QHash>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QRect>
#include <QRegion>
#include <QScopeGuard>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace {

// The height of a chart whose axis labels read (a collapsed chart shows "…" for each of them).
constexpr int READABLE_CHART = 180;

// A ledger of `funds` holdings, each bought once, for `user`; its id.
int add_ledger(LocalServiceFixture &service, const LocalServiceFixture::User &user, int funds)
{
    int ledger = 0;
    // Six months before the stand-in's own day, whatever the date the test runs.
    const std::string bought = service->today().addMonths(-6).toString(Qt::ISODate).toStdString();
    service->with_state([&](ServiceState &state) {
        ledger =
            state
                .add_ledger(user.id, nlohmann::ordered_json{{"ledger_name", "默认账本"}, {"description", ""}})
                .id;
        for (int i = 0; i < funds; ++i) {
            ServiceState::Holding *holding =
                state.holding_for_fund(user.id, ledger, SampleData::fund_code(i), SampleData::fund_abbr(i));
            state.add_transaction(
                *holding, nlohmann::ordered_json{{"fund_code", SampleData::fund_code(i).toStdString()},
                                                 {"trade_type", "申购"},
                                                 {"trade_date", bought},
                                                 {"trade_amount", 1000.0},
                                                 {"trade_shares", 1000.0},
                                                 {"trade_net_value", 1.0}});
        }
    });
    return ledger;
}

// The part of `widget` the user sees, in the coordinates of its window (each parent clips it, a
// scroll area's viewport too): empty when none of it is.
QRect seen_in_window(const QWidget *widget)
{
    if (!widget->isVisible())
        return QRect();
    QRect seen = widget->rect();
    for (const QWidget *w = widget; !w->isWindow(); w = w->parentWidget())
        seen = seen.translated(w->pos()).intersected(w->parentWidget()->rect());
    return seen;
}

// The whole of `widget` in its window's coordinates.
QRect in_window(const QWidget *widget)
{
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
}

// A 1366x768 screen less its panel: the room a window or dialog has.
const QSize WINDOW_ROOM(1366, 720);

// What a window the program opened measured, once it was shown.
struct Opened
{
    QString name; // class name
    QSize minimum;
    QSize minimum_hint;
    QRect frame;         // on the screen
    QStringList buttons; // its OK/Cancel buttons
    QStringList hidden;  // those of them not wholly in view on the screen's room
};

bool is_ok_or_cancel(const QAbstractButton *button)
{
    static const QStringList texts{QStringLiteral("确定"),   QStringLiteral("取消"),  QStringLiteral("OK"),
                                   QStringLiteral("Cancel"), QStringLiteral("提交"),  QStringLiteral("关闭"),
                                   QStringLiteral("Close"),  QStringLiteral("Submit")};
    return texts.contains(button->text().remove(QLatin1Char('&')));
}

Opened measure(QWidget *window)
{
    settle();
    Opened opened;
    opened.name = QString::fromLatin1(window->metaObject()->className());
    opened.minimum = window->minimumSize();
    opened.minimum_hint = window->minimumSizeHint();
    opened.frame = window->frameGeometry();
    const QRect room(QPoint(0, 0), WINDOW_ROOM);
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        if (!button->isVisible() || !is_ok_or_cancel(button))
            continue;
        opened.buttons << button->text();
        const QRect seen = seen_in_window(button);
        const QRect on_screen(window->mapToGlobal(seen.topLeft()), seen.size());
        if (seen != in_window(button) || !room.contains(on_screen))
            opened.hidden << button->text();
    }
    return opened;
}

void save_shot(QWidget *window, const QString &name)
{
    if (const QString dir = qEnvironmentVariable("TAMREL_SHOT_DIR"); !dir.isEmpty())
        window->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// What is done in a window that opens before the window to measure opens from it (a button of
// it clicked); returns once that window has closed.
using Inside = std::function<void(QWidget *window)>;

// Measures the next window that opens (a top-level widget not among those open now), then closes
// it; `opened` receives what it measured. With `inside`, the next window is the opener of the one
// to measure: `inside` opens that one from it, and the opener is closed once it has.
void measure_next_window(std::shared_ptr<std::optional<Opened>> opened, Inside inside = {})
{
    const QWidgetList before = QApplication::topLevelWidgets();
    auto *timer = new QTimer;
    auto *left = new int(1000);
    QObject::connect(timer, &QTimer::timeout, [timer, left, before, opened, inside] {
        QWidget *window = nullptr;
        for (QWidget *candidate : QApplication::topLevelWidgets()) {
            if (!before.contains(candidate) && candidate->isVisible() && !qobject_cast<QMenu *>(candidate) &&
                !candidate->inherits("QMessageBox"))
                window = candidate;
        }
        if (!window && --*left > 0)
            return;
        timer->stop();
        timer->deleteLater();
        delete left;
        if (!window)
            return;
        if (inside) {
            settle();
            measure_next_window(opened);
            inside(window);
        } else {
            *opened = measure(window);
            save_shot(window, QStringLiteral("window_") + opened->value().name);
            // The whole screen as well (under a display: the window over the main window).
            if (const QString dir = qEnvironmentVariable("TAMREL_SHOT_DIR"); !dir.isEmpty())
                window->screen()->grabWindow(0).save(dir + QStringLiteral("/screen_") + opened->value().name +
                                                     QStringLiteral(".png"));
        }
        if (auto *dialog = qobject_cast<QDialog *>(window))
            dialog->done(QDialog::Rejected);
        else
            window->close();
    });
    timer->start(10);
}

} // namespace

class TestLaptopScreen : public QObject
{
    Q_OBJECT

private slots:
    void the_screen_is_a_laptop_screen()
    {
        QCOMPARE(QGuiApplication::primaryScreen()->size(), LAPTOP_SCREEN);
    }

    // The holdings page's actions are in view without scrolling, and stay where they are when a
    // holding is chosen and its records open below the list.
    void ledger_actions_stay_in_view_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::newRow("as it opens on 1366x768") << QSize();
        QTest::newRow("maximised on 1366x768") << QSize(1366, 690);
        QTest::newRow("on 1600x1000") << QSize(1600, 920);
    }

    void ledger_actions_stay_in_view()
    {
        QFETCH(QSize, window);
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        const LocalServiceFixture::User user = service.add_signed_in_user();
        add_ledger(service, user, 14);
        MainWindowHarness h;
        MainWindow &w = *h.window;
        h.sign_in(user);
        for (int i = 0; i < 20; ++i)
            h.boxes.answer(QMessageBox::No);
        if (window.isValid())
            w.resize(window);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));

        const QSize shown = w.size();
        w.act_fund_ledger->trigger();
        auto *ledger = qobject_cast<FundLedgerWidget *>(w.tabs_view->currentWidget());
        QVERIFY(ledger);
        QComboBox *ledgers = ledger->ledger_selector->ledger_combo;
        QTRY_COMPARE(ledgers->count(), 2);
        ledgers->setCurrentIndex(1);
        HoldingDetailWidget *page = ledger->holding_widget;
        QTreeWidget *holdings = page->holding_tree;
        QTRY_COMPARE(holdings->topLevelItemCount(), 14);
        settle();
        save_shot(&w, QStringLiteral("ledger_holdings_%1").arg(QTest::currentDataTag()).replace(' ', '_'));

        // The window kept its size: no page pushed its bottom off the screen.
        QTRY_COMPARE_WITH_TIMEOUT(w.size(), shown, 5000);
        const QList<QWidget *> controls{ledgers,          page->btn_add,          page->btn_increase,
                                        page->btn_redeem, page->btn_convert,      page->btn_dividend,
                                        page->btn_delete, page->btn_manage_group, page->mode_combo};
        QList<QRect> before;
        for (QWidget *control : controls) {
            QVERIFY2(seen_in_window(control) == in_window(control) && w.rect().contains(in_window(control)),
                     qPrintable(control->objectName() + QStringLiteral(" / ") +
                                (qobject_cast<QPushButton *>(control)
                                     ? qobject_cast<QPushButton *>(control)->text()
                                     : QStringLiteral("selector"))));
            before << in_window(control);
        }

        QTest::mouseClick(holdings->viewport(), Qt::LeftButton, {},
                          holdings->visualItemRect(holdings->topLevelItem(3)).center());
        QTRY_VERIFY(page->transaction_tree->isVisible());
        QTRY_COMPARE(page->transaction_tree->topLevelItemCount(), 1);
        settle();
        save_shot(&w, QStringLiteral("ledger_records_%1").arg(QTest::currentDataTag()).replace(' ', '_'));
        for (int i = 0; i < controls.size(); ++i) {
            QCOMPARE(in_window(controls[i]), before[i]);
            QCOMPARE(seen_in_window(controls[i]), before[i]);
        }
        // The chosen holding is still in view.
        QVERIFY(holdings->viewport()->rect().intersects(holdings->visualItemRect(holdings->currentItem())));
        w.hide();
    }

    // The home page's index chart keeps a readable height while the log dock is open (it opens
    // with every synchronisation).
    void index_chart_readable_with_the_log_open()
    {
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        const LocalServiceFixture::User user = service.add_signed_in_user();
        MainWindowHarness h;
        MainWindow &w = *h.window;
        h.sign_in(user);
        for (int i = 0; i < 20; ++i)
            h.boxes.answer(QMessageBox::No);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QSize shown = w.size();
        w.act_home_page->trigger();
        auto *home = qobject_cast<MarketIndexWidget *>(w.tabs_view->currentWidget());
        QVERIFY(home);
        QChartView *chart = home->widget_shanghai_composite_index_trend->chart_view;
        QTest::qWait(50);
        settle();
        save_shot(&w, QStringLiteral("home"));
        QVERIFY2(chart->height() >= READABLE_CHART, qPrintable(QString::number(chart->height())));

        w.dock_log->show();
        settle();
        QTest::qWait(50);
        settle();
        save_shot(&w, QStringLiteral("home_with_log"));
        QVERIFY2(chart->height() >= READABLE_CHART, qPrintable(QString::number(chart->height())));
        QCOMPARE(seen_in_window(chart), in_window(chart));
        QVERIFY(w.dock_log->height() >= 80);
        QTRY_COMPARE_WITH_TIMEOUT(w.size(), shown, 5000);
        w.hide();
    }

    // Every dialog and window, opened as the program opens it, fits the room of a 1366x768 screen
    // (at its smallest and as it is shown), with its OK and Cancel buttons in view.
    void every_window_fits_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("kind"); // the class of the window that opens
        const std::pair<const char *, const char *> rows[] = {
            {"添加基金", "TransactionDialog"},
            {"加仓", "TransactionDialog"},
            {"赎回", "RedemptionDialog"},
            {"转换", "ConversionDialog"},
            {"分红", "DividendDialog"},
            {"删除", "DeleteDialog"},
            {"修改转换记录", "ConversionDialog"},
            {"管理分组", "GroupManagementDialog"},
            {"新增组合", "NewGroupDialog"},
            {"组合详情", "GroupDetailDialog"},
            {"资产详情", "AssetDetailDialog"},
            {"登录窗口", "StartWidget"},
            {"账本管理", "QDialog"},
            {"新建账本", "LedgerEditDialog"},
            {"About", "AboutDialog"},
            {"Feedback", "FeedbackDialog"},
            {"开放式基金详情", "FundDetailWidget"},
            {"货币基金详情", "MoneyFundDetailWidget"},
        };
        for (const auto &[name, kind] : rows)
            QTest::newRow(name) << QString::fromUtf8(name) << QString::fromLatin1(kind);
    }

    void every_window_fits()
    {
        QFETCH(QString, window);
        QFETCH(QString, kind);
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        const LocalServiceFixture::User user = service.add_signed_in_user();
        const int ledger_id = add_ledger(service, user, 3);
        service->with_state([&](ServiceState &state) {
            ServiceState::HoldingGroup &group = state.add_group(ledger_id, QStringLiteral("稳健组合"));
            state.holding_for_fund(user.id, ledger_id, SampleData::fund_code(0), SampleData::fund_abbr(0))
                ->group_id = group.id;
        });
        MainWindowHarness h;
        MainWindow &w = *h.window;
        h.sign_in(user);
        for (int i = 0; i < 20; ++i)
            h.boxes.answer(QMessageBox::No);
        FundDetailWindows::install();
        const auto uninstall = qScopeGuard([] { FundDetailOpener::set_handler({}); });
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));

        std::function<void()> open;
        Inside inside;
        if (window == QStringLiteral("登录窗口")) {
            // Log out brings the sign-in window back, the program's own.
            MainWindow::set_start_window_factory({});
            open = [&w] { w.act_log_out->trigger(); };
        } else if (window == QStringLiteral("About")) {
            open = [&w] { w.act_about->trigger(); };
        } else if (window == QStringLiteral("Feedback")) {
            open = [&w] { w.act_feedback->trigger(); };
        } else if (window.endsWith(QStringLiteral("基金详情"))) {
            const bool money = window.startsWith(QStringLiteral("货币"));
            open = [money] {
                FundDetailOpener::open(SampleData::fund_code(0),
                                       money ? FundPrimaryClassification::MoneyMarketFund
                                             : FundPrimaryClassification::OpenEndFund);
            };
        } else {
            w.act_fund_ledger->trigger();
            auto *ledger = qobject_cast<FundLedgerWidget *>(w.tabs_view->currentWidget());
            QVERIFY(ledger);
            QComboBox *ledgers = ledger->ledger_selector->ledger_combo;
            QTRY_COMPARE(ledgers->count(), 2);
            if (window == QStringLiteral("账本管理") || window == QStringLiteral("新建账本")) {
                LedgerSelectorWidget *selector = ledger->ledger_selector;
                open = [selector] { selector->btn_manage->click(); };
                if (window == QStringLiteral("新建账本"))
                    inside = [selector](QWidget *) {
                        QVERIFY(selector->btn_new);
                        QTest::mouseClick(selector->btn_new, Qt::LeftButton);
                    };
            } else {
                ledgers->setCurrentIndex(
                    ledgers->findData(QVariant::fromValue(services::LedgerId(ledger_id))));
                HoldingDetailWidget *page = ledger->holding_widget;
                QTRY_COMPARE(page->holding_tree->topLevelItemCount(), 3);
                page->holding_tree->setCurrentItem(page->holding_tree->topLevelItem(0));
                const QHash<QString, QPushButton *> buttons{
                    {QStringLiteral("添加基金"), page->btn_add},
                    {QStringLiteral("加仓"), page->btn_increase},
                    {QStringLiteral("赎回"), page->btn_redeem},
                    {QStringLiteral("转换"), page->btn_convert},
                    {QStringLiteral("分红"), page->btn_dividend},
                    {QStringLiteral("删除"), page->btn_delete},
                    {QStringLiteral("管理分组"), page->btn_manage_group},
                    {QStringLiteral("新增组合"), page->btn_manage_group},
                    {QStringLiteral("组合详情"), page->btn_manage_group}};
                if (window == QStringLiteral("新增组合")) {
                    inside = [](QWidget *window) {
                        auto *groups = qobject_cast<GroupManagementDialog *>(window);
                        QVERIFY(groups);
                        QTest::mouseClick(groups->btn_new, Qt::LeftButton);
                    };
                } else if (window == QStringLiteral("组合详情")) {
                    inside = [](QWidget *window) {
                        auto *groups = qobject_cast<GroupManagementDialog *>(window);
                        QVERIFY(groups);
                        QTRY_COMPARE(groups->group_list->count(), 1);
                        QListWidget *list = groups->group_list;
                        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                          list->visualItemRect(list->item(0)).center());
                    };
                }
                if (window == QStringLiteral("资产详情")) {
                    // The "详情" button of the holding's row.
                    auto *button = qobject_cast<QPushButton *>(page->holding_tree->itemWidget(
                        page->holding_tree->topLevelItem(0), page->holding_tree->columnCount() - 1));
                    QVERIFY(button);
                    open = [button] { QTest::mouseClick(button, Qt::LeftButton); };
                } else if (buttons.contains(window)) {
                    QPushButton *button = buttons.value(window);
                    open = [button] { QTest::mouseClick(button, Qt::LeftButton); };
                } else {
                    // A conversion stored before: its "转出" record on the holding's records.
                    service->with_state([&](ServiceState &state) {
                        ServiceState::Holding *holding = state.holding_for_fund(
                            user.id, ledger_id, SampleData::fund_code(0), SampleData::fund_abbr(0));
                        state.add_transaction(
                            *holding, nlohmann::ordered_json{
                                          {"fund_code", SampleData::fund_code(0).toStdString()},
                                          {"trade_type", "转出"},
                                          {"trade_date", "2026-05-06"},
                                          {"confirm_date", "2026-05-07"},
                                          {"trade_shares", 100.0},
                                          {"trade_amount", 100.0},
                                          {"trade_net_value", 1.0},
                                          {"target_fund_code", SampleData::fund_code(1).toStdString()},
                                          {"target_fund_abbr", SampleData::fund_abbr(1).toStdString()},
                                          {"target_shares", 100.0},
                                          {"target_amount", 100.0},
                                          {"target_net_value", 1.0}});
                    });
                    QTreeWidget *holdings = page->holding_tree;
                    QTest::mouseClick(holdings->viewport(), Qt::LeftButton, {},
                                      holdings->visualItemRect(holdings->topLevelItem(0)).center());
                    QTRY_COMPARE(page->transaction_tree->topLevelItemCount(), 2);
                    QTreeWidgetItem *out = nullptr;
                    for (int i = 0; i < page->transaction_tree->topLevelItemCount(); ++i)
                        if (page->transaction_tree->topLevelItem(i)->text(0) == QStringLiteral("转出"))
                            out = page->transaction_tree->topLevelItem(i);
                    QVERIFY(out);
                    page->transaction_tree->setCurrentItem(out);
                    // What the record's "修改" entry runs.
                    open = [page] { page->on_modify_transaction(); };
                }
            }
        }
        auto opened = std::make_shared<std::optional<Opened>>();
        measure_next_window(opened, inside);
        open();
        QTRY_VERIFY_WITH_TIMEOUT(opened->has_value(), 10000);
        const Opened &seen = **opened;
        QCOMPARE(seen.name, kind);
        const auto fits = [](QSize size) {
            return size.width() <= WINDOW_ROOM.width() && size.height() <= WINDOW_ROOM.height();
        };
        const QString what = QStringLiteral("%1: minimum %2x%3, hint %4x%5, frame %6x%7 at %8,%9, hidden %10")
                                 .arg(seen.name)
                                 .arg(seen.minimum.width())
                                 .arg(seen.minimum.height())
                                 .arg(seen.minimum_hint.width())
                                 .arg(seen.minimum_hint.height())
                                 .arg(seen.frame.width())
                                 .arg(seen.frame.height())
                                 .arg(seen.frame.x())
                                 .arg(seen.frame.y())
                                 .arg(seen.hidden.join(QLatin1Char(',')));
        QVERIFY2(fits(seen.minimum) && fits(seen.minimum_hint) && fits(seen.frame.size()), qPrintable(what));
        QVERIFY2(QRect(QPoint(0, 0), WINDOW_ROOM).contains(seen.frame), qPrintable(what));
        QVERIFY2(seen.hidden.isEmpty(), qPrintable(what));
        if (window != QStringLiteral("About") && !window.endsWith(QStringLiteral("详情")) &&
            window != QStringLiteral("账本管理") && window != QStringLiteral("管理分组") &&
            window != QStringLiteral("登录窗口"))
            QVERIFY2(seen.buttons.size() >= 2,
                     qPrintable(what + QStringLiteral(" buttons ") + seen.buttons.join(',')));
        w.hide();
    }
};

int main(int argc, char *argv[])
{
    return run_on_laptop_screen<TestLaptopScreen>(argc, argv);
}

#include "tst_laptop_screen.moc"
