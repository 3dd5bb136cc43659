/*
 * Runs a table of fund ratings, filled either by pages of the full list or by one filter result
 * for a company, a type or both. Pages go through set_table_data_v2, which merges the records by
 * fund code and numbers the rows onward from the page's start; filter results go through
 * set_table_data, which clears the table and draws every record. One request brings the names of
 * both choosers, guarded by a generation number. A load round joins the choosers and the table, so
 * the constructor has to make the widgets before the list and the round.
 */
#include "fund_data/fund_raging_widget.h"

#include "common/settings.h"
#include "components/custom_tree_widget_item.h"
#include "components/delegated_table.h"
#include "components/fund_list_cells.h"
#include "components/list_failure.h"
#include "components/load_round.h"
#include "components/star_rating.h"
#include "components/view_load.h"
#include "components/view_notice.h"
#include "fund_data/directory_list.h"
#include "fund_data/fund_list_rows.h"
#include "fund_data/initials_combo.h"
#include "fund_data/list_columns.h"
#include "fund_data/page_frame.h"
#include "fund_data/row_feeder.h"
#include "services/directory.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <memory>

using namespace fund_data;

namespace {

const QString all_companies = QStringLiteral("全部基金公司");
const QString all_types = QStringLiteral("全部基金类型");

ListTexts rating_texts()
{
    return ListTexts::about(QStringLiteral("基金评级"));
}

// Default texts, used for the box shown when the choosers' names fail to load.
ListTexts list_texts()
{
    return {};
}

// The count of agencies giving five stars, with "家"; "--" when it is absent or of the wrong kind.
QString five_stars_format(const services::Value &value)
{
    // The unit goes only behind a real count: 3 becomes "3家", while the dashes of a missing value
    // stay bare.
    const QString five_stars = value_text(value);
    return five_stars == fund_list::dashes() ? five_stars : five_stars + QStringLiteral("家");
}

QString stars_format(const services::Value &value)
{
    return FundRagingWidget::rating_text(value);
}

QString fee_format(const services::Value &value)
{
    return FundRagingWidget::fee_text(value);
}

// The common fund columns come first, then those of the ratings. The header and fill_row read this
// same list, so a column added here appears in both. The running number does not come from the
// record: fill_row writes it from the row's position.
const ListColumns &columns()
{
    using Style = ListColumn::Style;
    static const ListColumns columns =
        fund_columns() +
        ListColumns{
            {QStringLiteral("基金类型"), 0, "fund_type", plain_format},
            {QStringLiteral("基金经理"), 0, "fund_manager", plain_format},
            {QStringLiteral("基金公司"), 0, "fund_company", plain_format},
            {QStringLiteral("5星评级家数"), 0, "five_star_rating", five_stars_format, Style::Bold},
            {QStringLiteral("上海证券"), 0, "shanghai_securities", stars_format, Style::Yellow},
            {QStringLiteral("招商证券"), 0, "zhaoshang_securities", stars_format, Style::Yellow},
            {QStringLiteral("济安金信"), 0, "jianjinxing_securities", stars_format, Style::Yellow},
            {QStringLiteral("晨星评级"), 0, "chenxing_securities", stars_format, Style::Yellow},
            {QStringLiteral("手续费"), 0, "service_fee", fee_format},
        };
    return columns;
}

} // namespace

FundRagingWidget::FundRagingWidget(PageHost *, QWidget *parent) : BasicWidget(parent)
{
    init_ui();
    load_style();
    DirectoryList::Options options;
    options.fetch_page = services::fetch_fund_rating_page;
    options.texts = rating_texts();
    options.download_label = QStringLiteral("查询基金评级:");
    options.page_size = Settings::PAGE_SIZE;
    options.reply_text = QStringLiteral("请求基金评级数据完毕.");
    options.rows_as_they_come = true;
    list_ = new DirectoryList(this, table_, options);
    // The choosers' names and the list load together on a refresh: one failure, one box.
    round_ = new LoadRound(this);
    for (QWidget *view : {static_cast<QWidget *>(combo_company), static_cast<QWidget *>(combo_type),
                          static_cast<QWidget *>(table_)})
        round_->join(ViewLoad::of(view, this));
    list_->on_page_request = [this](int) {
        emit status_bar_text_changed(QStringLiteral("开始请求基金评级数据..."));
    };
    // The page's start is handed on so that the row numbers continue from one page to the next.
    list_->draw_page = [this](const services::RecordList &records, int start) {
        set_table_data_v2(records, start);
    };
}

