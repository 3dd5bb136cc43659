// The sweep of every screen of the program on a 1366x768 laptop screen (the offscreen platform made that
// size), with the log dock closed and open: each page of the main window's menus, each view of the ledger
// page (its navigation's pages, its analysis tabs, the account summary's tabs), each window and
// dialog the menus, the ledger page's buttons and row buttons, its context menus and the dialogs
// they open, and each tab of the two detail windows. What opens them is read from the program
// itself (the menus' actions, the pages' buttons, the menus' entries, the windows' tabs), and every
// opener found has a row in the table below saying what it opens: an opener without a row, or a
// row that no opener reached, fails the sweep.
//
// On every screen: the window is on the screen with a minimum within the conventions (the main
// window at most 1280x700, any other window 1366x720), every control and chart can be reached (in
// view, or in a scroll area that can bring it into view), no chart is smaller than it needs to
// draw its axes and no list is squeezed below a few rows.

#pragma once

#include "client_idle.h"
#include "laptop_screen.h"
#include "main_window_harness.h"

#include "components/fund_detail_opener.h"
#include "fund_ledger/account_summary_widget.h"
#include "fund_ledger/fund_ledger_widget.h"
#include "fund_ledger/holding_detail_widget.h"
#include "fund_ledger/ledger_selector_widget.h"
#include "fund_ledger/profit_statistics_widget.h"
#include "fund_ledger/transaction_record_widget.h"
#include "main_interface/fund_detail_windows.h"
#include "sample_data.h"
#include "service_state.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QBarCategoryAxis>
#include <QButtonGroup>
#include <QChartView>
#include <QComboBox>
#include <QDateTimeAxis>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>
#include <QValueAxis>

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>

namespace screen_sweep {

// The room a drawn chart without axes of Qt Charts needs (a map of blocks, a bar ranking).
const QSize READABLE_CHART(240, 180);
// A list shows two rows at least.
constexpr int READABLE_ROWS = 2;
// A scroll area that brings its content into view shows at least this much of it.
constexpr int USABLE_VIEWPORT = 60;
// A 1366x768 screen less its panel: the room a window or dialog has; the main window's minimum.
const QSize WINDOW_ROOM(1366, 720);
const QSize MAIN_WINDOW_MINIMUM(1280, 700);

void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
}

// Waits until the screen's loads have come back: every request sent, on the window's thread and on
// the loader threads of the windows up, answered and its answer handled (and whatever they made has
// been laid out).
void wait_for_quiet(LocalServiceFixture &)
{
    (void)QTest::qWaitFor(
        [] {
            if (!client_idle())
                return false;
            for (QWidget *window : QApplication::topLevelWidgets()) {
                for (QThread *thread : window->findChildren<QThread *>()) {
                    if (thread->isRunning() && !thread_client_idle(thread))
                        return false;
                }
            }
            // What the threads' answers posted here has run too.
            return client_idle();
        },
        15000);
    settle();
}

QString name_of(const QWidget *widget)
{
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget);
        button && !button->text().isEmpty())
        name += QStringLiteral(" \"%1\"").arg(button->text());
    else if (!widget->toolTip().isEmpty())
        name += QStringLiteral(" \"%1\"").arg(widget->toolTip());
    else if (!widget->objectName().isEmpty())
        name += QStringLiteral(" %1").arg(widget->objectName());
    return name;
}

bool is_chart(const QWidget *widget)
{
    return qobject_cast<const QChartView *>(widget) || widget->inherits("CustomBarChart") ||
           widget->inherits("BlockMapWidget") || widget->inherits("TreeMapWidgetV2");
}

// A control the user works with (a button, a field, a list, a chart), not a part of another one.
bool is_control(const QWidget *widget)
{
    if (widget->objectName().startsWith(QLatin1String("qt_")))
        return false;
    if (qobject_cast<const QHeaderView *>(widget) || qobject_cast<const QScrollBar *>(widget) ||
        qobject_cast<const QTabBar *>(widget))
        return false;
    for (const QWidget *parent = widget->parentWidget(); parent && !parent->isWindow();
         parent = parent->parentWidget()) {
        if (qobject_cast<const QComboBox *>(parent) || qobject_cast<const QAbstractSpinBox *>(parent) ||
            qobject_cast<const QTabBar *>(parent) || qobject_cast<const QScrollBar *>(parent) ||
            is_chart(parent))
            return false;
    }
    return qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QComboBox *>(widget) ||
           qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget) ||
           qobject_cast<const QAbstractItemView *>(widget) || qobject_cast<const QTextEdit *>(widget) ||
           qobject_cast<const QPlainTextEdit *>(widget) || is_chart(widget);
}

