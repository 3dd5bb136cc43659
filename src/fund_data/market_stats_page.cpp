/*
 * Provides the shared body of the statistics pages: the header row, the table, and the life of a
 * load. A page calls begin_load, sends its request with the generation it got back, and passes the
 * reply to track_download. When the answer comes, the page ends the load through take_reply_rows
 * and append_rows, load_empty or load_failed. The generation keeps late signals of superseded
 * requests from touching the display, and the chosen row is carried from the old rows to the new
 * ones.
 */
#include "fund_data/market_stats_page.h"

#include "common/clock.h"
#include "components/custom_tree_widget_item.h"
#include "components/fund_list_cells.h"
#include "components/list_failure.h"
#include "components/next_page_footer.h"
#include "fund_data/page_frame.h"

#include <QBrush>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkReply>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace fund_data {

QStringList quarter_end_dates(int start_year, const QDate &today)
{
    QStringList dates;
    static const int months[] = {3, 6, 9, 12};
    for (int year = start_year; year <= today.year(); ++year) {
        for (const int month : months) {
            // The last day of the month is the day before the first of the next: for June, 1 June
            // becomes 1 July, then 30 June.
            const QDate end = QDate(year, month, 1).addMonths(1).addDays(-1);
            // Dates are made in ascending order, so the first one after today ends the whole list.
            // With today at 15 May 2024 the last entry is 20240331; a quarter end that is today
            // itself still counts.
            if (end > today)
                return dates;
            dates.append(end.toString(QStringLiteral("yyyyMMdd")));
        }
    }
    return dates;
}

QString period_text(const services::Value &value)
{
    if (!value.present() || value.text.isEmpty() || value.kind == services::Value::Kind::Other)
        return QStringLiteral("--");
    // Ten characters hold a date such as 2024-03-31 and cut off a time that follows it; shorter
    // texts stay whole.
    return value.text.left(10);
}

QString column_text(const StatsColumn &column, const services::Record &row, int number)
{
    switch (column.kind) {
    case StatsColumn::Kind::Number:
        return QString::number(number);
    case StatsColumn::Kind::Period:
        return period_text(row.value(column.key));
    case StatsColumn::Kind::Value:
        break;
    }
    const services::Value &value = row.value(column.key);
    // An object or a list has no place in a cell: "--", as on the list pages.
    if (value.kind == services::Value::Kind::Other)
        return QStringLiteral("--");
    // The suffix is added to "None" as well, whereas the "--" above returns without it.
    return (value.present() ? value.text : QStringLiteral("None")) + column.suffix;
}

QString left_out_rows_text(int count)
{
    return fund_list::left_out_text(count);
}

MarketStatsPage::MarketStatsPage(PageHost *host, const Options &options, QWidget *parent)
    : BasicWidget(parent), host_(host), options_(options)
{
    // Header row: title, note, stretch, report dates, refresh.
    auto *title = make_page_title(options_.title, this);
    auto *top = new QHBoxLayout();
    top->addSpacing(5);
    top->addWidget(title, 0, Qt::AlignLeft);
    if (!options_.note.isEmpty()) {
        auto *note = new QLabel(options_.note, this);
        note->setStyleSheet(QStringLiteral("font-size:12px; color:gray;"));
        top->addWidget(note);
    }
    top->addStretch();
    if (options_.report_dates) {
        combo_ = new QComboBox(this);
        top->addWidget(combo_);
    }
    refresh_button_ =
        new QPushButton(QIcon(QStringLiteral(":/assets/images/refresh.png")), QStringLiteral("刷新"), this);
    top->addWidget(refresh_button_);

    table_ = new QTreeWidget(this);
    table_->setColumnCount(static_cast<int>(options_.columns.size()));
    QStringList headers;
    for (const StatsColumn &column : options_.columns)
        headers.append(column.header);
    table_->setHeaderLabels(headers);
    for (int c = 0; c < options_.columns.size(); ++c)
        table_->setColumnWidth(c, options_.columns.at(c).width);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(table_);
    layout->setContentsMargins(5, 5, 5, 5);

    style_table(table_);
    load_ = ViewLoad::of(table_, this);
    // The way back loads again as "刷新" does, with the report date chosen.
    load_->set_reload([this]() { refresh_button_->click(); });
    // Keeps the latest status text of this page, which track_download compares with its own start
    // text before it speaks.
    connect(this, &BasicWidget::status_bar_text_changed, this,
            [this](const QString &text) { last_said_ = text; });
}

