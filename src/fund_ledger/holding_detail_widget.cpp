#include "fund_ledger/holding_detail_widget.h"

#include "components/control_style.h"
#include "components/fund_archive_lookup.h"
#include "fund_ledger/fitted_tree_widget.h"
#include "fund_ledger/ledger_loads.h"
#include "fund_ledger/summary_item_widget.h"
#include "services/content_type.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QNetworkReply>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString button_style = QStringLiteral("QPushButton{border:1px solid #083133;padding:8px 16px;"
                                            "background-color:#031C20;color:white;}"
                                            "QPushButton::hover{background-color:#027E86;}"
                                            "QPushButton::indicator{width:0px;height:0px;}"
                                            "QPushButton:checked{background-color:#027E86;color:white;}");

const QString group_tree_style = QStringLiteral(
    "QTreeWidget{font-size:12px;font-family:微软雅黑;border-style:outset;color:#ffffff;"
    "border-radius:5px;padding:1px 2px;border-bottom:1px solid #404040;}"
    "QTreeView{background:#000000;gridline-color:#404040;font-size:12px;}"
    "QTreeView::item{height:25px;padding:2px;border-left:transparent;border-top:transparent;"
    "border-right:transparent;border-bottom:1px solid #404040;}"
    "QTreeView::branch{border-bottom:1px solid #404040;border-right:transparent;"
    "border-left:transparent;border-top:transparent;}"
    "QTreeView::item::hover{height:25px;padding:2px;background-color:#001C21;}"
    "QTreeView::item::selected{height:25px;padding:2px;background-color:#001C21;color:#ffffff;}"
    "QTreeView::branch:has-children:!has-siblings:closed,"
    "QTreeView::branch:closed:has-children:has-siblings{border-image:none;"
    "image:url(:/assets/images/right32.png);}"
    "QTreeView::branch:open:has-children:!has-siblings,"
    "QTreeView::branch:open:has-children:has-siblings{border-image:none;"
    "image:url(:/assets/images/down32.png);}"
    "QHeaderView::section{background-color:#001C21;color:#cccccc;padding:6px 4px;"
    "border:1px solid #022E2F;font-size:12px;font-family:微软雅黑;text-align:center;}"
    "QHeaderView::section:first{border-left:1px solid #022E2F;}");

} // namespace

HoldingDetailWidget::HoldingDetailWidget(QWidget *parent) : BasicWidget(parent)
{
    archive_lookup_ = new FundArchiveLookup(this);
    archive_lookup_->set_status_text(QStringLiteral("查询基金档案响应失败."));
    archive_lookup_->set_content_type(services::ContentType::Json);
    init_ui();
    load_style();
    watch_pending();
    // A click on a failed load reads the same ledger again, keeping the chosen holding: the
    // holdings view, or the chosen holding's records.
    holdings_view_load_ = ledger_loads::view_load(holding_tree, this, [this] { refresh(); });
    records_view_load_ = ledger_loads::view_load(transaction_tree, this, [this] {
        if (const std::optional<services::LedgerHolding> holding = current_holding())
            fetch_fund_transactions(holding->fund_code);
        else
            hide_records();
    });
}

HoldingDetailWidget::~HoldingDetailWidget() = default;