// What a chart of Qt Charts lacks to draw its axes: each visible axis's title along its length, and
// the labels of a vertical axis one above the other (Qt Charts cuts what does not fit to "…").
QStringList axes_lacking(const QChartView *view)
{
    QStringList lacking;
    const QChart *chart = view->chart();
    if (!chart)
        return lacking;
    const QRectF plot = chart->plotArea();
    for (QAbstractAxis *axis : chart->axes()) {
        if (!axis->isVisible())
            continue;
        const bool vertical = axis->orientation() == Qt::Vertical;
        const qreal length = vertical ? plot.height() : plot.width();
        if (axis->isTitleVisible() && !axis->titleText().isEmpty()) {
            const QString title = QTextDocumentFragment::fromHtml(axis->titleText()).toPlainText();
            const int needed = QFontMetrics(axis->titleFont()).horizontalAdvance(title);
            if (needed > length)
                lacking << QStringLiteral("axis title \"%1\" needs %2 px, has %3")
                               .arg(title)
                               .arg(needed)
                               .arg(length);
        }
        if (!axis->labelsVisible())
            continue;
        int labels = 0;
        if (const auto *values = qobject_cast<const QValueAxis *>(axis))
            labels = values->tickCount();
        else if (const auto *dates = qobject_cast<const QDateTimeAxis *>(axis))
            labels = dates->tickCount();
        else if (const auto *categories = qobject_cast<const QBarCategoryAxis *>(axis))
            labels = static_cast<int>(categories->count());
        const int needed = vertical ? labels * QFontMetrics(axis->labelsFont()).height()
                                    : 2 * QFontMetrics(axis->labelsFont()).height();
        if (vertical && needed > length)
            lacking
                << QStringLiteral("%1 axis labels need %2 px, have %3").arg(labels).arg(needed).arg(length);
        if (!vertical && plot.height() < needed)
            lacking << QStringLiteral("plot area %1 px high").arg(plot.height());
    }
    return lacking;
}

// A chart or a list, which a reader takes in whole: never partly behind a scroll area's edge.
bool seen_whole(const QWidget *widget)
{
    return is_chart(widget) || qobject_cast<const QAbstractItemView *>(widget);
}

// Why `widget` cannot be reached on the screen, or empty when it can: each parent shows the part of
// it that lies within the parent, a scroll area can bring any part of its content into view (when
// it shows enough of it and scrolls that way), and the window shows what is on the screen.
QString unreachable(const QWidget *widget, const QRect &screen)
{
    QRect rect = widget->rect();
    const QWidget *child = widget;
    while (!child->isWindow()) {
        const QWidget *parent = child->parentWidget();
        rect.translate(child->pos());
        const auto *area = qobject_cast<const QAbstractScrollArea *>(parent->parentWidget());
        // A chart or a list in a page that scrolls as a whole is at its smallest, and what the page
        // holds below it is out of view: the page needs more room than it has.
        if (area && area->viewport() == parent && seen_whole(widget) && widget != area &&
            (area->verticalScrollBar()->maximum() > 0 || area->horizontalScrollBar()->maximum() > 0) &&
            !qobject_cast<const QAbstractItemView *>(area))
            return QStringLiteral("in %1, which scrolls by %2 px: squeezed to its smallest")
                .arg(name_of(area))
                .arg(std::max(area->verticalScrollBar()->maximum(), area->horizontalScrollBar()->maximum()));
        if (area && area->viewport() == parent && !(seen_whole(widget) && !parent->rect().contains(rect))) {
            // Content of a scroll area: it can be scrolled into view where the area scrolls.
            const bool too_wide = rect.left() < 0 || rect.right() > parent->width();
            const bool too_high = rect.top() < 0 || rect.bottom() > parent->height();
            if ((too_wide && area->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff) ||
                (too_high && area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff))
                return QStringLiteral("outside %1, which does not scroll that way").arg(name_of(area));
            if (parent->height() < std::min(USABLE_VIEWPORT, rect.height()) ||
                parent->width() < std::min(USABLE_VIEWPORT, rect.width()))
                return QStringLiteral("in %1 squeezed to %2x%3")
                    .arg(name_of(area))
                    .arg(parent->width())
                    .arg(parent->height());
            child = area;
            rect = area->rect();
            continue;
        }
        if (!parent->rect().contains(rect))
            return QStringLiteral("cut by %1 (%2,%3 %4x%5 in %6x%7)")
                .arg(name_of(parent))
                .arg(rect.x())
                .arg(rect.y())
                .arg(rect.width())
                .arg(rect.height())
                .arg(parent->width())
                .arg(parent->height());
        child = parent;
    }
    const QRect on_screen(child->mapToGlobal(rect.topLeft()), rect.size());
    if (!screen.contains(on_screen))
        return QStringLiteral("off the screen at %1,%2 %3x%4")
            .arg(on_screen.x())
            .arg(on_screen.y())
            .arg(on_screen.width())
            .arg(on_screen.height());
    return QString();
}

