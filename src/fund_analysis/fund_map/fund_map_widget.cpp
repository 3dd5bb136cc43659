#include "fund_analysis/fund_map/fund_map_widget.h"

#include "common/utils.h"
#include "components/control_style.h"
#include "components/list_failure.h"
#include "components/view_load.h"
#include "fund_analysis/fund_map/tree_map_widget_v2.h"
#include "services/failure.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkReply>
#include <QPointer>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

const QString all_companies = QStringLiteral("全部基金公司");

std::optional<QString> company_name(const services::CompanyScale &row)
{
    if (!row.company_is_text || !row.company || row.company->isEmpty())
        return std::nullopt;
    return row.company;
}

// The ranking size of a row: its company size when that is a finite number, else the sum of the
// sizes its funds have, else 0.
double ranking_size(const services::CompanyScale &row)
{
    if (row.company_size && std::isfinite(*row.company_size))
        return *row.company_size;
    double sum = 0.0;
    for (const services::FundScale &fund : row.funds)
        sum += fund.size.value_or(0.0);
    return sum;
}

} // namespace

FundMapWidget::FundMapWidget(PageHost *host, QWidget *parent) : BasicWidget(parent), host_(host)
{
    init_ui();
    load_style();
}

void FundMapWidget::init_ui()
{
    label_title = new QLabel(QStringLiteral("基金地图"), this);
    combo_company_list = new QComboBox(this);
    combo_company_list->setFixedWidth(200);
    combo_filter = new QComboBox(this);
    combo_filter->setFixedWidth(200);
    auto *head = new QHBoxLayout();
    head->addWidget(label_title);
    head->addStretch();
    head->addWidget(combo_filter);
    head->addWidget(combo_company_list);
    widget_tree_map = new TreemapWidgetV2(TreemapWidgetV2::Rows(), this);
    map_load_ = ViewLoad::of(widget_tree_map, this);
    map_load_->set_reload([this]() { refresh(); });
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(head, 1);
    layout->addWidget(widget_tree_map, 99);
}

void FundMapWidget::load_style()
{
    ControlStyle::apply_title_style(label_title);
    setStyleSheet(QStringLiteral("background-color: #f5f5f5;"));
}

void FundMapWidget::refresh()
{
    request_query_fund_company_scale();
}

FundMapWidget::~FundMapWidget()
{
    // The loader thread ends (its requests cut off, its manager gone) before anything of the page
    // goes: nothing it posts can reach a page that is gone.
    loader_thread_.stop();
}

void FundMapWidget::request_query_fund_company_scale()
{
    emit status_bar_text_changed(QStringLiteral("开始查询基金公司信息..."));
    // A map without companies says at once that they are on their way; a map shown stays readable
    // until the reply, under a badge once the wait is noticeable.
    if (widget_tree_map->companies().isEmpty())
        map_load_->set_has_figures(false);
    map_load_->start();
    const int generation = generation_.next();
    QObject *context = loader_thread_.context();
    QMetaObject::invokeMethod(
        context,
        [this, context, generation]() {
            // On the loader thread: the reply is checked and read here; what is shown is handed
            // back to the window's thread, whose page waits for this thread before it goes. The
            // load this one replaces is aborted first, so a hung one frees its connection.
            services::abort_calls(context);
            // The reply, for the reason of its failure (read here, on its own thread).
            auto sent = std::make_shared<QPointer<QNetworkReply>>();
            QNetworkReply *reply = services::fetch_fund_company_scale(
                context,
                [this, generation](const QList<services::CompanyScale> &rows) {
                    Loaded loaded{rows, company_entries(rows)};
                    QMetaObject::invokeMethod(
                        this,
                        [this, generation, loaded = std::move(loaded)]() {
                            handle_fund_company_scale_response(loaded, generation);
                        },
                        Qt::QueuedConnection);
                },
                [this, generation, sent](const services::Failure &failure) {
                    QMetaObject::invokeMethod(
                        this,
                        [this, generation, failure,
                         with_reason = failure_with_reason(failure, sent->data())]() {
                            if (!generation_.is_current(generation))
                                return;
                            // A box only over the page on screen; in place and on the status line
                            // with its reason, and no end text for a load that failed.
                            ViewLoad::Tell tell;
                            if (data)
                                tell.heading = ViewLoad::reload_failed_text();
                            tell_load_failure(map_load_, failure.text, with_reason, tell);
                        },
                        Qt::QueuedConnection);
                });
            *sent = reply;
            if (reply) {
                connect(reply, &QNetworkReply::downloadProgress, this,
                        [this, generation](qint64 received, qint64 total) {
                            if (generation_.is_current(generation))
                                update_fund_company_scale_progress(received, total);
                        });
            }
        },
        Qt::QueuedConnection);
}

