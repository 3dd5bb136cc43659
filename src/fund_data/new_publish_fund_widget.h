#pragma once

#include "common/request_generation.h"
#include "components/basic_widget.h"
#include "services/directory.h"

#include <QList>
#include <QNetworkReply>
#include <QPointer>

class PageHost;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QTreeWidget;

// The page "新发基金": newly issued funds of one kind ("全部", "发行中", "将发行"), the whole list at
// once; a check box narrows the list of the kind asked last, once it has come, to the funds the
// user follows. The stars and that view follow the program's followed set wherever it changes.
class NewPublishFundWidget : public BasicWidget
{
    Q_OBJECT

public:
    explicit NewPublishFundWidget(PageHost *host, QWidget *parent = nullptr);

    // Asks for the kind "全部" again (the kind buttons stay as they are).
    void refresh();

    QButtonGroup *kind_buttons() const { return group_fund_type; }
    QCheckBox *followed_check() const { return check_show_followed; }
    QTreeWidget *table() const { return fund_table; }
    const QList<services::Record> &funds() const { return fund_list; }
    QString symbol() const { return query_symbol; }

private:
    void init_ui();
    void load_style();
    QTreeWidget *build_fund_list_table();
    void on_fund_type_button_clicked(QAbstractButton *btn);
    void on_check_show_followed_stage_changed(int check_status);
    void on_action_refresh();
    void set_table_data(const QList<services::Record> &funds, bool show_followed = false);
    // The followed set has changed: the stars are redrawn, the followed-only view filtered again.
    void follow_followed_set();
    void request_query_fund_new_found_ths(const QString &symbol);
    void handle_query_fund_new_found_ths_response(const services::RecordList &result);

    QList<services::Record> fund_list;
    QString query_symbol;
    QButtonGroup *group_fund_type = nullptr;
    QCheckBox *check_show_followed = nullptr;
    QTreeWidget *fund_table = nullptr;
    RequestGeneration generation_;
    QPointer<QNetworkReply> load_; // the request of the kind asked last
};
