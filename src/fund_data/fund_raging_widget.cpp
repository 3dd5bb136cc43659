#include "fund_data/fund_raging_widget.h"

#include "common/json_read.h"
#include "common/reply_check.h"
#include "common/service_client.h"
#include "common/settings.h"
#include "components/custom_tree_widget_item.h"
#include "components/delegated_table.h"
#include "components/fund_list_cells.h"
#include "components/star_rating.h"
#include "fund_data/directory_list.h"
#include "fund_data/fund_list_rows.h"
#include "fund_data/initials_combo.h"
#include "fund_data/page_frame.h"
#include "fund_data/row_feeder.h"

#include <QComboBox>
#include <QNetworkReply>
#include <QPushButton>

#include <memory>

#include <cmath>

using namespace fund_data;

namespace {

const QString all_companies = QStringLiteral("全部基金公司");
const QString all_types = QStringLiteral("全部基金类型");

ListTexts rating_texts()
{
    return ListTexts::about(QStringLiteral("基金评级"));
}

ListTexts list_texts()
{
    ListTexts texts;
    texts.request_failed = QStringLiteral("查询公司及类型请求失败.");
    texts.failed = QStringLiteral("查询基金公司及类型失败.");
    texts.parse_prefix = QStringLiteral("解析基金公司及类型异常:");
    texts.message_prefix = QStringLiteral("查询基金公司及类型失败:");
    return texts;
}

// The texts of a list of names; false when it is no list.
bool name_list(const nlohmann::ordered_json &result, const char *key, QStringList &names)
{
    const nlohmann::ordered_json *list = json_read::member(result, key);
    if (!list || !list->is_array())
        return false;
    for (const nlohmann::ordered_json &name : *list) {
        if (const auto text = json_read::text(name))
            names.append(*text);
    }
    return true;
}

} // namespace

