#include "components/paged_fund_list_page.h"

#include "common/json_read.h"
#include "common/service_client.h"
#include "common/settings.h"
#include "common/token_manager.h"
#include "components/control_style.h"
#include "components/delegated_table.h"
#include "components/simple_message_box.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkReply>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

PagedFundListPage::PagedFundListPage(PageHost *host, QWidget *parent, int near_end_margin, const Texts &texts,
                                     const fund_list::FieldMapping &mapping)
    : BasicWidget(parent), host_(host), texts_(texts), mapping_(mapping), paging_(near_end_margin),
      page_size_(Settings::PAGE_SIZE)
{
}

QString PagedFundListPage::fund_type_button_style()
{
    return QStringLiteral("QPushButton { border: 1px solid #083133; padding: 8px 16px; background: #031C20;"
                          " color: white; }"
                          "QPushButton::indicator { width: 0px; height: 0px; }"
                          "QPushButton:checked { background: #027E86; color: white; }");
}

void PagedFundListPage::init_ui(const QStringList &fund_types, const QString &title,
                                FundPrimaryClassification kind, const QStringList &headers,
                                const QList<int> &widths)
{
    QHBoxLayout *filter = build_filter_layout(fund_types, title);

    fund_table = new DelegatedTable(
        this, [this]() { refresh(); }, kind);
    connect(fund_table, &QTreeWidget::pressed, this, [this]() { _on_item_pressed(); });
    fund_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    connect(fund_table->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &PagedFundListPage::_on_table_vscroll_bar_value_changed);
    fund_table->setColumnCount(static_cast<int>(headers.size()));
    fund_table->setHeaderLabels(headers);
    for (int column = 0; column < widths.size(); ++column)
        fund_table->setColumnWidth(column, widths.at(column));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filter);
    layout->addWidget(fund_table);
    layout->setContentsMargins(5, 5, 5, 5);

    ControlStyle::apply_checkbox_style(check_show_followed);
    ControlStyle::apply_vscroll_style(fund_table->verticalScrollBar());
    ControlStyle::apply_hscroll_style(fund_table->horizontalScrollBar());
}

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

net::Endpoint PagedFundListPage::list_endpoint(const QString &path, const QString &fund_type,
                                               const QString &only_show_followed, int page, int page_size,
                                               const Texts &texts)
{
    QUrlQuery query;
    if (!fund_type.isEmpty())
        net::add_query_item(query, QStringLiteral("fund_type"), fund_type);
    net::add_query_item(query, QStringLiteral("only_show_followed"), only_show_followed);
    net::add_query_item(query, QStringLiteral("page"), QString::number(page));
    net::add_query_item(query, QStringLiteral("page_size"), QString::number(page_size));

    net::ReplyCheck check;
    check.network_prefix = texts.network;
    check.network_detail = false;
    check.expected_status = 200;
    check.status_text = texts.status;
    check.parse_prefix = texts.parse;
    check.envelope = net::Envelope::ApiResponse;
    check.envelope_prefix = texts.envelope;
    check.payload_key = QStringLiteral("result");
    check.payload_optional = true;

    // The followed funds are the signed-in user's: the token says whose. Without a sign-in there is no
    // token to send, and the service refuses the request.
    const bool with_token =
        only_show_followed == QLatin1String("true") && !TokenManager::instance().token().isEmpty();
    return net::Endpoint::get(path, query, check, with_token ? net::Auth::Token : net::Auth::None);
}

void PagedFundListPage::show_rows(const QList<json> &rows)
{
    const QList<json> records = fund_list::map_rows(rows, mapping_);
    _handle_table_header(records);
    _set_table_data(records);
}

void PagedFundListPage::_handle_table_header(const QList<json> &) {}

fund_list::PageRows PagedFundListPage::page_rows() const
{
    return fund_list::PageRows((page_idx() - 1) * page_size(), positions_);
}

void PagedFundListPage::append_page(const QList<QTreeWidgetItem *> &rows)
{
    fund_table->append_rows(rows);
    fund_list::resize_columns(fund_table);
}

void PagedFundListPage::refresh()
{
    const PagingController::Request request = paging_.reload();
    {
        // Emptying the table moves the scroll bar; that must not ask for a page of the old listing.
        const QSignalBlocker blocker(fund_table->verticalScrollBar());
        fund_table->clear();
        fund_table->verticalScrollBar()->setValue(0);
    }
    send(request);
}

void PagedFundListPage::_on_fund_type_button_clicked(QAbstractButton *btn)
{
    selected_fund_type_ = btn->text();
    refresh();
}