void MarketStatsPage::fill_report_dates(const std::function<void(const QString &)> &on_change)
{
    if (!combo_)
        return;
    QStringList dates = quarter_end_dates(2017, Clock::today());
    std::reverse(dates.begin(), dates.end());
    combo_->addItems(dates);
    // Connected after the items are in, so filling asks for nothing.
    connect(combo_, &QComboBox::currentTextChanged, this, on_change);
}

void MarketStatsPage::report_progress(const QString &label, qint64 received, qint64 total)
{
    // The division rounds down, so 1 of 3 gives 33, and a signal goes out only when that percent
    // or the label changes. Without a positive total there is no percentage to show.
    if (total > 0) {
        const int percent = static_cast<int>(100 * received / total);
        if (percent != last_percent_ || label != last_label_) {
            last_percent_ = percent;
            last_label_ = label;
            emit status_bar_progress_updated(label, percent);
        }
    }
    // Forgetting the last percent and label lets the next run report from its first step, even if
    // it starts at the same percent.
    if (received == total) {
        last_percent_ = -1;
        last_label_.clear();
        emit status_bar_progress_finished();
    }
}

int MarketStatsPage::begin_load()
{
    // A table without current rows says at once that they are on their way; rows shown stay readable
    // until the reply, under a badge once the wait is noticeable.
    if (table_->topLevelItemCount() == 0)
        load_->set_has_figures(false);
    load_->start();
    // Dropped so that a failure of the new load cannot take its reason from the previous load's
    // reply.
    tracked_ = nullptr;
    // The aborted requests end at once, and their handlers drop them.
    return generation_.supersede_calls(this);
}

int MarketStatsPage::key_column() const
{
    // The row number depends on position and can belong to another record after a reload, so it
    // cannot identify a row. On a table starting with a number column and then a date, this gives
    // 1.
    for (int c = 0; c < options_.columns.size(); ++c) {
        if (options_.columns.at(c).kind != StatsColumn::Kind::Number)
            return c;
    }
    return 0;
}

void MarketStatsPage::take_reply_rows()
{
    load_->done();
    next_page_arrived();
    // The row the user chose is chosen again once the new rows are in, where it still is.
    const QTreeWidgetItem *chosen = table_->currentItem();
    // Text and scroll position are copied before clear(), which deletes the items and leaves
    // `chosen` dangling. An empty key means append_rows has nothing to choose again.
    chosen_key_ = chosen ? chosen->text(key_column()) : QString();
    chosen_scroll_ = table_->verticalScrollBar()->value();
    table_->clear();
}

void MarketStatsPage::load_failed(const services::Failure &failure, const ViewLoad::Box &box)
{
    ViewLoad::Tell tell;
    tell.box = box;
    // The rows it had stay beneath, not shown as current.
    tell.heading =
        table_->topLevelItemCount() > 0 ? ViewLoad::reload_failed_text() : ViewLoad::load_failed_text();
    next_page_arrived();
    tell_load_failure(load_, failure.text, with_reason(failure), tell);
}

void MarketStatsPage::load_empty(const QString &text, const ViewLoad::Box &box)
{
    next_page_arrived();
    table_->clear();
    load_->empty(text, box);
}

void MarketStatsPage::next_page_failed(int page, const QString &box_text, const QString &text,
                                       const ViewLoad::Box &box, std::function<void()> retry)
{
    // The retry is set before the failure is announced, so the mark has its action by the time it
    // is shown.
    NextPageFooter *footer = NextPageFooter::of(table_, this);
    footer->set_retry(std::move(retry));
    footer->failed(page, box_text, text, box);
}

void MarketStatsPage::next_page_arrived()
{
    if (NextPageFooter *footer = NextPageFooter::on(table_))
        footer->clear();
}

QString MarketStatsPage::with_reason(const services::Failure &failure) const
{
    // tracked_ is a QPointer, so a reply already deleted is passed as null, not as a dangling
    // pointer.
    return failure_with_reason(failure, tracked_.data());
}

