/*
 * Runs a tree page of fund managers, filled either page by page or by one filter result for a
 * letter, a company or a search text. Both routes end in set_table_data, which turns each group of
 * records into a parent row with one child per fund. The company chooser's names load separately
 * under their own generation number, and a load round joins chooser and table so that failures of
 * one refresh share a box. The constructor must run init_ui first, because the list and the round
 * take the widgets made there.
 */
#include "fund_data/fund_manager_widget.h"

#include "common/utils.h"
#include "components/control_style.h"
#include "components/custom_tree_widget_item.h"
#include "components/list_failure.h"
#include "components/load_round.h"
#include "components/view_load.h"
#include "components/view_notice.h"
#include "fund_data/directory_list.h"
#include "fund_data/fund_list_rows.h"
#include "fund_data/initials_combo.h"
#include "fund_data/list_columns.h"
#include "fund_data/page_frame.h"
#include "fund_data/record_row.h"
#include "services/directory.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkReply>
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

// With `abnormal` set the texts serve a filter result: the boxes for abnormal answers are on and
// the text for an empty result is cleared. The paged list takes the other form and keeps its empty
// text.
ListTexts manager_texts(bool abnormal)
{
    ListTexts texts = ListTexts::about(QStringLiteral("基金经理"));
    texts.abnormal_boxes = abnormal;
    if (abnormal)
        texts.empty.clear();
    return texts;
}

// Starts from default texts instead of ListTexts::about; its failure_box() is what a failed load
// of the company names shows.
ListTexts company_texts()
{
    ListTexts texts;
    texts.abnormal_boxes = true;
    return texts;
}

// An absent value ends here as "--"; a value that is present but no usable number gets the same
// text from experience_text.
QString days_format(const services::Value &value)
{
    return value.present() ? FundManagerWidget::experience_text(value) : QStringLiteral("--");
}

QString assets_format(const services::Value &value)
{
    return plain_format(value) + QStringLiteral("亿元");
}

QString returns_format(const services::Value &value)
{
    return plain_format(value) + QStringLiteral("%");
}

// Columns 0 to 5 show the manager's record, 6 and 7 those of the manager's funds.
constexpr int first_fund_column = 6;

// Built on the first call and shared by the table's header and the filling of the rows, so both
// follow one order. The manager's columns must stay together in front of the fund's:
// first_fund_column is the index where the second group starts and has to move when a column is
// added or removed before it.
const ListColumns &columns()
{
    using Style = ListColumn::Style;
    static const ListColumns columns{
        {QStringLiteral("序号"), 100, "manager_id", plain_format},
        {QStringLiteral("姓名"), 100, "name", plain_format, Style::Yellow},
        {QStringLiteral("累计从业时间(天)"), 120, "total_years_of_experience", days_format},
        {QStringLiteral("现任基金资产总规模(亿元)"), 150, "current_total_assets", assets_format},
        {QStringLiteral("现任基金最佳回报(%)"), 150, "best_returns", returns_format},
        {QStringLiteral("所属公司"), 150, "company", plain_format},
        {QStringLiteral("基金代码"), 100, "fund_code", code_format},
        {QStringLiteral("基金名称"), 150, "fund_abbr", plain_format},
    };
    return columns;
}

// The font name is not ASCII, which is why load_style decodes this text with fromUtf8.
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
    options.fetch_page = services::fetch_fund_manager_page;
    // These texts belong to the paged list; each filter passes its own set along with its request.
    options.texts = manager_texts(false);
    options.download_label = QStringLiteral("查询基金经理:");
    options.page_size = manager_page_size;
    options.reply_text = QStringLiteral("基金经理数据请求完毕.");
    options.rows_as_they_come = true;
    list_ = new DirectoryList(this, manager_table, options);
    // The company chooser's names and the list load together on a refresh: one failure, one box.
    round_ = new LoadRound(this);
    for (QWidget *view : {static_cast<QWidget *>(combo_company), static_cast<QWidget *>(manager_table)})
        round_->join(ViewLoad::of(view, this));
    list_->on_page_request = [this](int) {
        emit status_bar_text_changed(QStringLiteral("开始请求基金经理数据..."));
    };
    // The second argument, the position where the page starts, is not needed: the first column
    // shows manager_id from the record, not a running number.
    list_->draw_page = [this](const services::RecordList &records, int) {
        set_table_data(records, manager_texts(false));
    };
}