void save_shot(QWidget *window, const QString &name)
{
    if (const QString dir = qEnvironmentVariable("TAMREL_SHOT_DIR"); !dir.isEmpty()) {
        QString file = name;
        file.replace(QRegularExpression(QStringLiteral("[/ :\"]")), QStringLiteral("_"));
        window->grab().save(dir + QLatin1Char('/') + file + QStringLiteral(".png"));
    }
}

// What is wrong with `window` as it is on the screen now ("where" names the screen).
QStringList check_window(QWidget *window, const QString &where)
{
    settle();
    save_shot(window, where);
    QStringList problems;
    const auto problem = [&](const QString &text) { problems << where + QStringLiteral(": ") + text; };
    const bool main = qobject_cast<QMainWindow *>(window);
    const QSize limit = main ? MAIN_WINDOW_MINIMUM : WINDOW_ROOM;
    const QSize minimum = window->minimumSize().expandedTo(window->minimumSizeHint());
    if (minimum.width() > limit.width() || minimum.height() > limit.height())
        problem(QStringLiteral("minimum %1x%2").arg(minimum.width()).arg(minimum.height()));
    const QRect screen = main ? window->screen()->availableGeometry() : QRect(QPoint(0, 0), WINDOW_ROOM);
    const QRect frame = window->frameGeometry();
    if (!screen.contains(frame))
        problem(QStringLiteral("frame %1,%2 %3x%4 not on the screen")
                    .arg(frame.x())
                    .arg(frame.y())
                    .arg(frame.width())
                    .arg(frame.height()));
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (!widget->isVisible() || widget->window() != window || !is_control(widget))
            continue;
        if (const QString why = unreachable(widget, screen); !why.isEmpty())
            problem(name_of(widget) + QStringLiteral(" ") + why);
        if (const auto *view = qobject_cast<const QChartView *>(widget)) {
            for (const QString &lacking : axes_lacking(view))
                problem(name_of(widget) + QStringLiteral(": ") + lacking);
        } else if (is_chart(widget) &&
                   (widget->width() < READABLE_CHART.width() || widget->height() < READABLE_CHART.height()))
            problem(QStringLiteral("%1 %2x%3, too small for its axes")
                        .arg(name_of(widget))
                        .arg(widget->width())
                        .arg(widget->height()));
        if (const auto *list = qobject_cast<const QAbstractItemView *>(widget)) {
            const int row = std::max(list->sizeHintForRow(0), list->fontMetrics().height());
            if (list->viewport()->height() < READABLE_ROWS * row)
                problem(QStringLiteral("%1 shows %2 px of rows %3 px high")
                            .arg(name_of(widget))
                            .arg(list->viewport()->height())
                            .arg(row));
        }
    }
    // A dialog's answers (OK, Cancel, Close...) are in view without scrolling, below its form.
    for (const QDialogButtonBox *answers : window->findChildren<QDialogButtonBox *>()) {
        for (const QAbstractButton *button : answers->buttons()) {
            if (!button->isVisible() || button->window() != window)
                continue;
            QRect rect = button->rect();
            bool scrolled = false;
            for (const QWidget *w = button; !w->isWindow(); w = w->parentWidget()) {
                rect.translate(w->pos());
                scrolled =
                    scrolled || qobject_cast<const QAbstractScrollArea *>(w->parentWidget()->parentWidget());
                rect = rect.intersected(w->parentWidget()->rect());
            }
            if (scrolled || rect.size() != button->size())
                problem(QStringLiteral("\"%1\" not in view without scrolling").arg(button->text()));
        }
    }
    // A dialog's form scrolls only where the screen has no more room for it (a window system's
    // title bar above it, where the platform draws none).
    const int title_bar = window->frameGeometry().height() - window->height() < 20 ? 40 : 0;
    for (const QScrollArea *area : window->findChildren<QScrollArea *>()) {
        if (area->isVisible() && !main && area->objectName() == QLatin1String("form_scroll") &&
            area->verticalScrollBar()->maximum() > 0 &&
            window->frameGeometry().height() + title_bar < WINDOW_ROOM.height() - 1)
            problem(QStringLiteral("the form scrolls by %1 px in a window %2 px high, with room for %3")
                        .arg(area->verticalScrollBar()->maximum())
                        .arg(window->frameGeometry().height())
                        .arg(WINDOW_ROOM.height()));
    }
    return problems;
}

// check_window() of `window` as it is, then with each other tab of every tab widget in it (but the
// tab widgets `swept`, whose tabs the sweep opens as screens of their own), one level deep.
QStringList check_window_tabs(QWidget *window, const QString &where, LocalServiceFixture &service,
                              const QList<QTabWidget *> &swept = {})
{
    QStringList problems = check_window(window, where);
    for (QTabWidget *tabs : window->findChildren<QTabWidget *>()) {
        if (!tabs->isVisible() || swept.contains(tabs) || tabs->count() < 2)
            continue;
        const int shown = tabs->currentIndex();
        for (int tab = 0; tab < tabs->count(); ++tab) {
            if (tab == shown)
                continue;
            tabs->setCurrentIndex(tab);
            wait_for_quiet(service);
            problems << check_window(window, where + QStringLiteral(" > ") + tabs->tabText(tab));
        }
        tabs->setCurrentIndex(shown);
    }
    return problems;
}

