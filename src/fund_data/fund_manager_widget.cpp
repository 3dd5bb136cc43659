#include "fund_data/fund_manager_widget.h"

#include "common/json_read.h"
#include "common/reply_check.h"
#include "common/service_client.h"
#include "common/utils.h"
#include "components/control_style.h"
#include "components/custom_tree_widget_item.h"
#include "fund_data/directory_list.h"
#include "fund_data/fund_list_rows.h"
#include "fund_data/initials_combo.h"
#include "fund_data/page_frame.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>

#include <cmath>
#include <memory>

namespace fund_data {

namespace {

const QString all_letters = QStringLiteral("全部");
const QString all_companies = QStringLiteral("全部基金公司");
constexpr int manager_page_size = 30;

ListTexts manager_texts(bool abnormal)
{
    ListTexts texts = ListTexts::about(QStringLiteral("基金经理"));
    texts.abnormal_boxes = abnormal;
    if (abnormal)
        texts.empty.clear();
    return texts;
}

ListTexts company_texts()
{
    ListTexts texts;
    texts.request_failed = QStringLiteral("查询基金经理对应公司请求失败.");
    texts.failed = QStringLiteral("查询基金经理对应公司失败.");
    texts.parse_prefix = QStringLiteral("解析基金经理对应公司异常:");
    texts.message_prefix = QStringLiteral("查询基金经理对应公司失败:");
    texts.abnormal_boxes = true;
    return texts;
}

const char *table_style = R"(
QTreeWidget { font-size:12px; font-family:微软雅黑; border-style: outset; color:#ffffff; border-radius:5px;
  padding: 1px 2px; border-bottom:1px solid #404040; }
QTreeView { background:#000000; gridline-color:#404040; font-size:12px; }
QTreeView::item { height:25px; padding:2px; border-left:transparent; border-top:transparent;
  border-right:transparent; border-bottom:1px solid #404040; }
QTreeView::branch { border-bottom:1px solid #404040; border-right:transparent; border-left:transparent;
  border-top:transparent; }
QTreeView::item::hover { height:25px; padding:2px; background-color:#001C21; }
QTreeView::item::selected { height:25px; padding:2px; background-color:#001C21; color: #ffffff; }
QTreeView::branch:has-children:!has-siblings:closed, QTreeView::branch:closed:has-children:has-siblings {
  border-image: none; image: url(:/assets/images/right32.png); }
QTreeView::branch:open:has-children:!has-siblings, QTreeView::branch:open:has-children:has-siblings {
  border-image: none; image: url(:/assets/images/down32.png); }
QHeaderView::section { background-color: #001C21; color: #cccccc; padding: 6px 4px; border: 1px solid #022E2F;
  font-size:12px; font-family:微软雅黑; text-align: center; }
QHeaderView::section:first { border-left: 1px solid #022E2F; }
)";

} // namespace

FundManagerWidget::FundManagerWidget(PageHost *, QWidget *parent) : BasicWidget(parent)
{
    init_ui();
    load_style();
    DirectoryList::Options options;
    options.path = QStringLiteral("/fund/fund_manager_list_pagination");
    options.texts = manager_texts(false);
    options.download_label = QStringLiteral("查询基金经理:");
    options.page_size = manager_page_size;
    options.data_object = true;
    options.reply_text = QStringLiteral("基金经理数据请求完毕.");
    list_ = new DirectoryList(this, manager_table, options);
    list_->on_page_request = [this](int) {
        emit status_bar_text_changed(QStringLiteral("开始请求基金经理数据..."));
    };
    list_->draw_page = [this](const nlohmann::ordered_json &data, int) { set_table_data(data); };
}

void FundManagerWidget::init_ui()
{
    auto *label_title = make_page_title(QStringLiteral("全部基金经理"), this);
    combo_company = new QComboBox(this);
    combo_company->setToolTip(QStringLiteral("按基金公司查基金经理"));
    combo_company->setFixedWidth(180);
    edit_search = new QLineEdit(this);
    edit_search->setFixedWidth(180);
    edit_search->setPlaceholderText(QStringLiteral("输入基金经理姓名或简拼"));
    connect(edit_search, &QLineEdit::returnPressed, this, &FundManagerWidget::on_edit_search_return_pressed);
    combo_alpha = make_letter_combo(all_letters, this);
    // Both handlers are connected once, here; every change made from code holds the signals off.
    connect(combo_alpha, &QComboBox::currentTextChanged, this,
            &FundManagerWidget::on_combo_alpha_current_text_changed);
    connect(combo_company, &QComboBox::currentTextChanged, this,
            &FundManagerWidget::on_combo_company_current_text_changed);
    auto *btn_refresh = make_refresh_button(this);
    connect(btn_refresh, &QPushButton::clicked, this, &FundManagerWidget::on_action_refresh);

    auto *layout_header = header_row(label_title, {combo_alpha, edit_search, combo_company, btn_refresh});
    manager_table = build_manager_list_table();
    stack_page(this, layout_header, manager_table);
}

QTreeWidget *FundManagerWidget::build_manager_list_table()
{
    auto *table = new QTreeWidget(this);
    const QStringList headers{QStringLiteral("序号"),
                              QStringLiteral("姓名"),
                              QStringLiteral("累计从业时间(天)"),
                              QStringLiteral("现任基金资产总规模(亿元)"),
                              QStringLiteral("现任基金最佳回报(%)"),
                              QStringLiteral("所属公司"),
                              QStringLiteral("基金代码"),
                              QStringLiteral("基金名称")};
    table->setColumnCount(headers.size());
    table->setHeaderLabels(headers);
    // Every row has the height the style sheet gives; the view need not measure each one.
    table->setUniformRowHeights(true);
    const int widths[] = {100, 100, 120, 150, 150, 150, 100, 150};
    for (int i = 0; i < headers.size(); ++i)
        table->setColumnWidth(i, widths[i]);
    return table;
}

void FundManagerWidget::load_style()
{
    ControlStyle::apply_vscroll_style(manager_table->verticalScrollBar());
    ControlStyle::apply_hscroll_style(manager_table->horizontalScrollBar());
    manager_table->setStyleSheet(QString::fromUtf8(table_style));
}

void FundManagerWidget::refresh()
{
    request_fund_company_name_list_for_manager();
    list_->reload();
}

void FundManagerWidget::back_to_pages()
{
    list_->reload();
}

void FundManagerWidget::on_action_refresh()
{
    {
        const QSignalBlocker alpha_blocker(combo_alpha);
        const QSignalBlocker company_blocker(combo_company);
        combo_alpha->setCurrentIndex(0);
        if (combo_company->count() > 0)
            combo_company->setCurrentIndex(0);
    }
    back_to_pages();
}

void FundManagerWidget::on_combo_company_current_text_changed(const QString &)
{
    const QString company = chosen_name(combo_company);
    if (company.isEmpty()) {
        back_to_pages();
        return;
    }
    QUrlQuery query;
    net::add_query_item(query, QStringLiteral("company"), company);
    emit status_bar_text_changed(QStringLiteral("开始请求基金经理数据..."));
    list_->load_filter(
        QStringLiteral("/fund/filter_fund_manager_by_company"), query, manager_texts(true),
        [this](nlohmann::ordered_json data) { set_table_data(std::move(data)); },
        [this]() { emit status_bar_text_changed(QStringLiteral("请求基金经理数据完毕.")); });
}

void FundManagerWidget::on_combo_alpha_current_text_changed(const QString &text)
{
    if (text == all_letters) {
        back_to_pages();
        return;
    }
    QUrlQuery query;
    net::add_query_item(query, QStringLiteral("letter"), text);
    emit status_bar_text_changed(QStringLiteral("开始请求基金经理数据..."));
    list_->load_filter(
        QStringLiteral("/fund/filter_fund_manager_by_letter"), query, manager_texts(true),
        [this](nlohmann::ordered_json data) { set_table_data(std::move(data)); },
        [this]() { emit status_bar_text_changed(QStringLiteral("基金经理数据请求完毕.")); });
}

void FundManagerWidget::on_edit_search_return_pressed()
{
    const QString text = edit_search->text().trimmed();
    if (text.isEmpty()) {
        back_to_pages();
        return;
    }
    const QString search_type = Utils::check_string_type(text);
    QString flag;
    if (search_type == QStringLiteral("chinese"))
        flag = QStringLiteral("name");
    else if (search_type == QStringLiteral("alpha"))
        flag = QStringLiteral("pinyin");
    if (flag.isEmpty()) {
        // Neither a name nor initials: nothing to search for; the table empties.
        list_->clear();
        return;
    }
    QUrlQuery query;
    net::add_query_item(query, QStringLiteral("company"), text);
    net::add_query_item(query, QStringLiteral("flag"), flag);
    emit status_bar_text_changed(QStringLiteral("开始请求基金经理数据..."));
    list_->load_filter(
        QStringLiteral("/fund/search_fund_manager_by_name"), query, manager_texts(true),
        [this](nlohmann::ordered_json data) { set_table_data(std::move(data)); },
        [this]() { emit status_bar_text_changed(QStringLiteral("搜索基金经理数据完毕.")); });
}

void FundManagerWidget::request_fund_company_name_list_for_manager()
{
    const int generation = companies_generation_.next();
    emit status_bar_text_changed(QStringLiteral("开始请求基金公司数据..."));
    net::call(
        net::Endpoint::get(QStringLiteral("/fund/fund_company_name_list_for_manager"), {},
                           list_check(company_texts())),
        this,
        [this, generation](const net::ReplyResult &result) {
            if (!companies_generation_.is_current(generation))
                return;
            emit status_bar_text_changed(QStringLiteral("请求基金经理对应公司完毕."));
            handle_fund_company_name_list(result);
        },
        [this, generation](const net::ReplyResult &result) {
            if (!companies_generation_.is_current(generation))
                return;
            emit status_bar_text_changed(QStringLiteral("请求基金经理对应公司完毕."));
            show_list_failure(this, company_texts(), result.error);
        });
}

void FundManagerWidget::handle_fund_company_name_list(const net::ReplyResult &result)
{
    const nlohmann::ordered_json *data = json_read::member(result.payload, "data");
    if (!data || !data->is_array() || data->empty())
        return;
    QStringList names;
    for (const nlohmann::ordered_json &name : *data) {
        if (const auto text = json_read::text(name))
            names.append(*text);
    }
    fill_initials_combo(combo_company, all_companies, names);
}

QString FundManagerWidget::experience_text(const nlohmann::ordered_json &days)
{
    const std::optional<double> number = json_read::number(days);
    if (!number || !std::isfinite(*number) || std::abs(*number) > 1e12)
        return QStringLiteral("--");
    const long long total_days = static_cast<long long>(std::trunc(*number));
    if (total_days < 365)
        return QString::number(total_days) + QStringLiteral("天");
    const long long years = total_days / 365;
    const long long left = total_days % 365;
    if (left == 0)
        return QString::number(years) + QStringLiteral("年");
    return QString::number(years) + QStringLiteral("年又") + QString::number(left) + QStringLiteral("天");
}

void FundManagerWidget::set_table_data(nlohmann::ordered_json manager_dict)
{
    emit status_bar_text_changed(QStringLiteral("开始渲染基金经理表格..."));
    // Only a non-empty list whose first record is an object describes a manager.
    auto managers = std::make_shared<nlohmann::ordered_json>(nlohmann::ordered_json::array());
    for (nlohmann::ordered_json &manager_list : manager_dict) {
        if (manager_list.is_array() && !manager_list.empty() && manager_list.front().is_object())
            managers->push_back(std::move(manager_list));
    }
    list_->feed(
        int(managers->size()),
        [managers](int index) -> QTreeWidgetItem * {
            nlohmann::ordered_json &manager_list = (*managers)[std::size_t(index)];
            // The manager row keeps the first record, its fund rows one record each.
            auto *item = new RecordRow<CustomTreeWidgetItem>(manager_list.front());
            const nlohmann::ordered_json &first = item->record();
            item->setText(0, value_text(first, "manager_id", QString()));
            item->setText(1, value_text(first, "name", QString()));
            item->setForeground(1, yellow_brush());
            const nlohmann::ordered_json *days = json_read::member(first, "total_years_of_experience");
            item->setText(2, days ? experience_text(*days) : QStringLiteral("--"));
            item->setText(3, value_text(first, "current_total_assets", QString()) + QStringLiteral("亿元"));
            item->setText(4, value_text(first, "best_returns", QString()) + QStringLiteral("%"));
            item->setText(5, value_text(first, "company", QString()));
            QList<QTreeWidgetItem *> funds;
            for (nlohmann::ordered_json &record : manager_list) {
                if (!record.is_object())
                    continue;
                auto *fund = new RecordRow<QTreeWidgetItem>(std::move(record), 6);
                fund->setText(6, value_text(fund->record(), "fund_code", QString()));
                fund->setText(7, value_text(fund->record(), "fund_abbr", QString()));
                funds.append(fund);
            }
            item->addChildren(funds);
            manager_list = nullptr;
            return item;
        },
        [this](const RowFeeder::Slice &slice) {
            if (!slice.rows.isEmpty())
                append_rows(manager_table, slice.rows);
            if (slice.last)
                emit status_bar_text_changed(QStringLiteral("基金经理表格渲染完毕."));
        });
}

} // namespace fund_data