void MarketStatsPage::track_download(QNetworkReply *reply, const QString &label, int generation)
{
    if (!reply)
        return;
    tracked_ = reply;
    // "查询持有人结构:" -> "查询持有人结构": the sign of the load until it ends.
    QString subject = label;
    while (subject.endsWith(QLatin1Char(':')))
        subject.chop(1);
    // A page that has just said a start text of its own keeps it (and says its own end).
    const QString start_text = QStringLiteral("开始") + subject + QStringLiteral("...");
    // For the label "查询规模变动:" the subject loses its colon, the start text is "开始查询规模变动..." and the
    // end text "查询规模变动完毕.".
    if (!last_said_.startsWith(QStringLiteral("开始"))) {
        ViewLoad::status_started(this, start_text);
        // Answered: the start text gives way to the end, unless the page has said more meanwhile.
        connect(reply, &QNetworkReply::finished, this, [this, reply, subject, start_text, generation]() {
            // All three must hold: the transfer succeeded, no newer load has begun, and the start
            // text is still the last thing said. Otherwise this line would overwrite a newer
            // message, such as the count of elements left out.
            if (reply->error() == QNetworkReply::NoError && generation_.is_current(generation) &&
                last_said_ == start_text)
                emit status_bar_text_changed(subject + QStringLiteral("完毕."));
        });
    }
    ViewLoad::watch(this, reply, subject + QStringLiteral("失败"), [this, generation]() {
        // A superseded load returns false before touching the progress memory, which by then
        // belongs to the newer load.
        if (!generation_.is_current(generation))
            return false;
        last_percent_ = -1;
        last_label_.clear();
        return true;
    });
    connect(reply, &QNetworkReply::downloadProgress, this,
            [this, label, generation](qint64 received, qint64 total) {
                if (generation_.is_current(generation))
                    report_progress(label, received, total);
            });
}

std::pair<services::Handler<services::StatsRows>, services::FailureHandler>
MarketStatsPage::reply_handlers(std::function<void(const StatsReply &reply)> handle)
{
    // Each handler fills one side of StatsReply: success leaves `failure` unset, and failure
    // leaves the rows at their defaults. Pages therefore test `failure` first.
    return {[handle](const services::StatsRows &rows) {
                handle(StatsReply{std::nullopt, rows});
            },
            [handle](const services::Failure &failure) {
                handle(StatsReply{failure, {}});
            }};
}

void MarketStatsPage::report_left_out(const services::StatsRows &rows)
{
    if (rows.left_out > 0)
        emit status_bar_text_changed(left_out_rows_text(rows.left_out));
}

void MarketStatsPage::append_rows(const QList<services::Record> &rows, int first_number, const QString &label)
{
    const QBrush yellow{QColor(QStringLiteral("yellow"))};
    const qint64 total = static_cast<qint64>(rows.size());
    QList<QTreeWidgetItem *> items;
    items.reserve(static_cast<qsizetype>(total));
    qint64 i = 0;
    for (const services::Record &row : rows) {
        // The items have no parent while they are being built; addTopLevelItems hands them to the
        // table, which owns them from then on.
        QTreeWidgetItem *item = options_.plain_rows ? new QTreeWidgetItem() : new CustomTreeWidgetItem();
        // The whole record stays with the row under UserRole on column 0, including fields that no
        // column shows.
        item->setData(0, Qt::UserRole, row.map());
        for (int c = 0; c < options_.columns.size(); ++c) {
            const StatsColumn &column = options_.columns.at(c);
            // Numbering continues from the caller's first number: with first_number 21, the third
            // record of the batch gets 23.
            item->setText(c, column_text(column, row, first_number + static_cast<int>(i)));
            if (column.yellow)
                item->setForeground(c, yellow);
        }
        items.append(item);
        ++i;
        // `i` has already been raised, so the last row reports total of total and ends the
        // progress display. An empty batch reports nothing.
        report_progress(label, i, total);
    }
    // Painting is held until the rows, the selection and the scroll position are all in place, so
    // the intermediate states are not drawn.
    table_->setUpdatesEnabled(false);
    table_->addTopLevelItems(items);
    if (!chosen_key_.isEmpty()) {
        const int key = key_column();
        for (QTreeWidgetItem *item : items) {
            // The first row with the same key text wins if several share it. The key is cleared on
            // a match, so a later batch does not move the selection; without a match it stays for
            // the next batch.
            if (item->text(key) == chosen_key_) {
                table_->setCurrentItem(item);
                chosen_key_.clear();
                // Set after setCurrentItem, which can itself scroll the view to bring the row into
                // sight.
                table_->verticalScrollBar()->setValue(chosen_scroll_);
                break;
            }
        }
    }
    table_->setUpdatesEnabled(true);
}

} // namespace fund_data