// What the table says an opener opens.
enum class Opens {
    Page,   // a page or view of the main window
    Window, // a window or dialog of its own, of the class named
    Nothing // no screen (a box, the browser, a reload, the end of the program): not opened here
};
struct Row
{
    Opens opens;
    const char *kind = ""; // the window's class
};

// Every opener the sweep finds, by where it is: "menu/<menu>/<entry>", "ledger/<view>/<button>",
// "ledger/<dialog>/<button>", "detail/<tab>", "money detail/<tab>".
const std::map<QString, Row> &table()
{
    static const std::map<QString, Row> rows = [] {
        std::map<QString, Row> r;
        const auto page = [&r](const char *key) { r[QString::fromUtf8(key)] = {Opens::Page}; };
        const auto window = [&r](const char *key, const char *kind) {
            r[QString::fromUtf8(key)] = {Opens::Window, kind};
        };
        const auto nothing = [&r](const char *key) { r[QString::fromUtf8(key)] = {Opens::Nothing}; };
        // The main window's menus and tool bar.
        page("menu/理财主页/市场首页");
        page("menu/理财主页/市场行情");
        window("menu/理财主页/Log out", "StartWidget");
        nothing("menu/理财主页/Exit");
        page("menu/我的基金/我关注的基金");
        page("menu/我的基金/基金账本");
        page("menu/基金净值/开放式基金净值");
        page("menu/基金净值/货币型基金收益");
        page("menu/基金净值/场内交易基金净值");
        page("menu/基金净值/REITs实时行情");
        page("menu/基金排行/开放式基金排行");
        page("menu/基金排行/货币型基金排行");
        page("menu/基金排行/场内交易基金排行");
        for (const char *entry :
             {"新发基金", "基金评级", "基金公司", "基金经理", "基金分红", "基金拆分", "基金分红排行",
              "规模变动", "持有人结构", "基金重仓股", "基金行业配置", "基金资产配置"})
            page(("menu/基金数据/" + std::string(entry)).c_str());
        page("menu/基金分析/基金地图");
        window("menu/Help/About ZoduruRoze", "AboutDialog");
        nothing("menu/Help/Check update"); // a box
        window("menu/Help/Feedback", "FeedbackDialog");
        nothing("menu/Help/Visit website");
        nothing("menu/Help/Visit blog");
        nothing("toolbar/数据同步"); // a question box
        // The ledger page: the account summary's tabs, the navigation's pages and the analysis tabs.
        for (const char *tab : {"账本汇总", "所有基金", "收益走势", "资产地图"})
            page(("ledger/账户汇总/" + std::string(tab)).c_str());
        page("ledger/持仓明细");
        page("ledger/持仓明细/交易记录"); // a holding's records below the list
        page("ledger/交易记录");
        for (const char *tab : {"基金收益排行", "收益走势", "资产走势", "资产配置", "基金占比", "分组排名",
                                "收益日历", "资产地图", "重仓分析"})
            page(("ledger/收益分析/" + std::string(tab)).c_str());
        // Its buttons, row buttons and context menus, and the dialogs they open.
        window("ledger/selector/管理账本", "QDialog");
        nothing("ledger/selector/刷新");
        window("ledger/管理账本/新建", "LedgerEditDialog");
        window("ledger/管理账本/编辑", "LedgerEditDialog");
        nothing("ledger/管理账本/删除"); // a question box
        window("ledger/持仓明细/添加基金", "TransactionDialog");
        window("ledger/持仓明细/加仓", "TransactionDialog");
        window("ledger/持仓明细/赎回", "RedemptionDialog");
        window("ledger/持仓明细/转换", "ConversionDialog");
        window("ledger/持仓明细/分红", "DividendDialog");
        window("ledger/持仓明细/删除", "DeleteDialog");
        window("ledger/持仓明细/管理分组", "GroupManagementDialog");
        window("ledger/持仓明细/详情", "AssetDetailDialog");
        window("ledger/GroupManagementDialog/新增组合", "NewGroupDialog");
        window("ledger/GroupManagementDialog/组合列表", "GroupDetailDialog"); // a group of the list clicked
        nothing("ledger/GroupManagementDialog/关闭");
        window("ledger/AssetDetailDialog/详情", "FundDetailWidget");
        window("ledger/账户汇总 menu/查看基金档案", "FundDetailWidget");
        window("ledger/持仓明细 menu/加仓", "TransactionDialog");
        window("ledger/持仓明细 menu/赎回", "RedemptionDialog");
        window("ledger/持仓明细 menu/删除", "DeleteDialog");
        window("ledger/持仓明细 menu/查看资产详情", "AssetDetailDialog");
        window("ledger/持仓明细 menu/查看基金档案", "FundDetailWidget");
        window("ledger/交易记录 menu/修改", "ConversionDialog"); // on a conversion's record
        nothing("ledger/交易记录 menu/删除");                    // a question box
        // The detail windows' tabs.
        for (const char *tab :
             {"单位净值走势", "累计收益率走势", "基金业绩", "基金分析", "基金概况", "基金持仓", "债券持仓",
              "行业配置", "资产配置", "分红送配", "基金拆分", "基金经理", "基金公告"})
            page(("detail/" + std::string(tab)).c_str());
        for (const char *tab : {"基金收益走势", "7日年化收益率走势", "基金概况"})
            page(("money detail/" + std::string(tab)).c_str());
        return r;
    }();
    return rows;
}

