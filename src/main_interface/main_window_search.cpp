// The fund search over the local archive and the opening of a fund's detail window.
#include "main_window.h"

#include "components/fund_archive_lookup.h"
#include "components/fund_detail_opener.h"

#include "common/utils.h"
#include "components/msg_box.h"
#include "components/tree_row_slices.h"
#include "options/fund_search_rows.h"
#include "options/option_config.h"

#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStringList>
#include <QTreeWidget>

#include <memory>

void MainWindow::on_edit_search_return_pressed()
{
    // Blanks are no part of a query: around it they are dropped, and a text of blanks alone is no
    // query at all (nothing is searched, no list opens). The empty text lists the whole archive.
    const QString text = edit_search->text().trimmed();
    if (text.isEmpty() && !edit_search->text().isEmpty()) {
        fund_tree_popup->hide();
        return;
    }
    const QString kind = Utils::check_string_type(text);
    // Every kind searches: the empty text and mixed text of one word list the whole archive; words
    // apart (a fund's code and name as the list shows them) find the funds that match each.
    query_fund_search_tree(kind, text);
    // Nothing found: the list opens empty, under its header, and the status bar says so. The next
    // search that finds funds gives the status bar back to the page in view.
    const QString no_match = QStringLiteral("未找到匹配的基金");
    if (fund_tree_popup->topLevelItemCount() == 0)
        notify_status_text->setText(no_match);
    else if (notify_status_text->text() == no_match)
        notify_status_text->setText(current_page_status_text());
    position_fund_tree_popup();
    fund_tree_popup->show();
    fund_tree_popup->raise();
}

void MainWindow::position_fund_tree_popup()
{
    if (!fund_tree_popup)
        return;
    fund_tree_popup->move(edit_search->mapToGlobal(QPoint(0, edit_search->height())));
    fund_tree_popup->setFixedWidth(edit_search->width());
}

void MainWindow::query_fund_search_tree(const QString &query_type, const QString &query_param)
{
    QString code, pinyin, abbr;
    if (query_type == QLatin1String("digit"))
        code = query_param;
    else if (query_type == QLatin1String("alpha"))
        pinyin = query_param;
    else if (query_type == QLatin1String("chinese"))
        abbr = query_param;

    // Only the three texts shown, in the archive's order; the rows are made from them as they go
    // into the list.
    struct Row
    {
        QString code, pinyin, abbr;
    };
    auto rows = std::make_shared<QList<Row>>();
    const FundSearchRows::RowSink add_row = [&rows](const QString &fund_code, const QString &fund_pinyin,
                                                    const QString &fund_abbr) {
        rows->append({fund_code, fund_pinyin, fund_abbr});
    };
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = query_param.split(blanks, Qt::SkipEmptyParts);
    if (query_type == QLatin1String("mix") && words.size() > 1)
        FundSearchRows::query_words(words, add_row);
    else
        FundSearchRows::query(code, pinyin, abbr, add_row);
    // The whole archive can be 20,000 rows: the old rows leave the view in one step (their deletion
    // waits for later turns), the first screens of the new ones come at once and the rest a slice at
    // a time on the following turns, with the view's updates off meanwhile.
    fund_tree_popup->setUpdatesEnabled(false);
    fund_tree_popup->setSortingEnabled(false);
    TreeRowSlices::of(fund_tree_popup)->replace(rows->size(), [rows](qsizetype index) {
        const Row &row = rows->at(index);
        auto *item = new QTreeWidgetItem();
        item->setText(0, row.code);
        item->setText(1, row.pinyin);
        item->setText(2, row.abbr);
        return item;
    });
    fund_tree_popup->setUpdatesEnabled(true);
}

void MainWindow::on_fund_tree_item_clicked(QTreeWidgetItem *item, int /*column*/)
{
    if (!item)
        return;
    const QString code = item->text(0);
    const QString name = item->text(2);
    selected_fund_code = code;
    edit_search->setText(code + QLatin1Char(' ') + name);
    fund_tree_popup->hide();
    edit_search->setFocus();

    const std::optional<QVariantMap> row = OptionConfig::query_fund_primary_type(code);
    if (!row) {
        MsgBox::warning_box(this, QStringLiteral("查询基金主分类失败。"));
        return;
    }
    const QString cate = row->value(QStringLiteral("fund_cate")).toString();
    if (cate == QLatin1String("open_fund"))
        selected_fund_primary_type = FundPrimaryClassification::OpenEndFund;
    else if (cate == QLatin1String("money_fund"))
        selected_fund_primary_type = FundPrimaryClassification::MoneyMarketFund;
    else if (cate == QLatin1String("exchange_fund"))
        selected_fund_primary_type = FundPrimaryClassification::ExchangeTradedFund;
    else
        selected_fund_primary_type = std::nullopt;

    // The window opens after the look-up, with the classification of this click.
    if (!fund_archive_lookup_)
        fund_archive_lookup_ = new FundArchiveLookup(this);
    fund_archive_lookup_->ensure_then_open(
        code, [code, type = selected_fund_primary_type]() { FundDetailOpener::open(code, type); });
}

void MainWindow::show_fund_detail_dialog(const QString &fund_code)
{
    FundDetailOpener::open(fund_code, selected_fund_primary_type);
}