void FundMapWidget::update_fund_company_scale_progress(qint64 received, qint64 total)
{
    if (total > 0)
        emit status_bar_progress_updated(QStringLiteral("查询基金公司规模:"),
                                         static_cast<int>(100 * received / total));
    if (received == total)
        emit status_bar_progress_finished();
}

void FundMapWidget::handle_fund_company_scale_response(const Loaded &loaded, int generation)
{
    if (!generation_.is_current(generation))
        return;
    emit status_bar_text_changed(QStringLiteral("查询基金公司规模信息列表完成."));
    if (loaded.rows.isEmpty()) {
        map_load_->empty(QStringLiteral("查询基金公司规模为空."));
        return;
    }
    map_load_->done();
    data = loaded.rows;
    handle_company_list(loaded.entries);
    widget_tree_map->set_raw_data(*data);
    if (!widget_tree_map->funds_shown())
        widget_tree_map->show_funds(true); // a reload resets the filter to its first entry
}

QList<QPair<QString, QString>> FundMapWidget::company_entries(const QList<services::CompanyScale> &rows)
{
    QList<QPair<QString, QString>> entries;
    for (const services::CompanyScale &row : rows) {
        const std::optional<QString> name = company_name(row);
        if (!name)
            continue;
        const QString initials = Utils::get_initials(*name);
        const QString initial = initials.isEmpty() ? QString() : initials.left(1).toUpper();
        entries.append({initial + QStringLiteral("-") + *name, *name});
    }
    // Plain code-point order of the whole text: initial first, then the name's code points.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto &a, const auto &b) { return a.first.toUcs4() < b.first.toUcs4(); });
    return entries;
}

QList<services::CompanyScale> FundMapWidget::top_companies(const QList<services::CompanyScale> &rows,
                                                           int count)
{
    std::vector<std::pair<double, const services::CompanyScale *>> ranked;
    for (const services::CompanyScale &row : rows)
        ranked.emplace_back(ranking_size(row), &row);
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<services::CompanyScale> top;
    for (size_t i = 0; i < ranked.size() && static_cast<int>(i) < count; ++i)
        top.append(*ranked[i].second);
    return top;
}

void FundMapWidget::handle_company_list(const QList<QPair<QString, QString>> &entries)
{
    {
        // A second load refills the combos without running their handlers or connecting twice.
        const QSignalBlocker block_companies(combo_company_list);
        const QSignalBlocker block_filter(combo_filter);
        combo_company_list->clear();
        combo_company_list->addItem(all_companies);
        for (const auto &[text, name] : entries)
            combo_company_list->addItem(text, name);
        combo_company_list->setCurrentIndex(0);
        combo_filter->clear();
        combo_filter->addItems({QStringLiteral("显示基金公司和基金"), QStringLiteral("仅显示基金公司"),
                                QStringLiteral("仅显示排名前10基金公司")});
        combo_filter->setCurrentIndex(0);
    }
    connect(combo_company_list, &QComboBox::currentTextChanged, this,
            &FundMapWidget::on_combo_company_list_current_text_changed, Qt::UniqueConnection);
    connect(combo_filter, &QComboBox::currentIndexChanged, this,
            &FundMapWidget::on_combo_filter_current_index_changed, Qt::UniqueConnection);
}

void FundMapWidget::on_combo_company_list_current_text_changed(const QString &text)
{
    if (!data)
        return;
    if (text == all_companies) {
        widget_tree_map->set_raw_data(*data);
        return;
    }
    // Matched on the name kept with the entry, not on the text less its first characters.
    const QString name = combo_company_list->currentData().toString();
    QList<services::CompanyScale> chosen;
    for (const services::CompanyScale &row : std::as_const(*data)) {
        if (company_name(row) == name)
            chosen.append(row);
    }
    widget_tree_map->set_raw_data(chosen);
}

void FundMapWidget::on_combo_filter_current_index_changed(int idx)
{
    if (!data)
        return;
    switch (idx) {
    case 0:
        widget_tree_map->set_raw_data(*data);
        widget_tree_map->show_funds(true);
        break;
    case 1:
        widget_tree_map->set_raw_data(*data);
        widget_tree_map->show_funds(false);
        break;
    case 2:
        widget_tree_map->set_raw_data(top_companies(*data));
        widget_tree_map->show_funds(true);
        break;
    default:
        break;
    }
}