void HoldingDetailWidget::init_ui()
{
    auto *layout = new QVBoxLayout(this);

    auto *summary_layout = new QHBoxLayout();
    // Little room below the tiles: beside the log dock on a laptop screen the holdings and a
    // holding's records below them keep their rows in view without the page scrolling.
    summary_layout->setContentsMargins(10, 10, 10, 4);
    summary_layout->setSpacing(20);
    // No figure until the ledger's holdings are read (show_no_totals).
    const QString none = QStringLiteral("--");
    total_asset_widget = new SummaryItemWidget(QStringLiteral("总资产"), none);
    total_profit_widget = new SummaryItemWidget(QStringLiteral("总收益"), none);
    total_profit_rate_widget = new SummaryItemWidget(QStringLiteral("总收益率"), none);
    daily_profit_widget = new SummaryItemWidget(QStringLiteral("日收益"), none);
    for (SummaryItemWidget *item :
         {total_asset_widget, total_profit_widget, total_profit_rate_widget, daily_profit_widget}) {
        item->setMinimumWidth(150);
        summary_layout->addWidget(item);
    }
    summary_layout->addStretch();

    mode_combo = new QComboBox();
    mode_combo->addItems(
        {QStringLiteral("列表显示"), QStringLiteral("分组显示"), QStringLiteral("分类显示")});
    mode_combo->setCurrentIndex(0);
    connect(mode_combo, &QComboBox::currentIndexChanged, this, &HoldingDetailWidget::on_mode_changed);
    auto *mode_layout = new QHBoxLayout();
    mode_layout->addWidget(mode_combo);
    summary_layout->addLayout(mode_layout);
    summary_layout->setAlignment(mode_layout, Qt::AlignBottom);

    auto *button_layout = new QHBoxLayout();
    button_layout->setContentsMargins(10, 0, 10, 10);
    button_layout->setSpacing(10);
    struct ActionButton
    {
        QPushButton **field;
        const char *text;
        const char *icon;
        void (HoldingDetailWidget::*slot)();
    };
    const ActionButton buttons[] = {
        {&btn_add, "添加基金", ":/assets/images/add_white.png", &HoldingDetailWidget::on_add},
        {&btn_increase, "加仓", ":/assets/images/buy_white.png", &HoldingDetailWidget::on_increase},
        {&btn_redeem, "赎回", ":/assets/images/sell_white.png", &HoldingDetailWidget::on_redeem},
        {&btn_convert, "转换", ":/assets/images/convert_white.png", &HoldingDetailWidget::on_convert},
        {&btn_dividend, "分红", nullptr, &HoldingDetailWidget::on_dividend},
        {&btn_delete, "删除", ":/assets/images/delete_white.png", &HoldingDetailWidget::on_delete},
        {&btn_manage_group, "管理分组", nullptr, &HoldingDetailWidget::on_manage_group},
    };
    for (const ActionButton &entry : buttons) {
        auto *button = new QPushButton(QString::fromUtf8(entry.text));
        if (entry.icon)
            button->setIcon(QIcon(QString::fromUtf8(entry.icon)));
        button->setStyleSheet(button_style);
        connect(button, &QPushButton::clicked, this, entry.slot);
        button_layout->addWidget(button, 0, Qt::AlignBottom);
        *entry.field = button;
    }
    button_layout->addStretch();

    layout->addLayout(summary_layout);
    // The actions sit above the lists, so the records panel opening below the holdings moves none
    // of them, and they stay in view however many holdings the list shows.
    layout->addLayout(button_layout);

    holding_tree = new FittedTreeWidget(this);
    holding_tree->setHeaderLabels({QStringLiteral("基金代码"), QStringLiteral("基金名称"),
                                   QStringLiteral("持有份额"), QStringLiteral("成本"), QStringLiteral("市值"),
                                   QStringLiteral("持仓收益"), QStringLiteral("持仓收益率"),
                                   QStringLiteral("日盈亏"), QStringLiteral("日盈亏率"),
                                   QStringLiteral("最新净值"), QStringLiteral("净值日期")});
    holding_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(holding_tree, &QTreeWidget::customContextMenuRequested, this,
            &HoldingDetailWidget::on_context_menu);
    connect(holding_tree, &QTreeWidget::itemClicked, this, &HoldingDetailWidget::on_holding_item_clicked);
    layout->addWidget(holding_tree);

    transaction_tree = new QTreeWidget(this);
    transaction_tree->setHeaderLabels(
        {QStringLiteral("交易类型"), QStringLiteral("交易时间"), QStringLiteral("确认时间"),
         QStringLiteral("交易金额"), QStringLiteral("确认份额"), QStringLiteral("当日净值"),
         QStringLiteral("交易费用"), QStringLiteral("交易状态"), QStringLiteral("目标基金代码"),
         QStringLiteral("目标基金名称"), QStringLiteral("目标交易金额"), QStringLiteral("目标确认份额")});
    transaction_tree->hide();
    transaction_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(transaction_tree, &QTreeWidget::customContextMenuRequested, this,
            &HoldingDetailWidget::show_context_menu);
    layout->addWidget(transaction_tree);
}

void HoldingDetailWidget::load_style()
{
    for (QTreeWidget *tree : {holding_tree, transaction_tree}) {
        ControlStyle::apply_table_style(tree);
        ControlStyle::apply_vscroll_style(tree->verticalScrollBar());
        ControlStyle::apply_hscroll_style(tree->horizontalScrollBar());
    }
}

void HoldingDetailWidget::set_table_group_style()
{
    holding_tree->setStyleSheet(group_tree_style);
}

bool HoldingDetailWidget::has_ledger() const
{
    return ledger_id.has_value();
}

void HoldingDetailWidget::on_mode_changed(int index)
{
    reopen_records_for_.reset();
    if (!has_ledger())
        return;
    if (index != 1) {
        // A group reply still under way must not draw the groups over this view: its request goes.
        groups_generation_.supersede(groups_load_);
    }
    // The records panel closes as the view changes (a grouped view rebuilt keeps it only for a
    // holding chosen while it loads).
    if (index != 0)
        transaction_tree->hide();
    if (index == 0) {
        ControlStyle::apply_table_style(holding_tree);
        fetch_holdings();
    } else if (index == 1) {
        set_table_group_style();
        fetch_groups();
    } else if (index == 2) {
        set_table_group_style();
        if (!holdings_stale_) {
            // A holdings load under way goes on: its reply regroups the categories.
            display_holdings_by_type();
            return;
        }
        // The cache is older than a change, or holds nothing of this ledger yet: the categories
        // of what the service holds now, and meanwhile no rows of another view.
        show_empty_categories();
        if (!holdings_loading_)
            fetch_holdings();
    }
}