void FundManagerWidget::init_ui()
{
    auto *label_title = make_page_title(QStringLiteral("全部基金经理"), this);
    combo_company = new QComboBox(this);
    combo_company->setToolTip(QStringLiteral("按基金公司查基金经理"));
    combo_company->setFixedWidth(180);
    ViewLoad *choices = ViewLoad::of(combo_company, this);
    choices->set_one_line(true);
    choices->notice()->set_fitted(true);
    // A reload from the chooser asks for the names alone; the managers in the table are not
    // requested again.
    choices->set_reload([this]() { request_fund_company_name_list_for_manager(); });
    edit_search = new QLineEdit(this);
    edit_search->setFixedWidth(180);
    edit_search->setPlaceholderText(QStringLiteral("输入基金经理姓名或简拼"));
    // The search runs on Enter, not on each typed character, so a half-typed name sends no
    // request.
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
    set_columns(table, columns());
    // Every row has the height the style sheet gives; the view need not measure each one.
    table->setUniformRowHeights(true);
    return table;
}

void FundManagerWidget::load_style()
{
    ControlStyle::apply_vscroll_style(manager_table->verticalScrollBar());
    ControlStyle::apply_hscroll_style(manager_table->horizontalScrollBar());
    manager_table->setStyleSheet(QString::fromUtf8(table_style));
}

// The round has to begin before both requests, so that a failure of the names and one of the list
// belong to the same round and give one box.
void FundManagerWidget::refresh()
{
    round_->begin();
    request_fund_company_name_list_for_manager();
    list_->reload();
}

// Leaves a filter for the paged list of all managers. The filter handlers have already begun a
// round when they come here; beginning another does no harm, as they have not requested anything
// yet.
void FundManagerWidget::back_to_pages()
{
    round_->begin();
    list_->reload();
}

// Puts both choosers back on their first entry and loads the paged list, while the text in the
// search field stays. Names that loaded well are not fetched again.
void FundManagerWidget::on_action_refresh()
{
    // 刷新 is a way back for the company chooser too: its names are asked again when they failed.
    if (ViewLoad::of(combo_company)->state() == ViewLoad::State::Failed)
        request_fund_company_name_list_for_manager();
    {
        // Without the blockers, each reset that changes a chooser's text would run that chooser's
        // handler and start a load of its own, on top of the one that back_to_pages starts below.
        const QSignalBlocker alpha_blocker(combo_alpha);
        const QSignalBlocker company_blocker(combo_company);
        combo_alpha->setCurrentIndex(0);
        // Before the names have arrived the chooser has no entry to go back to.
        if (combo_company->count() > 0)
            combo_company->setCurrentIndex(0);
    }
    back_to_pages();
}

// Filters do not combine: the request carries the company alone, whatever the letter chooser and
// the search field show. An empty result from chosen_name means that no company is chosen, and the
// paged list comes back.
void FundManagerWidget::on_combo_company_current_text_changed(const QString &)
{
    round_->begin();
    const QString company = chosen_name(combo_company);
    if (company.isEmpty()) {
        back_to_pages();
        return;
    }
    emit status_bar_text_changed(QStringLiteral("开始请求基金经理数据..."));
    // The list gets the request as a function, then the texts, the drawing of the records and the
    // closing status line. The company is captured by value, so the request does not depend on
    // what the chooser shows when the function is called.
    list_->load_filter(
        [company](QObject *context, services::Handler<services::RecordList> done,
                  services::FailureHandler failed) {
            return services::fetch_fund_managers_by_company(company, context, std::move(done),
                                                            std::move(failed));
        },
        manager_texts(true),
        [this](const services::RecordList &records) { set_table_data(records, manager_texts(true)); },
        [this]() { emit status_bar_text_changed(QStringLiteral("请求基金经理数据完毕.")); });
}