void PagedFundListPage::_on_check_show_followed_state_changed(int)
{
    refresh();
}

void PagedFundListPage::_on_table_vscroll_bar_value_changed(int value)
{
    if (table_list_mode() != TableListMode::PageMode)
        return;
    if (const auto request = paging_.next_page(value, fund_table->verticalScrollBar()->maximum()))
        send(*request);
}

void PagedFundListPage::send(const PagingController::Request &request)
{
    emit status_bar_text_changed(texts_.start);
    const int generation = request.generation;
    QNetworkReply *reply = net::call(
        endpoint_for(only_show_followed(), request.page, page_size_), this,
        [this, generation](const net::ReplyResult &result) { handle_reply(generation, result); },
        [this, generation](const net::ReplyResult &result) { handle_reply(generation, result); });
    if (reply) {
        connect(reply, &QNetworkReply::downloadProgress, this,
                [this, generation](qint64 received, qint64 total) {
                    if (generation == paging_.generation())
                        _update_query_progress(received, total);
                });
    }
}

void PagedFundListPage::_update_query_progress(qint64 received, qint64 total)
{
    if (total > 0)
        emit status_bar_progress_updated(texts_.progress,
                                         static_cast<int>(100.0 * static_cast<double>(received) / total));
    if (received == total)
        emit status_bar_progress_finished();
}

void PagedFundListPage::show_failure(const QString &text)
{
    if (texts_.error_box)
        MsgBox::error_box(this, text);
    else
        MsgBox::simple_message_box(this, QStringLiteral("异常"), text, MsgBoxType::Critical);
}

void PagedFundListPage::handle_reply(int generation, const net::ReplyResult &result)
{
    // A reply of a load that a newer one replaced is dropped unseen.
    if (generation != paging_.generation() || !paging_.in_flight())
        return;
    emit status_bar_text_changed(texts_.done);
    if (!result.ok) {
        paging_.page_failed(generation);
        show_failure(result.error);
        return;
    }
    const json &payload = result.payload;
    if (payload.is_null() || (payload.is_object() && payload.empty())) {
        paging_.page_failed(generation); // nothing to show
        return;
    }
    net::PagedResult paged;
    paged.page_size = page_size_;
    QString error;
    if (!net::read_paged(payload, paged, &error)) {
        paging_.page_failed(generation);
        show_failure(texts_.parse + error);
        return;
    }
    if (paged.data.empty()) {
        paging_.page_failed(generation); // nothing to show; scrolling may ask for this page again
        return;
    }
    // Rows without a readable fund code are left out; the others keep their places in the list.
    QList<json> rows;
    QList<qsizetype> positions;
    rows.reserve(static_cast<qsizetype>(paged.data.size()));
    qsizetype position = 0;
    for (const json &row : paged.data) {
        if (!row.is_object()) {
            paging_.page_failed(generation);
            show_failure(texts_.parse + QStringLiteral("第%1行不是对象").arg(position + 1));
            return;
        }
        if (fund_list::fund_code(row)) {
            rows.append(row);
            positions.append(position);
        }
        ++position;
    }
    const qsizetype left_out = position - rows.size();
    // A reply without a page number counts as the page asked for.
    const std::optional<int> page =
        json_read::member(payload, "page") ? std::optional<int>(paged.page) : std::nullopt;
    paging_.page_arrived(generation, page, paged.page_count);
    if (paged.page_size > 0)
        page_size_ = paged.page_size;
    page_count_ = paged.page_count;
    total_fund_count_ = paged.count;
    positions_ = left_out > 0 ? positions : QList<qsizetype>();
    show_rows(rows);
    if (left_out > 0)
        emit status_bar_text_changed(fund_list::left_out_text(left_out));
}

PagedFundListPage::Texts PagedFundListPage::Texts::about(const QString &subject, bool error_box)
{
    Texts texts;
    texts.start = QStringLiteral("开始请求%1数据...").arg(subject);
    texts.progress = QStringLiteral("查询%1:").arg(subject);
    texts.done = QStringLiteral("请求%1数据完毕.").arg(subject);
    texts.network = QStringLiteral("查询%1请求失败.").arg(subject);
    texts.status = QStringLiteral("查询%1失败.").arg(subject);
    texts.parse = QStringLiteral("解析%1数据异常:").arg(subject);
    texts.envelope = QStringLiteral("查询%1失败:").arg(subject);
    texts.error_box = error_box;
    return texts;
}