void HoldingDetailWidget::set_ledger_id(services::OptionalLedgerId id)
{
    if (ledger_id && ledger_id == id)
        return;
    ledger_id = id;
    // The adds on their way are those of the ledger shown.
    offer_adds();
    // Nothing of the previous ledger stays on screen or in the cache: the category view and the
    // "添加基金" check read holding_list. Replies for the previous ledger are dropped.
    mark_holdings_stale();
    groups_generation_.supersede(groups_load_);
    transaction_generation_.supersede(transaction_load_);
    reopen_records_for_.reset();
    clear_views();
}

void HoldingDetailWidget::mark_holdings_stale()
{
    holdings_stale_ = true;
    // A load sent before the change brings the holdings from before it: it is aborted.
    holdings_generation_.supersede(holdings_load_);
    holdings_loading_ = false;
}

void HoldingDetailWidget::ledger_changed_elsewhere(services::LedgerId changed)
{
    if (ledger_id && *ledger_id == changed) {
        mark_holdings_stale();
        // What the page shows is older than the change, as after a change made here: the tiles read
        // "--" and the rows are covered until the reload is read (they stay below, so the chosen
        // holding is kept).
        mark_outdated();
    }
    emit ledger_outdated(changed);
}

void HoldingDetailWidget::reload_after_change(services::LedgerId changed,
                                              const std::shared_ptr<AnnouncedReload> &announced)
{
    if (ledger_id && *ledger_id == changed) {
        mark_holdings_stale();
        const std::optional<RowKey> selected = current_row_key();
        // The records panel of the chosen holding stays where it is, covered until its records are
        // read again: the list keeps its height, so the chosen row stays where the user left it.
        const bool keep_records = transaction_tree->isVisible() && selected.has_value();
        mark_outdated();
        reload_views(announced, keep_records);
        if (keep_records) {
            reopen_records_for_ = selected->fund_code;
            reopen_announced_ = announced;
        }
    }
    emit ledger_outdated(changed);
    emit ledger_data_changed(changed);
}

AnnouncedReload::Reload HoldingDetailWidget::change_reload()
{
    if (!ledger_id)
        return [this](const std::shared_ptr<AnnouncedReload> &announced) { refresh(announced); };
    return [this, changed = *ledger_id](const std::shared_ptr<AnnouncedReload> &announced) {
        reload_after_change(changed, announced);
    };
}

bool HoldingDetailWidget::holdings_had_figures() const
{
    return holding_tree->topLevelItemCount() > 0 ||
           holdings_view_load_->state() == ViewLoad::State::Outdated || !holding_list.isEmpty();
}

void HoldingDetailWidget::show_reload_failed()
{
    // The rows stay below the failure, not readable, so the chosen holding is chosen again when
    // the view is read again; the cache is stale, the tiles know nothing.
    holdings_stale_ = true;
    hide_records();
    show_no_totals();
}

void HoldingDetailWidget::refresh_failed(const QString &reason, std::function<void()> retry)
{
    show_reload_failed();
    ledger_loads::failed_with_retry(
        holdings_view_load_, reason, std::move(retry), [this] { refresh(); }, true);
}

void HoldingDetailWidget::mark_outdated()
{
    show_no_totals();
    holdings_view_load_->outdated();
    if (transaction_tree->isVisible())
        records_view_load_->outdated();
}

void HoldingDetailWidget::hide_records()
{
    // The keyboard stays on the holdings, never on a row's "详情" button (which would make that
    // row current).
    if (transaction_tree->hasFocus())
        holding_tree->setFocus(Qt::OtherFocusReason);
    transaction_tree->hide();
    ledger_loads::reset(records_view_load_);
}

void HoldingDetailWidget::clear_views()
{
    holding_list.clear();
    holding_tree->clear();
    rows_view_ = -1;
    ledger_loads::reset(holdings_view_load_);
    transaction_tree->clear();
    transaction_tree->hide();
    show_no_totals();
}

void HoldingDetailWidget::refresh(const std::shared_ptr<AnnouncedReload> &announced)
{
    reload_views(announced, false);
}

void HoldingDetailWidget::reload_views(const std::shared_ptr<AnnouncedReload> &announced, bool keep_records)
{
    if (!has_ledger())
        return;
    if (!keep_records) {
        hide_records();
        reopen_records_for_.reset();
    }
    const int mode = mode_combo->currentIndex();
    if (mode == 1)
        fetch_groups(announced);
    else
        fetch_holdings(announced); // mode 2 regroups the new holdings when they arrive
}