// The chooser's text goes to the service as it stands, apart from the entry all_letters, which
// means no filter and brings the pages back.
void FundManagerWidget::on_combo_alpha_current_text_changed(const QString &text)
{
    round_->begin();
    if (text == all_letters) {
        back_to_pages();
        return;
    }
    // The letter filter tells nothing in the status bar, neither when it asks nor when it is answered.
    list_->load_filter(
        [text](QObject *context, services::Handler<services::RecordList> done,
               services::FailureHandler failed) {
            return services::fetch_fund_managers_by_letter(text, context, std::move(done), std::move(failed));
        },
        manager_texts(true),
        [this](const services::RecordList &records) { set_table_data(records, manager_texts(true)); });
}

void FundManagerWidget::on_edit_search_return_pressed()
{
    round_->begin();
    // Trimmed first, so a field holding only spaces counts as empty and returns to the paged list.
    const QString text = edit_search->text().trimmed();
    if (text.isEmpty()) {
        back_to_pages();
        return;
    }
    // The kind of text decides which field the service searches: "chinese" gives the flag "name",
    // "alpha" gives "pinyin". Any other kind leaves the flag empty, and the method ends below
    // without a request.
    const QString search_type = Utils::check_string_type(text);
    QString flag;
    if (search_type == QStringLiteral("chinese"))
        flag = QStringLiteral("name");
    else if (search_type == QStringLiteral("alpha"))
        flag = QStringLiteral("pinyin");
    if (flag.isEmpty()) {
        // Neither a name nor initials: nothing to search for; the table empties, and a load still
        // on its way does not fill it again. The status line says the search is over rather than
        // keep the dropped load's start.
        list_->show_nothing();
        emit status_bar_text_changed(QStringLiteral("搜索基金经理数据完毕."));
        return;
    }
    emit status_bar_text_changed(QStringLiteral("开始请求基金经理数据..."));
    list_->load_filter(
        [text, flag](QObject *context, services::Handler<services::RecordList> done,
                     services::FailureHandler failed) {
            return services::search_fund_managers_by_name(text, flag, context, std::move(done),
                                                          std::move(failed));
        },
        manager_texts(true),
        [this](const services::RecordList &records) { set_table_data(records, manager_texts(true)); },
        [this]() { emit status_bar_text_changed(QStringLiteral("搜索基金经理数据完毕.")); });
}

// Loads the chooser's names. Both callbacks compare the number taken here with the current one
// before they touch anything: after two requests in a row, an answer to the first finds its number
// outdated and changes neither the chooser nor the status line.
void FundManagerWidget::request_fund_company_name_list_for_manager()
{
    // The names a refresh asked for before are not waited for: their request goes, with its connection.
    const int generation = companies_generation_.supersede(companies_load_);
    emit status_bar_text_changed(QStringLiteral("开始请求基金公司数据..."));
    ViewLoad *choices = ViewLoad::of(combo_company, this);
    // The reply is kept so that the next request can supersede it and the failure handler can pass
    // it on. The member is a QPointer, so it reads as null once the reply has been destroyed,
    // instead of dangling.
    QNetworkReply *reply = companies_load_ = services::fetch_fund_company_names_for_manager(
        this,
        [this, generation](const services::NameList &names) {
            if (!companies_generation_.is_current(generation))
                return;
            emit status_bar_text_changed(QStringLiteral("请求基金经理对应公司完毕."));
            ViewLoad::of(combo_company)->done();
            handle_fund_company_name_list(names);
        },
        [this, generation](const services::Failure &failure) {
            if (!companies_generation_.is_current(generation))
                return;
            // The chooser says it in place, with a click that asks for its names again (as 刷新 does);
            // the status line ends with the failure and its reason, never with the names' end.
            ViewLoad::Tell tell;
            tell.box = company_texts().failure_box();
            tell_load_failure(ViewLoad::of(combo_company), failure, companies_load_.data(), tell);
        });
    list_->show_download(reply);
    // Chosen names stay readable while they are asked again.
    if (combo_company->count() == 0)
        choices->set_has_figures(false);
    choices->follow(reply);
}