void FundRagingWidget::init_ui()
{
    auto *title = make_page_title(QStringLiteral("基金评级汇总"), this);
    auto *btn_refresh = make_refresh_button(this);
    connect(btn_refresh, &QPushButton::clicked, this, &FundRagingWidget::on_action_refresh);
    combo_company = new QComboBox(this);
    combo_company->setToolTip(QStringLiteral("按基金公司"));
    combo_company->setFixedWidth(150);
    combo_type = new QComboBox(this);
    combo_type->setToolTip(QStringLiteral("按基金类型"));
    combo_type->setFixedWidth(150);
    // The choosers' names come in one load: each says in place that they are on their way or that they
    // failed, with a click that asks for them again (as 刷新 does).
    for (QComboBox *chooser : {combo_company, combo_type}) {
        ViewLoad *choices = ViewLoad::of(chooser, this);
        choices->set_one_line(true);
        choices->notice()->set_fitted(true);
        // One request serves both choosers, so a reload from either asks for the names of both.
        choices->set_reload([this]() { request_get_company_type(); });
    }
    // Connected once: every filling and reset of the choosers is done with their signals held off.
    connect(combo_company, &QComboBox::currentTextChanged, this, &FundRagingWidget::filter_funds);
    // Both choosers share one handler that reads them together, which is how company and type
    // combine into one filter.
    connect(combo_type, &QComboBox::currentTextChanged, this, &FundRagingWidget::filter_funds);

    auto *header = header_row(title, {combo_company, combo_type, btn_refresh});
    table_ = build_rating_list_table();
    stack_page(this, header, table_);
}

DelegatedTable *FundRagingWidget::build_rating_list_table()
{
    // The callback uses round_ and list_, which the constructor makes after this table, so it must
    // not be called before construction is complete.
    auto *table = new DelegatedTable(this, [this]() { refresh(); });
    set_columns(table, columns());
    resize_columns(table);
    return table;
}

void FundRagingWidget::load_style()
{
    style_table(table_);
}

// The round begins ahead of both requests, so that their failures are told in one box. The names
// are asked for whatever their state, while on_action_refresh asks only after a failure.
void FundRagingWidget::refresh()
{
    round_->begin();
    request_get_company_type();
    list_->reload();
}

// Returns to the unfiltered, paged list. The company chooser's state stands for both choosers,
// since their names come in one request and a failure is reported to both.
void FundRagingWidget::on_action_refresh()
{
    round_->begin();
    // 刷新 is a way back for the choosers too: their names are asked again when they failed.
    if (ViewLoad::of(combo_company)->state() == ViewLoad::State::Failed)
        request_get_company_type();
    {
        // With signals on, each reset that changes a text would call filter_funds. Going from a
        // chosen company and type, the first reset would start a filter for the type alone, and
        // the second a reload ahead of the one below.
        const QSignalBlocker company_blocker(combo_company);
        const QSignalBlocker type_blocker(combo_type);
        combo_company->setCurrentIndex(0);
        combo_type->setCurrentIndex(0);
    }
    list_->reload();
}

// One choice is enough for a filter; the name of the other chooser then goes to the request empty.
// With neither chosen the paged list comes back.
void FundRagingWidget::filter_funds()
{
    round_->begin();
    const QString fund_company = chosen_name(combo_company);
    const QString fund_type = chosen_name(combo_type);
    if (fund_company.isEmpty() && fund_type.isEmpty()) {
        list_->reload();
        return;
    }
    emit status_bar_text_changed(QStringLiteral("开始请求基金评级数据..."));
    ListTexts texts = rating_texts();
    texts.empty.clear(); // an empty filter result is shown silently
    // Both names are captured by value, so the request keeps the choice made at this moment even
    // if a chooser changes before the function is called.
    list_->load_filter(
        [fund_company, fund_type](QObject *context, services::Handler<services::RecordList> done,
                                  services::FailureHandler failed) {
            return services::fetch_fund_ratings_by_company_and_type(fund_company, fund_type, context,
                                                                    std::move(done), std::move(failed));
        },
        texts, [this](const services::RecordList &records) { set_table_data(records); },
        [this]() { emit status_bar_text_changed(QStringLiteral("请求基金评级数据完毕.")); });
}

// Loads the names for both choosers. Each callback first compares its number with the current one,
// so an answer to a superseded request leaves the choosers, their load states and the status line
// untouched.
void FundRagingWidget::request_get_company_type()
{
    // The choices a refresh asked for before are not waited for: their request goes, with its connection.
    const int generation = lists_generation_.supersede(lists_load_);
    emit status_bar_text_changed(QStringLiteral("开始请求基金公司及类型数据..."));
    lists_load_ = services::fetch_fund_rating_choices(
        this,
        [this, generation](const services::RatingChoices &lists) {
            if (!lists_generation_.is_current(generation))
                return;
            emit status_bar_text_changed(QStringLiteral("请求基金公司及类型完毕."));
            ViewLoad::of(combo_company)->done();
            ViewLoad::of(combo_type)->done();
            handle_get_company_type_response(lists);
        },
        [this, generation](const services::Failure &failure) {
            if (!lists_generation_.is_current(generation))
                return;
            // The status line ends with the failure and its reason, never with the choices' end.
            ViewLoad::Tell tell;
            tell.box = list_texts().failure_box();
            tell_load_failure(ViewLoad::of(combo_company), failure, lists_load_.data(), tell);
            tell.told = true; // one failure, one box
            tell_load_failure(ViewLoad::of(combo_type), failure, lists_load_.data(), tell);
        });
    // Each chooser is judged by its own entries, because an answer may have filled the companies
    // and not the types. This has to come after the request, whose reply both of them follow.
    for (QComboBox *chooser : {combo_company, combo_type}) {
        ViewLoad *choices = ViewLoad::of(chooser);
        if (chooser->count() == 0)
            choices->set_has_figures(false);
        choices->follow(lists_load_.data());
    }
}

