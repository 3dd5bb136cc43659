/*
 * Assembles the page from a ledger selector and two nested stacks, and steers which part loads
 * when. The selector's ledger_changed signal decides whether the outer stack shows the summary
 * (index 0) or the ledger view (index 1), and passes a chosen ledger to the three inner pages
 * before the one in view reloads. Navigation button ids, inner stack indexes and follower indexes
 * are the same numbers 0 to 2, so the three orders must change together. A change announced by one
 * page is passed on to the others and to the summary through their followers.
 */
#include "fund_ledger/fund_ledger_widget.h"

#include "fund_ledger/account_summary_widget.h"
#include "fund_ledger/dialogs/announced_reload.h"
#include "fund_ledger/holding_detail_widget.h"
#include "fund_ledger/ledger_change_follower.h"
#include "fund_ledger/ledger_selector_widget.h"
#include "fund_ledger/profit_statistics_widget.h"
#include "fund_ledger/transaction_record_widget.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QScrollArea>
#include <QSizePolicy>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// These declarations have no selector, so Qt applies them to the sidebar and to its child widgets
// too; the navigation buttons need a sheet of their own to look different.
const QString nav_bar_style = QStringLiteral(
    "background: qlineargradient(spread:pad, x1:0, y1:0, x2:1, y2:0, stop:0 #031C20, stop:1 #011114);"
    "border-right: 1px solid #027E86;");

// The checked rule stands after the hover rule: both match a checked button under the mouse, and
// with equal weight the later one wins, so the page in view keeps its highlight.
const QString nav_button_style = QStringLiteral(
    "QToolButton { border: 1px solid #083133; border-radius: 1px; padding: 8px; color: #aaaaaa; "
    "background: qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, stop:0 #031C20, stop:1 #011114); "
    "font-size: 12px; }"
    "QToolButton:hover { border: 1px solid #027E86; "
    "background: qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, stop:0 #00343D, stop:1 #011114); "
    "color: #ffffff; }"
    "QToolButton:checked { border: 1px solid #027E86; "
    "background: qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, stop:0 #027E86, stop:1 #005A61); "
    "color: #ffffff; font-weight: bold; }");

} // namespace

FundLedgerWidget::FundLedgerWidget(PageHost *, QWidget *parent) : BasicWidget(parent)
{
    setObjectName(QStringLiteral("fund_ledger_widget"));
    init_ui();
}

