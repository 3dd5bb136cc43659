/*
 * Builds a page that lists funds as the user scrolls, narrowed by fund type and by a followed-only
 * check box. A filter change, the refresh button and a click on a failed list end in refresh(),
 * which has the PageLoader empty the table and call send() for page 1; scrolling has it call
 * send() for later pages. A reply goes to the loader first, and show_page() draws it only when the
 * loader accepts it. init_ui() must run before the first load, because it creates the table and
 * check box that the loader's callbacks use.
 */
#include "components/paged_fund_list_page.h"

#include "common/settings.h"
#include "components/control_style.h"
#include "components/delegated_table.h"
#include "components/msg_box.h"
#include "components/view_load.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkReply>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// The loader of a list page: failures in the page's box kind, a page without rows silent.
PageLoader::Options loader_options(int near_end_margin, const PagedFundListPage::Texts &texts)
{
    PageLoader::Options options;
    options.near_end_margin = near_end_margin;
    // The flag is inverted: texts that ask for an error box get ViewLoad's error box, the others
    // the "异常" box.
    options.boxes.abnormal_boxes = !texts.error_box;
    options.boxes.malformed = texts.parse;
    options.reply_text = texts.done;
    return options;
}

} // namespace

// loader_ is built from texts_, not from the parameter, so texts_ must stay declared before
// loader_ in the class. The callbacks only capture `this` here and run once a load starts.
PagedFundListPage::PagedFundListPage(PageHost *host, QWidget *parent, int near_end_margin, const Texts &texts,
                                     const fund_list::Columns &columns)
    : BasicWidget(parent), host_(host), texts_(texts), columns_(columns),
      loader_(this, loader_options(near_end_margin, texts_),
              [this](const PagingController::Request &request) { return send(request); }),
      page_size_(Settings::PAGE_SIZE)
{
    // The loader passes on the progress of its current load only, so a superseded request cannot
    // move the bar.
    loader_.progress = [this](qint64 received, qint64 total) { _update_query_progress(received, total); };
    loader_.on_request = [this](int) { emit status_bar_text_changed(texts_.start); };
    loader_.clear = [this]() {
        // Emptying the table moves the scroll bar; that must not ask for a page of the old listing.
        const QSignalBlocker blocker(fund_table->verticalScrollBar());
        fund_table->clear();
        fund_table->verticalScrollBar()->setValue(0);
    };
}

QString PagedFundListPage::fund_type_button_style()
{
    return QStringLiteral("QPushButton { border: 1px solid #083133; padding: 8px 16px; background: #031C20;"
                          " color: white; }"
                          "QPushButton::indicator { width: 0px; height: 0px; }"
                          "QPushButton:checked { background: #027E86; color: white; }");
}

void PagedFundListPage::init_ui(const QStringList &fund_types, const QString &title,
                                FundPrimaryClassification kind, const QStringList &headers)
{
    // Comes first because it creates check_show_followed, which the followed-only predicate reads
    // and the styling below needs.
    QHBoxLayout *filter = build_filter_layout(fund_types, title);

    fund_table = new DelegatedTable(
        this, [this]() { refresh(); }, kind);
    connect(fund_table, &QTreeWidget::pressed, this, [this]() { _on_item_pressed(); });
    // "只显示我关注的基金" lists what the service holds as followed: a follow or unfollow made on any
    // page reloads it.
    fund_table->set_followed_only([this]() { return check_show_followed->isChecked(); });
    fund_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    connect(fund_table->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &PagedFundListPage::_on_table_vscroll_bar_value_changed);
    // The columns must exist before their widths are set: a width given to a missing column is
    // lost.
    fund_table->setColumnCount(static_cast<int>(headers.size()));
    fund_table->setHeaderLabels(headers);
    const QList<int> widths = fund_list::widths(columns_);
    for (int column = 0; column < widths.size(); ++column) {
        // A width of 0 or less leaves the column at its default width.
        if (widths.at(column) > 0)
            fund_table->setColumnWidth(column, widths.at(column));
    }

    // A list whose load failed says so in place, with the reason; a click on it loads again, with the
    // type and the check box chosen.
    notice_ = ViewLoad::of(fund_table, this);
    notice_->set_reload([this]() { refresh(); });
    // Must precede the first load: without a view the loader can tell a failure on the status line
    // only. It also installs the RowKeep that finds the chosen row again by fund code after a
    // reload.
    loader_.set_view(fund_table, notice_);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filter);
    // Being in a layout lets the mark of a failed next page stand below the table; without one it
    // would cover the table's foot.
    layout->addWidget(fund_table);
    layout->setContentsMargins(5, 5, 5, 5);

    ControlStyle::apply_checkbox_style(check_show_followed);
    ControlStyle::apply_vscroll_style(fund_table->verticalScrollBar());
    ControlStyle::apply_hscroll_style(fund_table->horizontalScrollBar());
}