// Companies are filled even when the types are missing, but types only when companies came too. A
// chooser that is not filled keeps its entries.
void FundRagingWidget::handle_get_company_type_response(const services::RatingChoices &lists)
{
    if (!lists.companies)
        return;
    fill_initials_combo(combo_company, all_companies, *lists.companies);
    if (!lists.types)
        return;
    fill_initials_combo(combo_type, all_types, *lists.types);
}

// Absent values, booleans and empty texts all read as zero stars. For the rest, exact_count yields
// either a star count or nothing, and nothing becomes 0: a rating of 4 shows four stars, a rating
// of 7 none.
QString FundRagingWidget::rating_text(const services::Value &value)
{
    if (!value.present() || value.kind == services::Value::Kind::Boolean ||
        (value.kind == services::Value::Kind::Text && value.text.isEmpty()))
        return star_rating::text(0);
    // A rating outside 0..5 is no rating: no stars, not five.
    return star_rating::text(star_rating::exact_count(value.number).value_or(0));
}

QString FundRagingWidget::fee_text(const services::Value &value)
{
    // A fee that is missing or no number is "--", never a fee of 0.
    return fixed_text(value, 2);
}

// The caller decides where the count starts: pages pass a number that begins at 1, filter results
// the bare index.
void FundRagingWidget::fill_row(QTreeWidgetItem *item, const services::Record &row, int number) const
{
    item->setText(1, QString::number(number));
    fill_columns(item, columns(), row);
}

// Adds one page below the rows already there; unlike set_table_data it does not clear the table.
// `total` counts the rows left after merging, not the records received, and the progress runs over
// that number.
void FundRagingWidget::set_table_data_v2(const services::RecordList &rating_list, int start)
{
    emit status_bar_text_changed(QStringLiteral("开始渲染基金评级表格..."));
    auto builder = std::make_shared<FundRowBuilder>(this, QStringLiteral("渲染基金评级:"));
    const int left_out = rating_list.left_out;
    // The records and the builder sit behind shared pointers, so they live as long as the row
    // function does, even after this method has returned, and copies of that function use the same
    // ones.
    auto rows = std::make_shared<QList<services::Record>>(merge_by_fund_code(rating_list.rows));
    const int total = int(rows->size());
    list_->feed(
        total,
        [this, rows, builder, start, total](int index) -> QTreeWidgetItem * {
            // The record is moved out of the shared list, so each index may be drawn only once,
            // and from here on the record is read from the row.
            FundRow *item = builder->fund_row(std::move((*rows)[index]));
            // The index counts within the page: with a start of 50, the first row gets 50 + 0 + 1
            // = 51.
            fill_row(item, item->record(), start + index + 1);
            builder->row_done(index + 1, total);
            return item;
        },
        [this, left_out](const RowFeeder::Slice &slice) {
            if (!slice.rows.isEmpty())
                table_->append_rows(slice.rows);
            // Sizing runs at the first and the last slice and is skipped for those between; a page
            // that fits into one slice is sized once.
            if (slice.first || slice.last)
                resize_columns(table_);
            if (slice.last) {
                emit status_bar_text_changed(QStringLiteral("渲染基金评级数据完毕."));
                // Sent after the closing message, so the number of records left out is the last
                // thing reported.
                if (left_out > 0)
                    emit status_bar_text_changed(fund_list::left_out_text(left_out));
            }
        });
}

// A filter result replaces what the table shows, so the table is cleared before the first row is
// fed. The builder gets an empty label, and no progress is reported.
void FundRagingWidget::set_table_data(const services::RecordList &rating_list)
{
    list_->clear();
    auto builder = std::make_shared<FundRowBuilder>(this, QString());
    // Every row is drawn, repeated codes and rows without a readable fund code included.
    const int left_out = rating_list.left_out;
    // Each record arrives by reference and is moved into its row, so it must not be read from the
    // feeder's list afterwards.
    list_->feed_rows(
        rating_list,
        [this, builder](services::Record &record, int index) -> QTreeWidgetItem * {
            FundRow *item = builder->fund_row(std::move(record));
            fill_row(item, item->record(), index); // a filter result counts from 0
            return item;
        },
        [this, left_out](const RowFeeder::Slice &slice) {
            if (!slice.rows.isEmpty())
                table_->append_rows(slice.rows);
            // The closing message is not sent here: filter_funds hands it to load_filter as a
            // separate function.
            if (slice.last && left_out > 0)
                emit status_bar_text_changed(fund_list::left_out_text(left_out));
        });
}