FundRagingWidget::FundRagingWidget(PageHost *, QWidget *parent) : BasicWidget(parent)
{
    init_ui();
    load_style();
    DirectoryList::Options options;
    options.path = QStringLiteral("/fund/fund_rating_all_pagination");
    options.texts = rating_texts();
    options.download_label = QStringLiteral("查询基金评级:");
    options.page_size = Settings::PAGE_SIZE;
    options.reply_text = QStringLiteral("请求基金评级数据完毕.");
    list_ = new DirectoryList(this, table_, options);
    list_->on_page_request = [this](int) {
        emit status_bar_text_changed(QStringLiteral("开始请求基金评级数据..."));
    };
    list_->draw_page = [this](const nlohmann::ordered_json &data, int start) {
        set_table_data_v2(data, start);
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
    // Connected once: every filling and reset of the choosers is done with their signals held off.
    connect(combo_company, &QComboBox::currentTextChanged, this, &FundRagingWidget::filter_funds);
    connect(combo_type, &QComboBox::currentTextChanged, this, &FundRagingWidget::filter_funds);

    auto *header = header_row(title, {combo_company, combo_type, btn_refresh});
    table_ = build_rating_list_table();
    stack_page(this, header, table_);
}

DelegatedTable *FundRagingWidget::build_rating_list_table()
{
    auto *table = new DelegatedTable(this, [this]() { refresh(); });
    table->setHeaderLabels({QStringLiteral("关注"), QStringLiteral("序号"), QStringLiteral("基金代码"),
                            QStringLiteral("基金简称"), QStringLiteral("基金类型"),
                            QStringLiteral("基金经理"), QStringLiteral("基金公司"),
                            QStringLiteral("5星评级家数"), QStringLiteral("上海证券"),
                            QStringLiteral("招商证券"), QStringLiteral("济安金信"),
                            QStringLiteral("晨星评级"), QStringLiteral("手续费")});
    resize_columns(table);
    return table;
}

void FundRagingWidget::load_style()
{
    style_table(table_);
}

void FundRagingWidget::refresh()
{
    request_get_company_type();
    list_->reload();
}

void FundRagingWidget::on_action_refresh()
{
    {
        const QSignalBlocker company_blocker(combo_company);
        const QSignalBlocker type_blocker(combo_type);
        combo_company->setCurrentIndex(0);
        combo_type->setCurrentIndex(0);
    }
    list_->reload();
}

void FundRagingWidget::filter_funds()
{
    const QString fund_company = chosen_name(combo_company);
    const QString fund_type = chosen_name(combo_type);
    if (fund_company.isEmpty() && fund_type.isEmpty()) {
        list_->reload();
        return;
    }
    QUrlQuery query;
    net::add_query_item(query, QStringLiteral("fund_company"), fund_company);
    net::add_query_item(query, QStringLiteral("fund_type"), fund_type);
    emit status_bar_text_changed(QStringLiteral("开始请求基金评级数据..."));
    ListTexts texts = rating_texts();
    texts.empty.clear(); // an empty filter result is shown silently
    list_->load_filter(
        QStringLiteral("/fund/fund_rating_by_company_and_type"), query, texts,
        [this](nlohmann::ordered_json data) { set_table_data(std::move(data)); },
        [this]() { emit status_bar_text_changed(QStringLiteral("请求基金评级数据完毕.")); });
}

void FundRagingWidget::request_get_company_type()
{
    const int generation = lists_generation_.next();
    emit status_bar_text_changed(QStringLiteral("开始请求基金公司及类型数据..."));
    const ListTexts texts = list_texts();
    net::call(
        net::Endpoint::get(QStringLiteral("/fund/fund_company_and_type_for_rating"), {}, list_check(texts)),
        this,
        [this, generation](const net::ReplyResult &result) {
            if (!lists_generation_.is_current(generation))
                return;
            emit status_bar_text_changed(QStringLiteral("请求基金公司及类型完毕."));
            handle_get_company_type_response(result);
        },
        [this, generation, texts](const net::ReplyResult &result) {
            if (!lists_generation_.is_current(generation))
                return;
            emit status_bar_text_changed(QStringLiteral("请求基金公司及类型完毕."));
            show_list_failure(this, texts, result.error);
        });
}

void FundRagingWidget::handle_get_company_type_response(const net::ReplyResult &result)
{
    const nlohmann::ordered_json &lists = result.payload;
    if (!lists.is_object() || lists.empty())
        return;
    QStringList companies;
    QStringList types;
    if (!name_list(lists, "fund_company", companies))
        return;
    fill_initials_combo(combo_company, all_companies, companies);
    if (!name_list(lists, "fund_type", types))
        return;
    fill_initials_combo(combo_type, all_types, types);
}

QString FundRagingWidget::rating_text(const nlohmann::ordered_json &row, const char *key)
{
    const nlohmann::ordered_json *value = json_read::member(row, key);
    if (!value || (value->is_boolean() && !value->get<bool>()) || (value->is_string() && value->empty()))
        return star_rating::text(0);
    return star_rating::text(star_rating::count(json_read::number(*value)));
}

QString FundRagingWidget::fee_text(const nlohmann::ordered_json &row, const char *key)
{
    // A fee that is missing or no number is "--", never a fee of 0.
    return fixed_text(row, key, 2);
}

void FundRagingWidget::fill_row(QTreeWidgetItem *item, const nlohmann::ordered_json &row, int number) const
{
    static const QFont bold = bold_font();
    auto plain = [&row](const char *key) { return value_text(row, key, QString()); };
    item->setText(1, QString::number(number));
    set_fund_cells(item, row, 2);
    item->setText(4, plain("fund_type"));
    item->setText(5, plain("fund_manager"));
    item->setText(6, plain("fund_company"));
    const QString five_stars = value_text(row, "five_star_rating");
    item->setText(7, five_stars == fund_list::dashes() ? five_stars : five_stars + QStringLiteral("家"));
    item->setFont(7, bold);
    const char *agencies[] = {"shanghai_securities", "zhaoshang_securities", "jianjinxing_securities",
                              "chenxing_securities"};
    for (int i = 0; i < 4; ++i) {
        item->setText(8 + i, rating_text(row, agencies[i]));
        item->setForeground(8 + i, yellow_brush());
    }
    item->setText(12, fee_text(row, "service_fee"));
}

void FundRagingWidget::set_table_data_v2(const nlohmann::ordered_json &rating_list, int start)
{
    emit status_bar_text_changed(QStringLiteral("开始渲染基金评级表格..."));
    auto builder = std::make_shared<FundRowBuilder>(this, QStringLiteral("渲染基金评级:"));
    int left_out = 0;
    auto rows =
        std::make_shared<nlohmann::ordered_json>(merge_by_fund_code(coded_rows(rating_list, &left_out)));
    const int total = int(rows->size());
    list_->feed(
        total,
        [this, rows, builder, start, total](int index) -> QTreeWidgetItem * {
            FundRow *item = builder->fund_row(std::move((*rows)[std::size_t(index)]));
            fill_row(item, item->record(), start + index + 1);
            builder->row_done(index + 1, total);
            return item;
        },
        [this, left_out](const RowFeeder::Slice &slice) {
            if (!slice.rows.isEmpty())
                table_->append_rows(slice.rows);
            if (slice.first || slice.last)
                resize_columns(table_);
            if (slice.last) {
                emit status_bar_text_changed(QStringLiteral("渲染基金评级数据完毕."));
                if (left_out > 0)
                    emit status_bar_text_changed(fund_list::left_out_text(left_out));
            }
        });
}

void FundRagingWidget::set_table_data(nlohmann::ordered_json rating_list)
{
    list_->clear();
    auto builder = std::make_shared<FundRowBuilder>(this, QString());
    // Every row is drawn, repeated codes included; a row without a readable fund code is left out.
    int left_out = 0;
    auto rows = std::make_shared<nlohmann::ordered_json>(coded_rows(std::move(rating_list), &left_out));
    list_->feed(
        int(rows->size()),
        [this, rows, builder](int index) -> QTreeWidgetItem * {
            FundRow *item = builder->fund_row(std::move((*rows)[std::size_t(index)]));
            fill_row(item, item->record(), index); // a filter result counts from 0
            return item;
        },
        [this, left_out](const RowFeeder::Slice &slice) {
            if (!slice.rows.isEmpty())
                table_->append_rows(slice.rows);
            if (slice.last && left_out > 0)
                emit status_bar_text_changed(fund_list::left_out_text(left_out));
        });
}