void FundLedgerWidget::init_ui()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ledger_selector = new LedgerSelectorWidget(this);
    layout->addWidget(ledger_selector);
    // The selector stays in place; what is below it scrolls where the window is too small for it
    // (the summary's cards, a ledger's page beside its navigation, which stays in view), so the
    // page never asks the window for more room.
    const auto scrolled = [this](QWidget *content, const QString &name) {
        // With setWidgetResizable the content fills the viewport and scrolls once the viewport is
        // smaller than the content's minimum size. setWidget also takes ownership, replacing the
        // parent the content was created with.
        auto *scroll = new QScrollArea(this);
        scroll->setObjectName(name);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setWidget(content);
        scroll->viewport()->setAutoFillBackground(false);
        return scroll;
    };
    main_stack = new QStackedWidget(this);
    layout->addWidget(main_stack, 1);
    // Only the page in view counts for the room the stack asks for: the summary's cards do not
    // make a ledger's pages scroll.
    connect(main_stack, &QStackedWidget::currentChanged, this, [this](int current) {
        // A stacked layout counts a direction with the Ignored policy as zero in its size hints.
        // The first addWidget below makes index 0 current and so already runs this slot, which is
        // why the connection comes before the pages are added.
        for (int i = 0; i < main_stack->count(); ++i)
            main_stack->widget(i)->setSizePolicy(i == current ? QSizePolicy::Preferred : QSizePolicy::Ignored,
                                                 i == current ? QSizePolicy::Preferred
                                                              : QSizePolicy::Ignored);
    });

    account_summary_widget = new AccountSummaryWidget(this);
    forward_status(account_summary_widget);
    // The summary must be added first: on_ledger_changed and on_refresh_failed take index 0 of
    // main_stack for the summary and index 1 for the ledger view.
    main_stack->addWidget(scrolled(account_summary_widget, QStringLiteral("summary_scroll")));

    auto *ledger_view = new QWidget(this);
    auto *view_layout = new QHBoxLayout(ledger_view);
    view_layout->setContentsMargins(0, 0, 0, 0);
    view_layout->setSpacing(0);

    auto *sidebar = new QWidget(ledger_view);
    sidebar->setFixedWidth(120);
    sidebar->setStyleSheet(nav_bar_style);
    auto *nav_layout = new QVBoxLayout(sidebar);
    nav_layout->setContentsMargins(0, 5, 0, 5);
    nav_layout->setSpacing(2);
    nav_button_group = new QButtonGroup(this);
    nav_button_group->setExclusive(true);
    const struct
    {
        const char *text;
        const char *icon;
    } items[] = {{"持仓明细", "hold_detail"}, {"收益分析", "income_manage"}, {"交易记录", "trade_record"}};
    // Ids follow the order of items: "交易记录" gets 2, and a click on it opens page 2 of
    // content_stack. A new entry needs its page and follower at the same position.
    int id = 0;
    for (const auto &item : items) {
        auto *button = new QToolButton(sidebar);
        button->setText(QString::fromUtf8(item.text));
        button->setIcon(QIcon(QStringLiteral(":/assets/images/%1.png").arg(QLatin1String(item.icon))));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setCheckable(true);
        button->setFixedSize(110, 70);
        button->setStyleSheet(nav_button_style);
        nav_layout->addWidget(button);
        nav_button_group->addButton(button, id++);
    }
    nav_layout->addStretch();

    auto *container = new QWidget(ledger_view);
    auto *container_layout = new QVBoxLayout(container);
    container_layout->setContentsMargins(0, 0, 0, 0);
    content_stack = new QStackedWidget(container);
    content_stack->setObjectName(QStringLiteral("content_stack"));
    content_stack->setStyleSheet(QStringLiteral("QStackedWidget {background: transparent;}"));
    holding_widget = new HoldingDetailWidget(this);
    profit_widget = new ProfitStatisticsWidget(this);
    transaction_widget = new TransactionRecordWidget(this);
    // The casts give the braced list a single element type, which the range-for needs to deduce
    // it. The order here fixes the page indexes.
    for (BasicWidget *page :
         {static_cast<BasicWidget *>(holding_widget), static_cast<BasicWidget *>(profit_widget),
          static_cast<BasicWidget *>(transaction_widget)}) {
        forward_status(page);
        content_stack->addWidget(page);
    }
    container_layout->addWidget(content_stack, 1);
    // Likewise for the ledger's pages: the analysis page's room does not make the others scroll.
    const auto room_for_current = [this](int current) {
        // Only the height follows the current page. The width stays Preferred for all pages, so
        // the stack asks for the widest of them and its width request does not depend on which
        // page is open.
        for (int i = 0; i < content_stack->count(); ++i)
            content_stack->widget(i)->setSizePolicy(
                QSizePolicy::Preferred, i == current ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    };
    // Called by hand because the pages were added before the connection below, so the
    // currentChanged signal of the first addWidget has already passed.
    room_for_current(content_stack->currentIndex());
    connect(content_stack, &QStackedWidget::currentChanged, this, room_for_current);
    view_layout->addWidget(sidebar);
    view_layout->addWidget(scrolled(container, QStringLiteral("ledger_scroll")), 1);
    main_stack->addWidget(ledger_view);
    // Adding a second page leaves index 0 current and emits no currentChanged, so the slot above
    // has not seen this page; without this line it would count towards the stack's size until the
    // first switch.
    ledger_view->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);

    // What the followers reload on their own account tells a failure on its page only.
    summary_follower_ = new LedgerChangeFollower(
        account_summary_widget, [this] { account_summary_widget->refresh(); },
        [this] { account_summary_widget->refresh_after_change(); });
    // The first callback is the reload the user asked for, the second the one the program starts
    // itself. Position 0 must stay the holdings page, as in content_stack.
    page_followers_[0] = new LedgerChangeFollower(
        holding_widget, [this] { holding_widget->refresh(); },
        [this] { holding_widget->refresh(AnnouncedReload::unasked()); });
    page_followers_[1] = new LedgerChangeFollower(
        profit_widget, [this] { profit_widget->refresh(); }, [this] { profit_widget->refresh_unasked(); });
    page_followers_[2] = new LedgerChangeFollower(
        transaction_widget, [this] { transaction_widget->refresh(); },
        [this] { transaction_widget->refresh(AnnouncedReload::unasked()); });
    // The page passes itself as the source, so that on_ledger_data_changed leaves out the page
    // that made the change.
    connect(holding_widget, &HoldingDetailWidget::ledger_data_changed, this,
            [this](services::LedgerId ledger) { on_ledger_data_changed(holding_widget, ledger); });
    connect(transaction_widget, &TransactionRecordWidget::ledger_data_changed, this,
            [this](services::LedgerId ledger) { on_ledger_data_changed(transaction_widget, ledger); });

    connect(nav_button_group, &QButtonGroup::idClicked, this,
            &FundLedgerWidget::on_nav_button_group_id_clicked);
    connect(ledger_selector, &LedgerSelectorWidget::ledger_changed, this,
            &FundLedgerWidget::on_ledger_changed);
    connect(ledger_selector, &LedgerSelectorWidget::refresh_failed, this,
            &FundLedgerWidget::on_refresh_failed);
    // setChecked does not emit idClicked, so choosing the first page here starts no load.
    nav_button_group->button(0)->setChecked(true);
    content_stack->setCurrentIndex(0);
}

