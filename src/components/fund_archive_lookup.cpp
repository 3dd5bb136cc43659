#include "components/fund_archive_lookup.h"

#include "common/data_class.h"
#include "components/service_call.h"
#include "components/simple_message_box.h"
#include "options/option_config.h"
#include "options/row_check.h"

#include <QMetaObject>
#include <QWidget>

FundArchiveLookup::FundArchiveLookup(QWidget *holder) : QObject(holder), holder_(holder) {}

bool FundArchiveLookup::ensure_then_open(const QString &fund_code, std::function<void()> open)
{
    if (busy_)
        return false;
    busy_ = true;
    open_ = std::move(open);
    if (OptionConfig::query_open_fund_overview(fund_code))
        open_queued();
    else
        fetch_fund_overview(fund_code);
    return true;
}

void FundArchiveLookup::fetch_fund_overview(const QString &fund_code)
{
    net::ReplyCheck check;
    check.network_prefix = QStringLiteral("查询基金档案响应失败: ");
    check.expected_status = 0; // judged by the envelope
    check.parse_prefix = QStringLiteral("查询基金档案异常: ");
    check.envelope = net::Envelope::ApiResponse;
    check.envelope_prefix = QStringLiteral("查询基金档案失败:");
    check.payload_key = QStringLiteral("data");
    check.payload_prefix = QStringLiteral("查询基金档案异常: ");
    net::Endpoint endpoint =
        net::Endpoint::get(QStringLiteral("/fund/fund_overview"),
                           net::make_query({{QStringLiteral("fund_code"), fund_code}}), check);
    endpoint.content_type.clear(); // this request carries no Content-Type

    net::call(
        endpoint, this,
        [this, fund_code](const net::ReplyResult &result) {
            QString error;
            if (!store_overview_reply(result.payload, fund_code, &error)) {
                busy_ = false;
                MsgBox::error_box(holder_, error);
                return;
            }
            open_queued();
        },
        [this](const net::ReplyResult &result) {
            busy_ = false;
            // JSON whose root is no object is an unusable body, not a refusal from the service.
            if (result.failed_at == net::Stage::Envelope && !result.body.is_object())
                MsgBox::error_box(holder_, QStringLiteral("查询基金档案异常: 返回内容不是对象"));
            else
                MsgBox::error_box(holder_, result.error);
        });
}

bool FundArchiveLookup::store_overview_reply(const nlohmann::ordered_json &data, const QString &fund_code,
                                             QString *error)
{
    auto unusable = [error](const QString &what) {
        if (error)
            *error = QStringLiteral("查询基金档案异常: ") + what;
        return false;
    };
    if (!data.is_array() || data.empty())
        return unusable(QStringLiteral("data 不是非空列表"));
    const nlohmann::ordered_json &element = data.front();
    if (!element.is_object())
        return unusable(QStringLiteral("data 的首项不是对象"));
    const auto code_it = element.find("基金代码");
    if (code_it == element.end() || !code_it->is_string())
        return unusable(QStringLiteral("缺少基金代码"));
    const std::optional<FundOverView> overview = FundOverView::from_overview_reply(element);
    if (!overview)
        return unusable(QStringLiteral("基金概况无法读取"));
    // A reply for another fund is not stored under that fund's code.
    if (overview->fund_code.toString() != fund_code.left(6))
        return unusable(QStringLiteral("返回的基金代码与请求不符: ") + overview->fund_code.toString());
    // A half-filled or mistyped overview is not stored: a stored overview is served from then on.
    QString row_error;
    if (!RowCheck::check_fund_overview(element, &row_error))
        return unusable(row_error);
    if (!OptionConfig::insert_fund_overview(*overview)) {
        if (error)
            *error = QStringLiteral("插入基金概况数据失败。");
        return false;
    }
    return true;
}

void FundArchiveLookup::open_queued()
{
    // The window runs modally; it opens from the event loop, after the reply has been released, and
    // the look-up counts as busy until it has closed.
    QMetaObject::invokeMethod(
        this,
        [this]() {
            const std::function<void()> open = std::move(open_);
            open_ = nullptr;
            if (open)
                open();
            busy_ = false;
        },
        Qt::QueuedConnection);
}
