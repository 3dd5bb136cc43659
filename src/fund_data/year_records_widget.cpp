#include "fund_data/year_records_widget.h"

#include "common/clock.h"
#include "common/settings.h"
#include "components/custom_tree_widget_item.h"
#include "components/delegated_table.h"
#include "components/fund_list_cells.h"
#include "components/view_load.h"
#include "fund_data/fund_list_rows.h"
#include "fund_data/page_frame.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <memory>

namespace fund_data {

namespace {
const QString all_years = QStringLiteral("全部");
}

YearRecordsWidget::Config YearRecordsWidget::Config::about(const QString &subject)
{
    Config config;
    config.title = subject;
    config.texts = ListTexts::about(subject);
    config.download_label = QStringLiteral("查询") + subject + QLatin1Char(':');
    config.render_label = QStringLiteral("渲染") + subject + QLatin1Char(':');
    return config;
}

YearRecordsWidget::YearRecordsWidget(Config config, QWidget *parent)
    : BasicWidget(parent), config_(std::move(config)), columns_(fund_columns() + config_.columns)
{
    init_ui();
    load_style();
    DirectoryList::Options options;
    // The list tells its loads in the table's place and on the status line (DirectoryList).
    options.fetch_page = config_.fetch_page;
    options.texts = config_.texts;
    options.download_label = config_.download_label;
    // The sign of a load ("查询基金分红:" -> "开始查询基金分红...") while its first page is on its way,
    // and its end when the reply comes ("查询基金分红完毕.").
    QString subject = config_.download_label;
    while (subject.endsWith(QLatin1Char(':')))
        subject.chop(1);
    if (!subject.isEmpty()) {
        start_text_ = QStringLiteral("开始") + subject + QStringLiteral("...");
        done_text_ = subject + QStringLiteral("完毕.");
    }
    options.reload_text = start_text_;
    options.reply_text = done_text_;
    options.page_size = Settings::PAGE_SIZE;
    options.rows_as_they_come = true;
    list_ = new DirectoryList(this, record_table, options);
    list_->draw_page = [this](const services::RecordList &records, int start) {
        set_table_data(records, start);
    };
}

QStringList YearRecordsWidget::year_entries(int current_year)
{
    QStringList entries{all_years};
    for (int year = current_year; year >= 2020; --year)
        entries.append(QString::number(year));
    return entries;
}

void YearRecordsWidget::init_ui()
{
    auto *title = make_page_title(config_.title, this);
    auto *btn_refresh = make_refresh_button(this);
    connect(btn_refresh, &QPushButton::clicked, this, &YearRecordsWidget::on_action_refresh);
    combo_record_date = new QComboBox(this);
    combo_record_date->setToolTip(QStringLiteral("按登记日所属年度"));
    combo_record_date->setFixedWidth(100);
    combo_record_date->addItems(year_entries(Clock::today().year()));
    // Connected once, after the entries: filling the combo asks for nothing.
    connect(combo_record_date, &QComboBox::currentTextChanged, this,
            &YearRecordsWidget::on_combo_record_date_current_text_changed);

    auto *header = header_row(title, {combo_record_date, btn_refresh});
    record_table = new DelegatedTable(this, [this]() { refresh(); });
    set_columns(record_table, columns_);
    resize_columns(record_table);
    // The list (DirectoryList) says in place that its rows are on their way, or why its load failed
    // (a click on it loads the chosen year again).

    stack_page(this, header, record_table);
}

void YearRecordsWidget::load_style()
{
    style_table(record_table);
}

void YearRecordsWidget::refresh()
{
    // A refresh keeps the chosen year: with a year chosen, that year is asked for again (after a
    // follow or unfollow its rows get their new marks), so the table never shows all records under a
    // filter that names one year. With "全部", all records from page 1.
    const QString year = combo_record_date->currentText();
    if (year != all_years) {
        load_year(year);
        return;
    }
    load_all();
}

void YearRecordsWidget::load_all()
{
    ++load_;
    list_->reload();
}

void YearRecordsWidget::load_year(const QString &year)
{
    const int load = ++load_;
    if (!start_text_.isEmpty())
        emit status_bar_text_changed(start_text_);
    // Runs on the list's own thread; the list tells a failure (in the table's place, its box, the
    // status line with the reason), and the end text comes only from a reply.
    auto fetch = [fetch_year = config_.fetch_year, year](QObject *context,
                                                         services::Handler<services::RecordList> done,
                                                         services::FailureHandler failed) {
        return fetch_year(year, context, std::move(done), std::move(failed));
    };
    list_->load_filter(
        fetch, config_.texts, [this](const services::RecordList &records) { set_table_data(records, 0); },
        [this, load]() {
            if (load != load_)
                return;
            if (!done_text_.isEmpty())
                emit status_bar_text_changed(done_text_);
        });
}

void YearRecordsWidget::on_action_refresh()
{
    {
        const QSignalBlocker blocker(combo_record_date);
        combo_record_date->setCurrentIndex(0);
    }
    refresh();
}

void YearRecordsWidget::on_combo_record_date_current_text_changed(const QString &text)
{
    if (text == all_years) {
        load_all();
        return;
    }
    load_year(text);
}

void YearRecordsWidget::set_table_data(const services::RecordList &records, int start)
{
    // Every record is a row, in the service's order, never merged by fund code: a fund with several
    // dividends or splits has a row for each of them, and a record without a readable code has its
    // own row too.
    const int left_out = records.left_out;
    auto builder = std::make_shared<FundRowBuilder>(this, config_.render_label);
    const int total = int(records.whole_count());
    list_->feed_rows(
        records,
        [this, builder, start, total](services::Record &record, int index) -> QTreeWidgetItem * {
            FundRow *item = builder->fund_row(std::move(record));
            item->setText(1, QString::number(start + index + 1));
            fill_columns(item, columns_, item->record());
            builder->row_done(index + 1, total);
            return item;
        },
        [this, left_out](const RowFeeder::Slice &slice) {
            if (!slice.rows.isEmpty())
                record_table->append_rows(slice.rows);
            // The columns fit the rows of the first slice, and at the end all rows.
            if (slice.first || slice.last)
                resize_columns(record_table);
            if (slice.last && left_out > 0)
                emit status_bar_text_changed(fund_list::left_out_text(left_out));
        });
}

} // namespace fund_data