void FundLedgerWidget::refresh()
{
    // Only the selector is asked to load; the page's own figures follow when its ledger_changed
    // signal reaches on_ledger_changed.
    ledger_selector->load_ledgers();
}

void FundLedgerWidget::refresh_current_page(bool unasked)
{
    const int index = content_stack->currentIndex();
    // currentIndex is -1 for an empty stack; the check keeps the index within page_followers_.
    if (index >= 0 && index < 3) {
        if (unasked)
            page_followers_[index]->follow();
        else
            page_followers_[index]->reload();
    }
}

void FundLedgerWidget::on_ledger_data_changed(QWidget *source, services::LedgerId ledger)
{
    // The pages' own copies first, so that a page reloaded now loads what it holds stale.
    if (source != holding_widget)
        holding_widget->ledger_changed_elsewhere(ledger);
    // Told whichever ledger changed and without a source check, since this page is not connected
    // as a source of changes.
    profit_widget->ledger_changed_elsewhere(ledger);
    // The totals over every ledger are outdated from now until the summary's next load.
    account_summary_widget->mark_outdated();
    const services::OptionalLedgerId page_ledgers[3] = {holding_widget->ledger_id, profit_widget->ledger_id,
                                                        transaction_widget->ledger_id};
    for (int index = 0; index < 3; ++index) {
        // Pages sit in content_stack unwrapped, so the pointer can be compared with source. If the
        // transactions page changes ledger A while all three hold A, followers 0 and 1 are told
        // and 2 is not. A page without a ledger has an empty id, which equals no ledger.
        if (content_stack->widget(index) != source && page_ledgers[index] == ledger)
            page_followers_[index]->changed();
    }
    summary_follower_->changed();
}

void FundLedgerWidget::on_refresh_failed(const QString &reason)
{
    // "刷新" read neither the ledger list nor the page in view: its figures say so in place, and
    // the way back is "刷新" again.
    const auto retry = [this] { ledger_selector->retry_refresh(); };
    // Only the part in view is told of the failure; the early return keeps a hidden ledger page
    // from being marked while the summary shows.
    if (main_stack->currentIndex() == 0) {
        account_summary_widget->refresh_failed(reason, retry);
        return;
    }
    switch (content_stack->currentIndex()) {
    case 0:
        holding_widget->refresh_failed(reason, retry);
        break;
    case 1:
        profit_widget->refresh_failed(reason, retry);
        break;
    case 2:
        transaction_widget->refresh_failed(reason, retry);
        break;
    default:
        break;
    }
}

void FundLedgerWidget::on_nav_button_group_id_clicked(int idx)
{
    // The switch comes first because refresh_current_page reads the stack's current index. A click
    // on the button already checked also arrives here and reloads the same page.
    content_stack->setCurrentIndex(idx);
    refresh_current_page();
}

void FundLedgerWidget::on_ledger_changed(services::OptionalLedgerId ledger_id)
{
    current_ledger_id = ledger_id;
    // After a change of the ledgers (a ledger deleted or renamed, its late end, the look after a
    // cut) the selector chose again on its own: those loads raise no box.
    const bool unasked = ledger_selector->choosing_after_change();
    // An empty id means the summary. The return below leaves the ledger pages with their previous
    // id, so a later change of that ledger still matches them in on_ledger_data_changed.
    if (!ledger_id) {
        main_stack->setCurrentIndex(0);
        if (unasked)
            summary_follower_->follow();
        else
            summary_follower_->reload();
        return;
    }
    main_stack->setCurrentIndex(1);
    // All three pages get the id before the reload, which would otherwise read the previous
    // ledger. For the holdings page this only clears the old data, and does nothing if the id is
    // the same; the load itself comes from refresh_current_page.
    holding_widget->set_ledger_id(ledger_id);
    profit_widget->set_ledger_id(ledger_id);
    transaction_widget->set_ledger_id(ledger_id);
    refresh_current_page(unasked);
}