// The text of a menu's or an action's entry, without its shortcut mark.
QString entry_text(const QString &text)
{
    QString plain = text;
    plain.remove(QRegularExpression(QStringLiteral("\\(&.\\)$")));
    plain.remove(QLatin1Char('&'));
    return plain;
}

// Runs `inside` on the next window that opens once `open` has run (a top-level widget that is not
// a menu or a box and was not open before), then closes that window; true once it has. `open` may
// run the window's own loop (exec()): `inside` runs within it.
bool with_next_window(const std::function<void()> &open, const std::function<void(QWidget *)> &inside)
{
    const QWidgetList before = QApplication::topLevelWidgets();
    auto done = std::make_shared<bool>(false);
    auto *timer = new QTimer;
    auto left = std::make_shared<int>(1000);
    QObject::connect(timer, &QTimer::timeout, [timer, left, before, done, inside] {
        QWidget *window = nullptr;
        for (QWidget *candidate : QApplication::topLevelWidgets()) {
            if (!before.contains(candidate) && candidate->isVisible() && !qobject_cast<QMenu *>(candidate) &&
                !candidate->inherits("QMessageBox") && candidate->windowType() != Qt::ToolTip &&
                candidate->windowType() != Qt::Popup)
                window = candidate;
        }
        if (!window && --*left > 0)
            return;
        timer->stop();
        timer->deleteLater();
        if (!window)
            return;
        if (!QTest::qWaitForWindowExposed(window))
            qWarning("window not exposed");
        inside(window);
        if (auto *dialog = qobject_cast<QDialog *>(window))
            dialog->done(QDialog::Rejected);
        else
            window->close();
        *done = true;
    });
    timer->start(10);
    open();
    return QTest::qWaitFor([done] { return *done; }, 15000);
}

// The entries of the next context menu that comes up once `open` has run; the menu is closed.
QStringList next_menu_entries(const std::function<void()> &open)
{
    auto entries = std::make_shared<QStringList>();
    QTimer::singleShot(0, [entries] {
        std::function<void()> look;
        auto tries = std::make_shared<int>(500);
        auto find = std::make_shared<std::function<void()>>();
        *find = [entries, tries, find] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (auto *menu = qobject_cast<QMenu *>(top); menu && menu->isVisible()) {
                    for (QAction *action : menu->actions())
                        if (!action->isSeparator())
                            *entries << entry_text(action->text());
                    menu->close();
                    return;
                }
            }
            if (--*tries > 0)
                QTimer::singleShot(10, *find);
        };
        (*find)();
    });
    open();
    return *entries;
}

// Triggers the entry `text` of the next context menu that comes up once `open` has run.
void choose_in_next_menu(const std::function<void()> &open, const QString &text)
{
    auto tries = std::make_shared<int>(500);
    auto find = std::make_shared<std::function<void()>>();
    *find = [tries, find, text] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *menu = qobject_cast<QMenu *>(top); menu && menu->isVisible()) {
                for (QAction *action : menu->actions()) {
                    if (entry_text(action->text()) == text) {
                        menu->setActiveAction(action);
                        QTest::keyClick(menu, Qt::Key_Return);
                        return;
                    }
                }
                menu->close();
                return;
            }
        }
        if (--*tries > 0)
            QTimer::singleShot(10, *find);
    };
    QTimer::singleShot(0, *find);
    open();
}