// With fund types the row starts with one checkable button per type, ids counting from 0; without
// them it starts with the title, and group_fund_type and selected_fund_type_ are left untouched.
QHBoxLayout *PagedFundListPage::build_filter_layout(const QStringList &fund_types, const QString &title)
{
    auto *filter = new QHBoxLayout();
    if (!fund_types.isEmpty()) {
        group_fund_type = new QButtonGroup(this);
        for (int i = 0; i < fund_types.size(); ++i) {
            auto *button = new QPushButton(fund_types.at(i), this);
            button->setCheckable(true);
            button->setIcon(QIcon(QStringLiteral(":/assets/images/play.png")));
            button->setStyleSheet(fund_type_button_style());
            button->setChecked(i == 0);
            filter->addWidget(button);
            group_fund_type->addButton(button, i);
        }
        group_fund_type->setExclusive(true);
        // Checking a button by code emits no buttonClicked, so the first type is stored here to
        // match the button shown as checked.
        selected_fund_type_ = fund_types.first();
        connect(group_fund_type, &QButtonGroup::buttonClicked, this,
                &PagedFundListPage::_on_fund_type_button_clicked);
    } else {
        auto *label = new QLabel(title, this);
        label->setStyleSheet(QStringLiteral("font-size:16px; font-weight:bold; color:yellow;"));
        filter->addWidget(label);
    }
    check_show_followed = new QCheckBox(QStringLiteral("只显示我关注的基金"), this);
    // Qt 6.4 has no checkStateChanged.
    connect(check_show_followed, &QCheckBox::stateChanged, this,
            &PagedFundListPage::_on_check_show_followed_state_changed);
    auto *refresh_button =
        new QPushButton(QIcon(QStringLiteral(":/assets/images/refresh.png")), QStringLiteral("刷新"), this);
    refresh_button->setObjectName(QStringLiteral("refresh_button"));
    connect(refresh_button, &QPushButton::clicked, this, [this]() { refresh(); });
    filter->addStretch();
    filter->addWidget(check_show_followed);
    filter->addWidget(refresh_button);
    return filter;
}

QString PagedFundListPage::only_show_followed() const
{
    return check_show_followed->isChecked() ? QStringLiteral("true") : QStringLiteral("false");
}

void PagedFundListPage::show_rows(const Records &records)
{
    _handle_table_header(records);
    _set_table_data(records);
}

void PagedFundListPage::_handle_table_header(const Records &) {}

// The offset counts the rows of earlier pages: for page 3 at 20 rows a page it is (3 - 1) * 20 =
// 40. This holds only once the loader has moved its position to this page and show_page() has
// stored the page size and total.
void PagedFundListPage::_set_table_data(const Records &fund_list)
{
    // Numbered after the pages before it; the cells' widths are noted as the rows are made.
    const fund_list::PageRows page((page_idx() - 1) * page_size(), total_fund_count(), fund_table);
    const QList<QTreeWidgetItem *> rows = fund_list::make_rows(columns_, fund_list, page);
    fund_list::add_fitted(fund_table, page, [this, &rows] { fund_table->append_rows(rows); });
}

void PagedFundListPage::refresh()
{
    loader_.reload();
}

void PagedFundListPage::_on_fund_type_button_clicked(QAbstractButton *btn)
{
    // Stored before the reload, since send() reads it. Clicking the type already chosen reloads as
    // well.
    selected_fund_type_ = btn->text();
    refresh();
}