// When the answer carries no list, the chooser keeps the entries it had.
void FundManagerWidget::handle_fund_company_name_list(const services::NameList &names)
{
    // An empty list still fills the chooser: "全部基金公司" alone.
    if (!names.has_list)
        return;
    fill_initials_combo(combo_company, all_companies, names.names);
}

// Fractions of a day are cut off, and a year counts as 365 days with no leap days. For 1000.9 the
// total is 1000, which is 2 years (730 days) with 270 left: "2年又270天". A count of 364 stays in
// days as "364天".
QString FundManagerWidget::experience_text(const services::Value &days)
{
    const std::optional<double> number = days.number;
    // NaN, infinities and huge numbers must be turned away before the cast below, because
    // converting a double that does not fit into long long is undefined. The bound lies far inside
    // that range; 1e12 itself still passes.
    if (!number || !std::isfinite(*number) || std::abs(*number) > 1e12)
        return QStringLiteral("--");
    const long long total_days = static_cast<long long>(std::trunc(*number));
    if (total_days < 365)
        return QString::number(total_days) + QStringLiteral("天");
    const long long years = total_days / 365;
    const long long left = total_days % 365;
    // A whole number of years drops the day part: 730 leaves 0 and gives "2年".
    if (left == 0)
        return QString::number(years) + QStringLiteral("年");
    return QString::number(years) + QStringLiteral("年又") + QString::number(left) + QStringLiteral("天");
}

// Draws pages and filter results alike; `texts` is used only for the box of an unreadable answer.
// That check comes before the first status line, so a refused answer does not announce a rendering
// that never ends.
void FundManagerWidget::set_table_data(const services::RecordList &manager_dict, const ListTexts &texts)
{
    // A `data` with members none of which is a list of a manager's records (texts, numbers, empty
    // lists) cannot be read, as one that is no object: its box, and nothing is rendered.
    if (manager_dict.has_data && manager_dict.whole_count() == 0) {
        const QString text = texts.malformed + QStringLiteral("data 的成员不是记录列表");
        texts.show_failure(ViewLoad::of(manager_table, this), text, text);
        return;
    }
    emit status_bar_text_changed(QStringLiteral("开始渲染基金经理表格..."));
    // The first function makes one complete, detached branch per group; the second puts the
    // finished branches into the table slice by slice.
    list_->feed_groups(
        manager_dict,
        [](QList<services::Record> &group, int) -> QTreeWidgetItem * {
            // The group is taken over from the feeder and its records are moved on into the rows,
            // so it must not be read again afterwards. It needs at least one record, as front() is
            // undefined on an empty list.
            QList<services::Record> manager_list = std::move(group);
            // The manager row keeps the first record, its fund rows one record each.
            auto *item = new RecordRow<CustomTreeWidgetItem>(manager_list.front());
            // The parent fills only the manager's columns and its children only the fund's. A
            // manager with three funds gives one parent made from the first record and three
            // children, the first of them made from that same record. The parent must therefore be
            // made before the loop moves the records away.
            fill_columns(item, columns(), item->record(), 0, first_fund_column - 1);
            QList<QTreeWidgetItem *> funds;
            for (services::Record &record : manager_list) {
                auto *fund = new RecordRow<QTreeWidgetItem>(std::move(record), first_fund_column);
                fill_columns(fund, columns(), fund->record(), first_fund_column);
                funds.append(fund);
            }
            // From here the parent owns the fund rows and deletes them with itself.
            item->addChildren(funds);
            return item;
        },
        [this](const RowFeeder::Slice &slice) {
            if (!slice.rows.isEmpty())
                append_rows(manager_table, slice.rows);
            // Tested apart from the rows, so a last slice without rows still closes the status
            // line.
            if (slice.last)
                emit status_bar_text_changed(QStringLiteral("基金经理表格渲染完毕."));
        });
}

} // namespace fund_data