// The stand-in's data for the sweep: a ledger of three holdings, one of them in a group, a
// conversion on the first holding's records, and a money-market fund among them.
int add_ledger(LocalServiceFixture &service, const LocalServiceFixture::User &user)
{
    int ledger = 0;
    const std::string bought = service->today().addMonths(-6).toString(Qt::ISODate).toStdString();
    service->with_state([&](ServiceState &state) {
        ledger =
            state
                .add_ledger(user.id, nlohmann::ordered_json{{"ledger_name", "默认账本"}, {"description", ""}})
                .id;
        for (int i : {0, 1, 3}) {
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
        ServiceState::HoldingGroup &group = state.add_group(ledger, QStringLiteral("稳健组合"));
        ServiceState::Holding *first =
            state.holding_for_fund(user.id, ledger, SampleData::fund_code(0), SampleData::fund_abbr(0));
        first->group_id = group.id;
        state.add_transaction(
            *first, nlohmann::ordered_json{{"fund_code", SampleData::fund_code(0).toStdString()},
                                           {"trade_type", "转出"},
                                           {"trade_date", bought},
                                           {"confirm_date", bought},
                                           {"trade_shares", 100.0},
                                           {"trade_amount", 100.0},
                                           {"trade_net_value", 1.0},
                                           {"target_fund_code", SampleData::fund_code(1).toStdString()},
                                           {"target_fund_abbr", SampleData::fund_abbr(1).toStdString()},
                                           {"target_shares", 100.0},
                                           {"target_amount", 100.0},
                                           {"target_net_value", 1.0}});
    });
    return ledger;
}

// One run of the sweep: the openers it met and what it found wrong.
class Sweep
{
public:
    Sweep(LocalServiceFixture &service, MainWindow &window, bool dock)
        : service_(service), w_(window), dock_(dock)
    {
    }

    // The row of the opener `key`; none (and a problem) when the table has none.
    const Row *row(const QString &key)
    {
        met_ << key;
        const auto found = table().find(key);
        if (found == table().end()) {
            problems << key + QStringLiteral(": no row in the sweep's table (what does it open?)");
            return nullptr;
        }
        return &found->second;
    }

    // The main window as it is now, as the screen `where`.
    void check_main(const QString &where)
    {
        if (!pages)
            return;
        wait_for_quiet(service_);
        problems << check_window_tabs(&w_, where + (dock_ ? QStringLiteral(" (log open)") : QString()),
                                      service_, swept);
    }

    // Opens the window of `key` with `open` and checks it (and what `inside` does in it).
    void check_opened(const QString &key, const std::function<void()> &open,
                      const std::function<void(QWidget *)> &inside = {})
    {
        const Row *r = row(key);
        if (!r || r->opens == Opens::Nothing || !windows)
            return;
        QString kind;
        const bool closed = with_next_window(open, [&](QWidget *window) {
            kind = QString::fromLatin1(window->metaObject()->className());
            wait_for_quiet(service_);
            problems << check_window_tabs(window, key + (dock_ ? QStringLiteral(" (log open)") : QString()),
                                          service_);
            if (inside)
                inside(window);
        });
        if (!closed)
            problems << key + QStringLiteral(": no window opened");
        else if (r->opens == Opens::Window && kind != QLatin1String(r->kind))
            problems
                << key + QStringLiteral(": opened %1, the table says %2").arg(kind, QLatin1String(r->kind));
    }

    // Every row of the table under `prefix` was met.
    void all_met(const QString &prefix)
    {
        for (const auto &[key, r] : table())
            if (key.startsWith(prefix) && !met_.contains(key) && (r.opens == Opens::Page ? pages : windows))
                problems << key + QStringLiteral(": in the table, but no opener of the program reached it");
    }

    QStringList problems;
    // What this run checks: the pages and views (check_main), the windows opened (check_opened).
    bool pages = true;
    bool windows = true;
    // The tab widgets whose tabs are screens of the sweep's table.
    QList<QTabWidget *> swept;

private:
    LocalServiceFixture &service_;
    MainWindow &w_;
    bool dock_;
    QSet<QString> met_;
};

// The stand-in with the sweep's ledger, and the main window signed in to it, with the detail
// windows the program opens.
struct Session
{
    Session()
    {
        user = service.add_signed_in_user();
        ledger_id = add_ledger(service, user);
        h = std::make_unique<MainWindowHarness>();
        h->sign_in(user);
        // Whatever the boxes ask (the synchronisation, an update): no.
        for (int i = 0; i < 50; ++i)
            h->boxes.answer(QMessageBox::No);
        FundDetailWindows::install();
    }
    ~Session() { FundDetailOpener::set_handler({}); }
    LocalServiceFixture service;
    LocalServiceFixture::User user;
    int ledger_id = 0;
    std::unique_ptr<MainWindowHarness> h;
};

// The main window shown as it opens, with the log dock open or closed.
inline void show(MainWindow &w, bool dock)
{
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    if (dock) {
        w.dock_log->show();
        QVERIFY(QTest::qWaitFor([&w] { return w.dock_log->isVisible(); }));
    }
    settle();
}

// The rows of each sweep: the log dock closed and open.
inline void dock_data()
{
    QTest::addColumn<bool>("dock");
    QTest::newRow("log closed") << false;
    QTest::newRow("log open") << true;
}

// The buttons of a dialog the ledger opens that open further dialogs (OK, Cancel and their
// kind left out), and the rows of its list, each checked under `prefix`.
inline void dialog_buttons(Sweep &sweep, QWidget *dialog, const QString &prefix)
{
    static const QStringList answers{QStringLiteral("确定"),  QStringLiteral("取消"),
                                     QStringLiteral("OK"),    QStringLiteral("Cancel"),
                                     QStringLiteral("Close"), QStringLiteral("提交")};
    QList<QPushButton *> buttons;
    for (QPushButton *button : dialog->findChildren<QPushButton *>())
        if (button->isVisible() && button->window() == dialog &&
            !answers.contains(entry_text(button->text())))
            buttons << button;
    for (QPushButton *button : buttons) {
        const QString key = prefix + entry_text(button->text());
        sweep.check_opened(key, [button] { QTest::mouseClick(button, Qt::LeftButton); });
    }
    if (auto *list = dialog->findChild<QListWidget *>();
        list && prefix.contains(QStringLiteral("GroupManagementDialog"))) {
        QTRY_VERIFY(list->count() > 0);
        QListWidgetItem *item = list->item(0);
        sweep.check_opened(prefix + QStringLiteral("组合列表"), [list, item] {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
        });
    }
}

// Prints every problem of `sweep` (each on its own line), then fails when there is one.
#define SWEEP_VERIFY(sweep)                                                                                  \
    do {                                                                                                     \
        for (const QString &problem : (sweep).problems)                                                      \
            qWarning("%s", qPrintable(problem));                                                             \
        QVERIFY2((sweep).problems.isEmpty(),                                                                 \
                 qPrintable(                                                                                 \
                     QStringLiteral("%1 screens do not fit (listed above)").arg((sweep).problems.size())));  \
    } while (false)

// The ledger page: its views (`pages`), and (`windows`) the dialogs its buttons, row buttons and
// context menus open, with the log dock open or closed.
inline void sweep_ledger(bool dock, bool pages, bool windows)
{
    Session s;
    MainWindow &w = *s.h->window;
    show(w, dock);
    Sweep sweep(s.service, w, dock);
    sweep.pages = pages;
    sweep.windows = windows;
    w.act_fund_ledger->trigger();
    auto *ledger = qobject_cast<FundLedgerWidget *>(w.tabs_view->currentWidget());
    QVERIFY(ledger);
    QComboBox *ledgers = ledger->ledger_selector->ledger_combo;
    QTRY_COMPARE(ledgers->count(), 2);

    // The account summary's tabs.
    QTabWidget *summary_tabs = ledger->account_summary_widget->tab_widget;
    sweep.swept << w.tabs_view << summary_tabs << ledger->profit_widget->tab_widget;
    for (int tab = 0; tab < summary_tabs->count(); ++tab) {
        const QString key = QStringLiteral("ledger/账户汇总/") + summary_tabs->tabText(tab);
        if (!sweep.row(key))
            continue;
        QTest::mouseClick(summary_tabs->tabBar(), Qt::LeftButton, {},
                          summary_tabs->tabBar()->tabRect(tab).center());
        sweep.check_main(key);
    }

    // The context menu of the account summary's funds.
    QTreeWidget *funds = ledger->account_summary_widget->funds_table;
    for (int tab = 0; tab < summary_tabs->count(); ++tab)
        if (summary_tabs->widget(tab)->isAncestorOf(funds))
            summary_tabs->setCurrentIndex(tab);
    QTRY_VERIFY(funds->topLevelItemCount() > 0);
    const auto fund_menu = [funds] {
        QTreeWidgetItem *item = funds->topLevelItem(0);
        while (item->childCount() > 0)
            item = item->child(0);
        funds->scrollToItem(item);
        funds->setCurrentItem(item);
        emit funds->customContextMenuRequested(funds->visualItemRect(item).center());
    };
    for (const QString &entry : next_menu_entries(fund_menu))
        sweep.check_opened(QStringLiteral("ledger/账户汇总 menu/") + entry,
                           [&] { choose_in_next_menu(fund_menu, entry); });

    ledgers->setCurrentIndex(ledgers->findData(QVariant::fromValue(services::LedgerId(s.ledger_id))));
    HoldingDetailWidget *page = ledger->holding_widget;
    QTreeWidget *holdings = page->holding_tree;
    QTRY_COMPARE(holdings->topLevelItemCount(), 3);

    // The selector's buttons, and the buttons of the ledger management dialog.
    for (QPushButton *button : ledger->ledger_selector->findChildren<QPushButton *>()) {
        const QString name = button->text().isEmpty() ? button->toolTip() : button->text();
        const QString key = QStringLiteral("ledger/selector/") + entry_text(name);
        sweep.check_opened(
            key, [button] { QTest::mouseClick(button, Qt::LeftButton); },
            [&](QWidget *dialog) { dialog_buttons(sweep, dialog, QStringLiteral("ledger/管理账本/")); });
    }

    // The navigation's pages; the analysis page with each of its tabs.
    for (QAbstractButton *nav : ledger->nav_button_group->buttons()) {
        const QString key = QStringLiteral("ledger/") + nav->text();
        QTest::mouseClick(nav, Qt::LeftButton);
        if (nav->text() == QStringLiteral("收益分析")) {
            QTabWidget *tabs = ledger->profit_widget->tab_widget;
            for (int tab = 0; tab < tabs->count(); ++tab) {
                const QString tab_key = key + QLatin1Char('/') + tabs->tabText(tab);
                if (!sweep.row(tab_key))
                    continue;
                tabs->setCurrentIndex(tab);
                sweep.check_main(tab_key);
            }
            continue;
        }
        if (!sweep.row(key))
            continue;
        sweep.check_main(key);
    }

    // The holdings page: as it opens, then with a holding's records below the list.
    QTest::mouseClick(ledger->nav_button_group->button(0), Qt::LeftButton);
    wait_for_quiet(s.service);
    const QString holdings_key = QStringLiteral("ledger/持仓明细");
    QTest::mouseClick(holdings->viewport(), Qt::LeftButton, {},
                      holdings->visualItemRect(holdings->topLevelItem(0)).center());
    QTRY_VERIFY(page->transaction_tree->isVisible());
    if (sweep.row(holdings_key + QStringLiteral("/交易记录")))
        sweep.check_main(holdings_key + QStringLiteral("/交易记录"));

    // Its buttons, each on the first holding chosen; one button of the rows stands for all
    // ("详情"). A reload makes the rows' buttons again: each is found when it is clicked.
    QList<std::pair<QString, std::function<QPushButton *()>>> buttons;
    for (QPushButton *button : page->findChildren<QPushButton *>())
        if (button->isVisible() && !holdings->viewport()->isAncestorOf(button) &&
            !page->transaction_tree->isAncestorOf(button))
            buttons.append({entry_text(button->text()), [button] { return button; }});
    for (int column = 0; column < holdings->columnCount(); ++column)
        if (auto *button =
                qobject_cast<QPushButton *>(holdings->itemWidget(holdings->topLevelItem(0), column)))
            buttons.append({entry_text(button->text()), [holdings, column] {
                                return qobject_cast<QPushButton *>(
                                    holdings->itemWidget(holdings->topLevelItem(0), column));
                            }});
    for (const auto &button : buttons) {
        const QString key = holdings_key + QLatin1Char('/') + button.first;
        const std::function<QPushButton *()> find = button.second;
        sweep.check_opened(
            key,
            [holdings, find] {
                QTRY_VERIFY(holdings->topLevelItemCount() > 0 && find());
                holdings->setCurrentItem(holdings->topLevelItem(0));
                QTest::mouseClick(find(), Qt::LeftButton);
            },
            [&](QWidget *dialog) {
                dialog_buttons(
                    sweep, dialog,
                    QStringLiteral("ledger/%1/").arg(QString::fromLatin1(dialog->metaObject()->className())));
            });
    }

    // The holdings' context menu on a holding.
    const auto holding_menu = [holdings] {
        holdings->setCurrentItem(holdings->topLevelItem(0));
        const QPoint at = holdings->visualItemRect(holdings->topLevelItem(0)).center();
        emit holdings->customContextMenuRequested(at);
    };
    for (const QString &entry : next_menu_entries(holding_menu))
        sweep.check_opened(holdings_key + QStringLiteral(" menu/") + entry,
                           [&] { choose_in_next_menu(holding_menu, entry); });

    // The transactions page's context menu on a conversion's record.
    QTest::mouseClick(ledger->nav_button_group->button(2), Qt::LeftButton);
    wait_for_quiet(s.service);
    QTreeWidget *records = ledger->transaction_widget->transaction_tree;
    QVERIFY(records);
    QTreeWidgetItem *conversion = nullptr;
    QTRY_VERIFY([&] {
        for (int i = 0; i < records->topLevelItemCount(); ++i)
            for (int c = 0; c < records->columnCount(); ++c)
                if (records->topLevelItem(i)->text(c) == QStringLiteral("转出"))
                    conversion = records->topLevelItem(i);
        return conversion != nullptr;
    }());
    const auto record_menu = [records, conversion] {
        records->setCurrentItem(conversion);
        const QPoint at = records->visualItemRect(conversion).center();
        emit records->customContextMenuRequested(at);
    };
    for (const QString &entry : next_menu_entries(record_menu))
        sweep.check_opened(QStringLiteral("ledger/交易记录 menu/") + entry,
                           [&] { choose_in_next_menu(record_menu, entry); });

    sweep.all_met(QStringLiteral("ledger/"));
    SWEEP_VERIFY(sweep);
}

} // namespace screen_sweep