void PagedFundListPage::_on_check_show_followed_state_changed(int)
{
    // stateChanged also fires when code changes the box, so setting it from code starts a reload
    // too.
    refresh();
}

void PagedFundListPage::_on_table_vscroll_bar_value_changed(int value)
{
    // The maximum is read at each move because appended rows raise it. Outside PageMode scrolling
    // asks for nothing.
    if (table_list_mode() == TableListMode::PageMode)
        loader_.scrolled(value, fund_table->verticalScrollBar()->maximum());
}

QNetworkReply *PagedFundListPage::send(const PagingController::Request &request)
{
    // Copied for the callbacks, which hand it back so that the loader can drop the reply or
    // failure of a superseded load.
    const int generation = request.generation;
    services::FundListRequest list_request;
    // The filters are read as each page is sent. Since a change of either starts a new load, the
    // pages of one load share the same filters.
    list_request.fund_type = selected_fund_type_;
    list_request.only_followed = check_show_followed->isChecked();
    list_request.page = request.page;
    list_request.page_size = page_size_;
    return list_call()(
        list_request, texts_.failures(), this,
        [this, generation](const services::FundListPage &page) {
            // The same count goes into numbers.rows below, so the choice of content and the check
            // of the paging numbers agree.
            const auto content = page.received == 0 ? PageLoader::Content::NoRows : PageLoader::Content::Rows;
            PagingController::Numbers numbers;
            // Stays unset when the reply names no page; the loader then takes it as the page asked
            // for.
            if (page.page)
                numbers.page = *page.page;
            numbers.page_size = page.page_size;
            numbers.page_count = page.page_count;
            numbers.count = page.count;
            numbers.rows = page.received;
            // Numbers the list cannot hold refuse the reply (the loader tells it, in the list's place
            // or below its rows).
            if (loader_.page_replied(generation, content, numbers, page_size_))
                show_page(page);
        },
        [this, generation](const services::Failure &failure) { loader_.page_failed(generation, failure); });
}

void PagedFundListPage::_update_query_progress(qint64 received, qint64 total)
{
    // Qt reports a total of -1 while the length is unknown, and an empty body has 0; neither gives
    // a percentage. 512 of 2048 bytes gives 25, the fraction being cut off.
    if (total > 0)
        emit status_bar_progress_updated(texts_.progress,
                                         static_cast<int>(100.0 * static_cast<double>(received) / total));
    // Also true for 0 of 0, so an empty body still takes the bar away. A request that breaks off
    // earlier is handled by the loader's ViewLoad::watch().
    if (received == total)
        emit status_bar_progress_finished();
}

void PagedFundListPage::show_page(const services::FundListPage &page)
{
    // Every row is shown, one without a readable fund code too (the table neither follows nor opens
    // it). A ranking reply without a page size has set it back to Settings::PAGE_SIZE.
    if (page.page_size > 0)
        page_size_ = page.page_size;
    // Both totals are stored before show_rows(), as the rows are made with the total count.
    page_count_ = page.page_count;
    total_fund_count_ = page.count;
    show_rows(page.records);
    // Told last, so that it replaces the reply text the loader has already put on the status line.
    if (page.left_out > 0)
        emit status_bar_text_changed(fund_list::left_out_text(page.left_out));
}

PagedFundListPage::Texts PagedFundListPage::Texts::about(const QString &subject, bool error_box)
{
    Texts texts;
    texts.start = QStringLiteral("开始请求%1数据...").arg(subject);
    texts.progress = QStringLiteral("查询%1:").arg(subject);
    texts.done = QStringLiteral("请求%1数据完毕.").arg(subject);
    texts.network = QStringLiteral("查询%1请求失败.").arg(subject);
    texts.status = QStringLiteral("查询%1失败.").arg(subject);
    // Ends in a colon because the loader appends the fault it found in the paging numbers.
    texts.parse = QStringLiteral("解析%1数据异常:").arg(subject);
    texts.envelope = QStringLiteral("查询%1失败:").arg(subject);
    texts.error_box = error_box;
    return texts;
}

services::FundListTexts PagedFundListPage::Texts::failures() const
{
    // Filled by position: the order must match the fields of FundListTexts, and swapping two
    // strings would still compile.
    return {network, status, parse, envelope};
}
