/*
 * Three requests fill this tab: the manager's profile, the manager's facts, and the funds now
 * managed. Profile and facts share one view and one loading sign, so their failed and in-flight
 * flags are combined in intro_read_ended(), which ends the sign once both reads have succeeded.
 * The funds table has a sign of its own. query_data() opens a round and starts the three reads,
 * while a click on a failure repeats just what failed. Late replies are dropped by a generation
 * kept per read.
 */
#include "fund_manager_widget.h"

#include "detail_window_parts.h"
#include "record_columns.h"
#include "trend_tab_parts.h"

#include "components/load_round.h"
#include "components/remote_image_control.h"
#include "components/view_load.h"

#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkReply>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <optional>

namespace fund_detail {

namespace {

const QString title_style = QStringLiteral("font-size:16px; font-weight:bold;");

// Returned without a parent; the caller has to add it to a layout, which then gives it one.
QFrame *line(QFrame::Shape shape)
{
    auto *frame = new QFrame;
    frame->setFrameShape(shape);
    frame->setFrameShadow(QFrame::Sunken);
    return frame;
}

// The profile and manager reads show a failed status or code in a box; a failed transfer and a
// body that is not a JSON object are told in place only.
detail_window::TabBox manager_failure_box(const services::Failure &failure)
{
    // The stage decides the box: Status and Envelope get one, other stages leave the message in
    // place as the only sign of the failure.
    return failure.stage == services::Stage::Status || failure.stage == services::Stage::Envelope
               ? detail_window::TabBox::abnormal()
               : detail_window::TabBox::none();
}

// A failure of the profile or manager read with its reason. Those reads' calls name no failed
// transfer of their own (a reply without a whole answer has no box): in place it says the reads'
// text with the reason, not "未知错误" or what of a cut body could not be read.
services::Failure intro_failure(const services::Failure &failure, QNetworkReply *reply)
{
    return trend_tab::with_reason(failure, reply, QStringLiteral("查询基金经理信息失败."));
}

// The columns of the current funds: position, code, abbreviation and the five period ranks ("--"
// where the fund has none).
const record_columns::Columns<services::ManagedFund> &fund_columns()
{
    using Fund = services::ManagedFund;
    // Makes the reader for one rank column. k is captured by value because the reader runs long
    // after this call has returned. A fund with three ranks shows them in the first three columns
    // and "--" in the last two.
    auto rank = [](int k) {
        return [k](const Fund &fund, int) {
            return k < fund.ranks.size() ? fund.ranks.at(k) + QStringLiteral("%") : QStringLiteral("--");
        };
    };
    // The position is printed as it is passed in, and set_manager_funds() counts from 0.
    static const record_columns::Columns<Fund> columns = {
        {QStringLiteral("序号"), 80, [](const Fund &, int position) { return QString::number(position); }},
        {QStringLiteral("基金代码"), 100, [](const Fund &fund, int) { return fund.fund_code; }},
        {QStringLiteral("基金简称"), 180, [](const Fund &fund, int) { return fund.fund_abbr; }},
        {QStringLiteral("近三月"), 100, rank(0)},
        {QStringLiteral("近六月"), 100, rank(1)},
        {QStringLiteral("近一年"), 100, rank(2)},
        {QStringLiteral("近两年"), 100, rank(3)},
        {QStringLiteral("今年来"), 100, rank(4)},
    };
    return columns;
}

} // namespace

FundManagerWidget::FundManagerWidget(const QString &fund_code_, QWidget *parent)
    : QWidget(parent), fund_code(fund_code_)
{
    init_ui();
}

void FundManagerWidget::init_ui()
{
    auto *layout_main = new QVBoxLayout(this);
    layout_main->setContentsMargins(5, 5, 5, 5);

    auto *label_title = new QLabel(QStringLiteral("现任基金经理简介"), this);
    label_title->setStyleSheet(title_style);
    layout_main->addWidget(label_title);
    layout_main->addWidget(line(QFrame::HLine));

    // Container of the avatar, name, facts and resume, which are filled by two reads but covered
    // by one sign.
    intro = new QWidget(this);
    auto *layout_intro = new QHBoxLayout(intro);
    layout_intro->setContentsMargins(0, 0, 0, 0);
    auto *layout_avatar = new QVBoxLayout;
    label_avatar = new RemoteImageControl(this);
    label_name = detail_window::plain_label(QString(), this);
    layout_avatar->addWidget(label_avatar);
    layout_avatar->addWidget(label_name, 0, Qt::AlignHCenter);
    layout_intro->addLayout(layout_avatar, 1);

    facts_box_ = new QWidget(intro);
    auto *layout_score = new QFormLayout(facts_box_);
    layout_score->setContentsMargins(0, 0, 0, 0);
    label_total_working_time = detail_window::plain_label(QString(), this);
    label_current_company = detail_window::plain_label(QString(), this);
    label_current_total_asset = detail_window::plain_label(QString(), this);
    label_current_total_asset->setStyleSheet(QStringLiteral("color:red; font-size:14px; font-weight:bold;"));
    label_best_income = detail_window::plain_label(QString(), this);
    layout_score->addRow(QStringLiteral("累计任职时间:"), label_total_working_time);
    layout_score->addRow(QStringLiteral("现任基金公司:"), label_current_company);
    layout_score->addRow(QStringLiteral("现任基金资产总规模:"), label_current_total_asset);
    layout_score->addRow(QStringLiteral("在管基金最佳任期回报:"), label_best_income);
    layout_intro->addWidget(facts_box_, 2);
    layout_intro->addWidget(line(QFrame::VLine));

    label_intro = detail_window::plain_label(QString(), this);
    label_intro->setWordWrap(true);
    label_intro->setAlignment(Qt::AlignTop);
    // The stretch factors 1, 2 and 7 divide the width among avatar, facts and resume, so of 1000
    // spare pixels the resume gets about 700.
    layout_intro->addWidget(label_intro, 7);
    layout_main->addWidget(intro);
    layout_main->addSpacing(10);

    auto *label_table = new QLabel(QStringLiteral("现任基金业绩与排名详情"), this);
    label_table->setStyleSheet(title_style);
    layout_main->addWidget(label_table);
    manager_table = build_manager_list_table();
    layout_main->addWidget(manager_table);
    // The retry goes through reload_intro() because this view stands for two reads, and the one
    // that succeeded need not run again.
    intro_view_load = detail_window::tab_load(intro, [this] { reload_intro(); });
    funds_view_load = detail_window::tab_load(
        manager_table, [this] { request_query_get_fund_manager_current_funds_by_fund_code(fund_code); });
    // The three reads fail together when the service does: one box for them.
    round_ = new LoadRound(this);
    // Both views have to join before query_data() begins a round, which is why this is done during
    // construction.
    round_->join(intro_view_load);
    round_->join(funds_view_load);
}

// Repeats the failed reads alone: if the facts failed and the profile arrived, just the facts are
// requested. It does not begin a new round, as query_data() does.
void FundManagerWidget::reload_intro()
{
    // Both flags are copied before a request starts, so nothing the first request sets off can
    // change the decision about the second.
    const bool profile = profile_failed_;
    const bool facts = facts_failed_;
    if (profile)
        request_query_fund_manager_basic_info(fund_code);
    if (facts)
        request_query_get_fund_manager_by_fund_code(fund_code);
}

// Common end of the profile and facts reads. The references are the calling read's own flags, and
// a null failure means success. If the profile arrives while the facts still run, the sign stays;
// the facts' success then ends it. If the facts had failed first, the profile's success leaves
// their failure standing.
void FundManagerWidget::intro_read_ended(bool &failed_flag, bool &in_flight, bool shown,
                                         const services::Failure *failure)
{
    // Both flags are updated before the test below, which looks at the members they refer to;
    // otherwise the last read would still count as running.
    in_flight = false;
    failed_flag = failure != nullptr;
    if (failure)
        trend_tab::tell_failure(intro_view_load, *failure, shown, manager_failure_box(*failure));
    else if (!profile_failed_ && !facts_failed_ && !profile_in_flight_ && !facts_in_flight_)
        detail_window::load_done(intro_view_load);
}

QTreeWidget *FundManagerWidget::build_manager_list_table()
{
    auto *table = new QTreeWidget(this);
    table->setAlternatingRowColors(true);
    record_columns::set_up(table, fund_columns());
    // Pressing a row does nothing.
    connect(table, &QTreeWidget::pressed, this, [] {});
    return table;
}

// begin() comes first, so that the failures of the three reads below fall into the same round.
void FundManagerWidget::query_data()
{
    round_->begin();
    request_query_fund_manager_basic_info(fund_code);
    request_query_get_fund_manager_by_fund_code(fund_code);
    request_query_get_fund_manager_current_funds_by_fund_code(fund_code);
}

void FundManagerWidget::request_query_fund_manager_basic_info(const QString &code)
{
    // The load it replaces is aborted, so a hung one frees its connection.
    const int generation = profile_generation_.supersede(profile_load_);
    // Set before the fetch: while it is true, a success of the facts read cannot end the sign they
    // share.
    profile_in_flight_ = true;
    detail_window::load_started(intro_view_load);
    profile_load_ = services::fetch_fund_manager_profile(
        code, this,
        [this, generation](const services::FundManagerProfile &profile) {
            if (!profile_generation_.is_current(generation))
                return;
            intro_read_ended(profile_failed_, profile_in_flight_, profile_shown_, nullptr);
            set_manager_info(profile);
            // Stays true from the first success on, so a later failure is told as one over content
            // that is already shown.
            profile_shown_ = true;
        },
        [this, generation](const services::Failure &failure) {
            if (!profile_generation_.is_current(generation))
                return;
            // The generation is current here, so profile_load_ has not been replaced by a newer
            // load and can be used to find the reason.
            const services::Failure told = intro_failure(failure, profile_load_.data());
            intro_read_ended(profile_failed_, profile_in_flight_, profile_shown_, &told);
        });
    // The sign over the view it shares with the facts read goes when the handlers say so, once
    // neither read runs: following this reply alone would take it away while the other runs.
}

void FundManagerWidget::request_query_get_fund_manager_by_fund_code(const QString &code)
{
    // The load it replaces is aborted, so a hung one frees its connection.
    const int generation = manager_generation_.supersede(facts_load_);
    // The counterpart of the profile's flag: it keeps the sign up if the profile arrives first.
    facts_in_flight_ = true;
    detail_window::load_started(intro_view_load);
    facts_load_ = services::fetch_fund_manager_facts(
        code, this,
        [this, generation](const std::optional<services::FundManagerFacts> &facts) {
            if (!manager_generation_.is_current(generation))
                return;
            // Ends the read before the content is looked at, so a reply without facts also counts
            // as a success.
            intro_read_ended(facts_failed_, facts_in_flight_, facts_shown_, nullptr);
            // Without facts the labels keep what they had, and facts_shown_ is not set, since
            // nothing was filled in.
            if (facts) {
                set_manager_score(*facts);
                facts_shown_ = true;
            }
        },
        [this, generation](const services::Failure &failure) {
            if (!manager_generation_.is_current(generation))
                return;
            const services::Failure told = intro_failure(failure, facts_load_.data());
            intro_read_ended(facts_failed_, facts_in_flight_, facts_shown_, &told);
        });
    // Not followed either: see the profile read.
}

void FundManagerWidget::request_query_get_fund_manager_current_funds_by_fund_code(const QString &code)
{
    // The load it replaces is aborted, so a hung one frees its connection.
    const int generation = funds_generation_.supersede(funds_load_);
    // This view has a single read, so the sign can be started, ended and followed directly,
    // without the flags the shared view needs.
    detail_window::load_started(funds_view_load);
    funds_load_ = services::fetch_manager_current_funds(
        code, this,
        [this, generation](const QList<services::ManagedFund> &funds) {
            if (!funds_generation_.is_current(generation))
                return;
            detail_window::load_done(funds_view_load);
            // An empty answer ends the loading but leaves the funds already listed.
            if (!funds.isEmpty())
                set_manager_funds(funds);
        },
        [this, generation](const services::Failure &failure) {
            if (!funds_generation_.is_current(generation))
                return;
            // Unlike the profile and facts reads, this one asks for a box whatever the stage of
            // the failure.
            trend_tab::tell_failure(
                funds_view_load,
                trend_tab::with_reason(failure, funds_load_.data(), QStringLiteral("查询基金信息失败.")),
                manager_table->topLevelItemCount() > 0, detail_window::TabBox::abnormal());
        });
    detail_window::follow(funds_view_load, funds_load_.data());
}

// Replaces the three fields together, so an empty name or resume clears the text of an earlier
// load.
void FundManagerWidget::set_manager_info(const services::FundManagerProfile &manager_info)
{
    label_avatar->set_url(manager_info.avatar);
    label_name->setText(manager_info.name);
    label_intro->setText(manager_info.resume);
}

// Counts a year as 365 days and ignores leap days: 364 gives "364天", 730 gives "2年" and 800 gives
// "2年又70天". Zero gives "0天".
QString FundManagerWidget::tenure_text(long long d)
{
    if (d < 365)
        return QString::number(d) + QStringLiteral("天");
    const long long years = d / 365;
    if (d % 365 == 0)
        return QString::number(years) + QStringLiteral("年");
    return QString::number(years) + QStringLiteral("年又") + QString::number(d % 365) + QStringLiteral("天");
}

void FundManagerWidget::set_manager_score(const services::FundManagerFacts &manager_info)
{
    // An unknown tenure leaves the label as it was, empty on the first load, instead of printing a
    // zero.
    if (manager_info.experience_days)
        label_total_working_time->setText(tenure_text(*manager_info.experience_days));
    label_current_company->setText(manager_info.company);
    // The unit is added to whatever text came, so an empty amount shows the bare unit.
    label_current_total_asset->setText(manager_info.total_assets + QStringLiteral("亿元"));
    label_best_income->setText(manager_info.best_returns + QStringLiteral("%"));
    // The colour follows the numeric value, not the text: red for a gain or zero, green for a
    // loss, as is usual on Chinese markets. Without a number the previous style stays.
    if (manager_info.best_returns_value) {
        label_best_income->setStyleSheet(
            *manager_info.best_returns_value >= 0
                ? QStringLiteral("color:red; font-size:14px; font-weight:bold;")
                : QStringLiteral("color:green; font-size:14px; font-weight:bold;"));
    }
}

void FundManagerWidget::set_manager_funds(const QList<services::ManagedFund> &fund_list)
{
    QList<QTreeWidgetItem *> items;
    int position = 0;
    // The position goes up after it is passed, so the first fund gets 0. The new items have no
    // owner until the table takes them below.
    for (const services::ManagedFund &entry : fund_list)
        items.append(record_columns::fill(new QTreeWidgetItem, fund_columns(), entry, position++));
    // Painting is off while the rows are exchanged, so the empty state in between is not drawn.
    manager_table->setUpdatesEnabled(false);
    // Deletes the old items; pointers to them are invalid from here on.
    manager_table->clear();
    manager_table->addTopLevelItems(items);
    manager_table->setUpdatesEnabled(true);
}

} // namespace fund_detail
