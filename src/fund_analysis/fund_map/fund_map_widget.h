#pragma once

#include "common/request_generation.h"
#include "components/basic_widget.h"
#include "components/loader_thread.h"
#include "services/fund_map.h"

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

class PageHost;
class QComboBox;
class QLabel;
class TreemapWidgetV2;
class ViewLoad;

// The page "基金地图": every fund company with its funds as a treemap, with a filter (companies
// with funds, companies only, the ten largest) and a company chooser. While a load runs over a map
// without companies the map says "载入中…"; a failed load says so on the map with its reason, and a
// click on it loads again.
//
// The request goes out from a loader thread of the page's own: its reply (20,000 funds) is checked,
// read straight from the parser and its chooser entries made (pinyin initials) there, and only the
// records come back to the window's thread. The loader thread is stopped and waited for before the
// page goes; a reply for a page that is gone is never shown.
class FundMapWidget : public BasicWidget
{
    Q_OBJECT

public:
    explicit FundMapWidget(PageHost *host, QWidget *parent = nullptr);
    ~FundMapWidget() override;

    // Asks the service for the company scale list.
    void refresh();

    QComboBox *company_combo() const { return combo_company_list; }
    QComboBox *filter_combo() const { return combo_filter; }
    TreemapWidgetV2 *tree_map() const { return widget_tree_map; }
    const std::optional<QList<services::CompanyScale>> &company_rows() const { return data; }

    // The chooser entries for `rows`: "initial-name" sorted by code point, with the name as item
    // data; rows without a company name are left out.
    static QList<QPair<QString, QString>> company_entries(const QList<services::CompanyScale> &rows);
    // The ten rows with the largest company size (stable: equal sizes keep their order). A size
    // that is missing or no number ranks as the sum of the row's fund sizes.
    static QList<services::CompanyScale> top_companies(const QList<services::CompanyScale> &rows,
                                                       int count = 10);

private:
    void init_ui();
    void load_style();
    void request_query_fund_company_scale();
    void update_fund_company_scale_progress(qint64 received, qint64 total);
    // The records and the chooser entries made from them on the loader thread.
    struct Loaded
    {
        QList<services::CompanyScale> rows;
        QList<QPair<QString, QString>> entries;
    };
    void handle_fund_company_scale_response(const Loaded &loaded, int generation);
    void handle_company_list(const QList<QPair<QString, QString>> &entries);
    void on_combo_company_list_current_text_changed(const QString &text);
    void on_combo_filter_current_index_changed(int idx);

    PageHost *host_ = nullptr;
    std::optional<QList<services::CompanyScale>> data;
    QLabel *label_title = nullptr;
    QComboBox *combo_company_list = nullptr;
    QComboBox *combo_filter = nullptr;
    TreemapWidgetV2 *widget_tree_map = nullptr;
    ViewLoad *map_load_ = nullptr;
    RequestGeneration generation_;
    // Requests are made from its context (see LoaderThread).
    LoaderThread loader_thread_{this, QStringLiteral("fund_map_loader")};
};
