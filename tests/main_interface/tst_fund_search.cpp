// The fund search over the local archive, the choice of the detail window and the overview fetch.
#include "main_window_harness.h"

#include "common/service_client.h"
#include "components/basic_widget.h"
#include "components/delegated_table.h"
#include "components/fund_detail_opener.h"
#include "components/page_host.h"
#include "components/tree_row_slices.h"

#include "client_idle.h"
#include "local_service_fixture.h"
#include "options/option_config.h"
#include "quoted_json.h"

#include <QAction>
#include <QApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include <nlohmann/json.hpp>

namespace {

// JSON written with single quotes for readability.
QVariantList value_row(const QString &code, int columns)
{
    // Code and name always come first, and the loop pads with "1.0" until the row has the asked
    // width: value_row("000001", 13) gives 13 cells, 11 of them "1.0". A width below 2 still gives
    // the two leading cells.
    QVariantList row{code, QStringLiteral("name")};
    while (row.size() < columns)
        row.append(QStringLiteral("1.0"));
    return row;
}

using json = nlohmann::ordered_json;

// The whole overview of 110022 as the service words it; a member may be null.
json overview_element()
{
    json e = json::object();
    e["基金代码"] = "110022.OF";
    e["基金简称"] = "易方达消费行业";
    e["基金全称"] = "易方达消费行业股票型证券投资基金";
    e["基金类型"] = "股票型";
    e["发行日期"] = "2010年07月26日";
    e["成立日期/规模"] = "2010年08月20日 / 18.53亿份";
    e["净资产规模"] = "120.50亿元（截止至：2026年03月31日）";
    e["份额规模"] = "30.10亿份（截止至：2026年03月31日）";
    e["基金管理人"] = "易方达基金";
    e["基金托管人"] = "中国工商银行";
    e["基金经理人"] = "萧楠";
    e["成立来分红"] = "每份累计0.00元（0次）";
    e["管理费率"] = "1.20%（每年）";
    e["托管费率"] = "0.20%（每年）";
    e["销售服务费率"] = "---（每年）";
    e["最高认购费率"] = "1.20%（前端）";
    e["最高申购费率"] = "1.50%（前端）";
    e["最高赎回费率"] = "1.50%（前端）";
    e["业绩比较基准"] = "中证内地消费主题指数收益率×85%+中债总指数收益率×15%";
    // A JSON null, not an empty text; missing_overview_is_fetched_and_stored checks that this
    // member does not stop the overview from being stored.
    e["跟踪标的"] = nullptr;
    return e;
}

QByteArray overview_body(const json &element)
{
    // Each inner pair starts with a string, so nlohmann::json builds an object from the outer
    // braces. The list is spelled json::array because data has to be a list even with a single
    // element in it.
    const json body = {{"code", 200}, {"message", "ok"}, {"data", json::array({element})}};
    return QByteArray::fromStdString(body.dump());
}

// Types `text` into `field` as a user does: keys for what the keyboard has, the input method's
// committed text for each Chinese character.
void type_text(QWidget *field, const QString &text)
{
    // The loop walks UTF-16 units, so a character outside the basic plane would arrive as two
    // halves. The texts used in these tests have none.
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            // QTest::keyClick takes a plain char, which is enough for the ASCII range tested
            // above, blanks included.
            QTest::keyClick(field, char(c.unicode()));
        } else {
            // sendEvent delivers the event before it returns, so it can live on the stack, and
            // characters reach the field in the order of the text.
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QApplication::sendEvent(field, &commit);
        }
    }
}

// One call of the detail window handler: which fund was to be opened, and with which
// classification.
struct Opened
{
    QString code;
    // Empty when the fund was found in no value table, as 110022 is in
    // stored_overview_opens_at_once.
    std::optional<FundPrimaryClassification> type;
};

} // namespace

// Qt Test runs init() before and cleanup() after each test function, and for data-driven ones
// around each data row. Every case therefore starts with a new harness, the five funds from init()
// and an empty `opened`. Searches go through the real window, picks end in the handler that fills
// `opened`, and message boxes are read from the harness.
class TestFundSearch : public QObject
{
    Q_OBJECT

    std::unique_ptr<MainWindowHarness> h;
    // Filled by the handler set in init(), in the order of the calls. Tests wait on its size, so
    // an unexpected extra opening shows up as a wrong count.
    QList<Opened> opened;
    // Set only by show_window(). Tests that need to script replies create a local
    // LocalServiceFixture of the same name, which hides this member inside them.
    std::unique_ptr<LocalServiceFixture> service;

    // The codes in column 0 of the list, top to bottom. Comparisons with it check the order of the
    // rows as well as their presence.
    QStringList popup_codes() const
    {
        QStringList codes;
        for (int i = 0; i < h->window->fund_tree_popup->topLevelItemCount(); ++i)
            codes << h->window->fund_tree_popup->topLevelItem(i)->text(0);
        return codes;
    }

    // Fills the box, runs the search through the window's own slot and returns the row with
    // exactly this code, or nullptr if the list has none. It does not click: the caller emits
    // itemClicked itself. The row belongs to the list and the next search replaces it, so use the
    // pointer before searching again.
    QTreeWidgetItem *search_and_pick(const QString &code)
    {
        h->window->edit_search->setText(code);
        h->window->on_edit_search_return_pressed();
        QTreeWidget *popup = h->window->fund_tree_popup;
        for (int i = 0; i < popup->topLevelItemCount(); ++i)
            if (popup->topLevelItem(i)->text(0) == code)
                return popup->topLevelItem(i);
        return nullptr;
    }

    // Shows the main window as after a sign-in; its start checks ask the stand-in service.
    MainWindow *show_window()
    {
        // Made before show(), because showing the window is what starts the checks that send
        // requests.
        service = std::make_unique<LocalServiceFixture>();
        MainWindow *w = h->window.get();
        w->show();
        // QVERIFY leaves its function with a bare return, which does not compile in one that
        // returns a pointer. The lambda gives it a void function to leave; a failure is still
        // recorded against the running test, and show_window() goes on.
        [&] { QVERIFY(!h->boxes.titles().contains(QStringLiteral("本地数据检查"))); }();
        w->activateWindow();
        // Without an active window the box cannot get the keyboard focus. The window is returned
        // all the same, since callers dereference the result at once, and their own focus checks
        // then fail.
        if (!QTest::qWaitForWindowActive(w))
            return w;
        w->edit_search->setFocus();
        return w;
    }

    // A snapshot of the visible top-level windows, to be compared with a later one.
    static QWidgetList visible_windows()
    {
        QWidgetList shown;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->isVisible())
                shown.append(widget);
        // topLevelWidgets() promises no order, so the pointers are sorted to make two snapshots
        // with the same windows compare equal.
        std::sort(shown.begin(), shown.end());
        return shown;
    }

private slots:
    void init()
    {
        h = std::make_unique<MainWindowHarness>();
        opened.clear();
        // The handler takes the place of opening a real detail window: it only notes the request,
        // so tests can count openings and read their arguments.
        FundDetailOpener::set_handler(
            [this](const QString &code, std::optional<FundPrimaryClassification> type) {
                opened.append({code, type});
            });
        // The order of these rows is the order the tests expect in the list. 110022 gets no row in
        // the value tables below, which is what leaves it without a classification; giving it one
        // would break the "in no value table" case.
        QVERIFY(OptionConfig::batch_insert_fund_archive({
            {"000001", "HXCZ", "华夏成长", "混合型", "HUAXIACHENGZHANG"},
            {"000011", "HXDP", "华夏大盘精选", "混合型", "HUAXIADAPAN"},
            {"110022", "YFDXF", "易方达消费行业", "股票型", "YIFANGDA"},
            {"000198", "TTYEB", "天弘余额宝", "货币型", "TIANHONG"},
            {"510300", "HTBR", "华泰柏瑞沪深300ETF", "指数型", "HUATAI"},
        }));
        // The table that holds a fund's values decides its classification: 000001 and 000011
        // become open-end funds here, 000198 a money-market fund and 510300 an exchange-traded one
        // through the two calls that follow.
        QVERIFY(
            OptionConfig::batch_insert_fund_net_value({value_row("000001", 13), value_row("000011", 13)}));
        QVERIFY(OptionConfig::batch_insert_money_fund_real_time_earnings({value_row("000198", 15)}));
        QVERIFY(OptionConfig::batch_insert_exchange_traded_fund_net_value({value_row("510300", 13)}));
        // Every synchronised table holds rows: showing the window asks for no synchronisation.
        QVERIFY(OptionConfig::batch_insert_fund_rating_all({value_row("000001", 13)}));
    }

    void cleanup()
    {
        // The handler is set statically and captures this object, so it is emptied before the
        // harness goes; nothing that happens while the window is torn down is then recorded.
        FundDetailOpener::set_handler({});
        // The window goes before the service, so the service made by show_window() is still there
        // as long as the window that may ask it.
        h.reset();
        service.reset();
    }

    void each_kind_searches_its_column_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("codes");
        // The five funds in the order init() inserts them, which is the order a full list has to
        // show.
        const QStringList all{"000001", "000011", "110022", "000198", "510300"};
        // The digits may stand anywhere in the code: 000001 holds 00001 from its second digit,
        // 000011 from its first, and 000198 does not hold it at all.
        QTest::newRow("digits match codes anywhere") << "00001" << QStringList{"000001", "000011"};
        QTest::newRow("pinyin lower case") << "hx" << QStringList{"000001", "000011"};
        QTest::newRow("pinyin upper case") << "HX" << QStringList{"000001", "000011"};
        QTest::newRow("short name") << "华夏" << QStringList{"000001", "000011"};
        QTest::newRow("short name, middle") << "消费" << QStringList{"110022"};
        // Several codes contain a 1, so an empty result shows that the sign is not dropped and the
        // rest searched as digits.
        QTest::newRow("signed number") << "-1" << QStringList{};
        QTest::newRow("decimal") << "1.5" << QStringList{};
        QTest::newRow("blanks around a code are dropped") << " 000001 " << QStringList{"000001"};
        QTest::newRow("empty lists all") << "" << all;
        // One word mixing Chinese and Latin characters fits no single column, and the search then
        // lists everything instead of nothing.
        QTest::newRow("mixed word lists all") << "华夏A" << all;
        QTest::newRow("code and name as the list shows them") << "000001 华夏成长" << QStringList{"000001"};
        // Both words have to fit the same fund: hx alone finds 000001 and 000011, and 华夏大盘 leaves
        // only 000011. The double blank between them counts as one separator.
        QTest::newRow("each word in its column") << "hx  华夏大盘" << QStringList{"000011"};
        // Each word finds a fund by itself, 000001 and 110022, but no row holds both.
        QTest::newRow("words that no fund holds together") << "000001 消费" << QStringList{};
    }
    void each_kind_searches_its_column()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, codes);
        MainWindow &w = *h->window;
        w.edit_search->setText(text);
        w.on_edit_search_return_pressed();
        QCOMPARE(popup_codes(), codes);
        // Every search opens the list; one without a match opens it empty and says so in the status
        // bar.
        QVERIFY(w.fund_tree_popup->isVisible());
        // Comparing the two conditions checks both directions at once: the text must appear when
        // nothing is found and must not appear when something is.
        QCOMPARE(w.notify_status_text->text() == QStringLiteral("未找到匹配的基金"), codes.isEmpty());
        QCOMPARE(w.fund_tree_popup->width(), w.edit_search->width());
        if (!codes.isEmpty()) {
            QCOMPARE(w.fund_tree_popup->topLevelItem(0)->text(1).isEmpty(), false);
            QCOMPARE(w.fund_tree_popup->topLevelItem(0)->columnCount(), 3);
        }
        // A second search replaces every row of the first.
        w.edit_search->setText("TTYEB");
        // TTYEB is the pinyin of 000198 alone, so a row left from the first search would make the
        // comparison fail, even after a search that listed all five.
        w.on_edit_search_return_pressed();
        QCOMPARE(popup_codes(), QStringList{"000198"});
        QVERIFY(w.notify_status_text->text() != QStringLiteral("未找到匹配的基金"));
        w.fund_tree_popup->hide();
    }

    // The pop-up under the search box traps nothing: the box keeps the keyboard, Esc and a click
    // elsewhere close it, and that click still does what it was aimed at.
    // Enter on a text that matches nothing opens the list empty under its header, below the box,
    // with the status line "未找到匹配的基金"; the box keeps the keyboard, Esc closes the list, and
    // a search that matches takes the status line back.
    void search_without_match_opens_empty_list()
    {
        MainWindow &w = *show_window();
        QTest::keyClicks(w.edit_search, QStringLiteral("999999"));
        QTest::keyClick(w.edit_search, Qt::Key_Return);
        QVERIFY(w.fund_tree_popup->isVisible());
        QCOMPARE(w.fund_tree_popup->topLevelItemCount(), 0);
        QVERIFY(!w.fund_tree_popup->isHeaderHidden());
        QCOMPARE(w.fund_tree_popup->headerItem()->text(0), QStringLiteral("基金代码"));
        // pos() of a top-level window is in screen coordinates, so the lower left corner of the
        // box has to be mapped to the screen before the two can be compared.
        QCOMPARE(w.fund_tree_popup->pos(), w.edit_search->mapToGlobal(QPoint(0, w.edit_search->height())));
        QCOMPARE(w.notify_status_text->text(), QStringLiteral("未找到匹配的基金"));
        // Focus may settle only once events have been handled, so this waits instead of checking
        // once. The Esc below goes to the focused widget, which has to be the box by then.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.edit_search));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!w.fund_tree_popup->isVisible());

        // The box still holds 999999; without clearing it the keys would be appended and give
        // 999999hx.
        w.edit_search->clear();
        QTest::keyClicks(w.edit_search, QStringLiteral("hx"));
        QTest::keyClick(w.edit_search, Qt::Key_Return);
        QVERIFY(w.fund_tree_popup->isVisible());
        // The parentheses are needed: the preprocessor does not see braces as grouping and would
        // split the macro's arguments at the comma between the codes.
        QCOMPARE(popup_codes(), (QStringList{"000001", "000011"}));
        QVERIFY(w.notify_status_text->text() != QStringLiteral("未找到匹配的基金"));
    }

    // After a search without a match, the next search that finds funds gives the status bar back to
    // the page in view: its own last text, or the welcome when no page has spoken.
    void found_search_gives_the_status_bar_back_data()
    {
        QTest::addColumn<bool>("page_open");
        QTest::addColumn<QString>("page_text"); // what the page said; empty: nothing
        QTest::addColumn<QString>("status");
        QTest::newRow("no page") << false << QString() << QStringLiteral("欢迎使用塔梅基金!");
        QTest::newRow("page that spoke")
            << true << QStringLiteral("请求基金排行数据完毕.") << QStringLiteral("请求基金排行数据完毕.");
        QTest::newRow("quiet page") << true << QString() << QStringLiteral("欢迎使用塔梅基金!");
    }
    void found_search_gives_the_status_bar_back()
    {
        QFETCH(bool, page_open);
        QFETCH(QString, page_text);
        QFETCH(QString, status);
        MainWindow &w = *show_window();
        if (page_open) {
            // The first function makes the page, the second receives it. An empty page_text sends
            // no signal at all, which makes the "quiet page" differ from a page that sends an
            // empty text.
            MainWindow::PageFactory factory{[](PageHost *) { return new BasicWidget(); },
                                            [page_text](BasicWidget *page) {
                                                if (!page_text.isEmpty())
                                                    emit page->status_bar_text_changed(page_text);
                                            }};
            QVERIFY(w.show_fund_tab(QStringLiteral("test_page"), QStringLiteral("测试"), factory));
        }
        // The search without a match has to come first: it puts its own text in the status bar, so
        // the final check proves that the earlier text was brought back and not merely left alone.
        w.edit_search->setText(QStringLiteral("999999"));
        w.on_edit_search_return_pressed();
        QCOMPARE(w.notify_status_text->text(), QStringLiteral("未找到匹配的基金"));
        w.edit_search->setText(QStringLiteral("hx"));
        w.on_edit_search_return_pressed();
        QCOMPARE(popup_codes(), (QStringList{"000001", "000011"}));
        // hx matches in all three cases, so only the page in view makes the difference between the
        // expected texts.
        QCOMPARE(w.notify_status_text->text(), status);
        w.fund_tree_popup->hide();
    }

    void popup_leaves_keyboard_with_search_box_and_closes_on_escape()
    {
        MainWindow &w = *show_window();
        QTest::keyClicks(w.edit_search, QStringLiteral("hx"));
        QTest::keyClick(w.edit_search, Qt::Key_Return);
        QVERIFY(w.fund_tree_popup->isVisible());
        QCOMPARE(popup_codes(), (QStringList{"000001", "000011"}));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.edit_search));
        // A window of Qt's popup type would be returned here and would take the keyboard and
        // mouse. Null shows the list is an ordinary window as far as input goes.
        QVERIFY(!QApplication::activePopupWidget());
        // Typing goes on in the box, and a new Enter searches again.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("cz"));
        // The first search left the text unselected and the cursor at its end, so cz is appended
        // to hx and replaces nothing.
        QCOMPARE(w.edit_search->text(), QStringLiteral("hxcz"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // hxcz fits the pinyin HXCZ of 000001 but not HXDP of 000011, so the list has to shrink
        // from two rows to one.
        QCOMPARE(popup_codes(), QStringList{"000001"});

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!w.fund_tree_popup->isVisible());
        // Esc closes the list only; the typed text and the focus stay, so the user can go on
        // editing.
        QCOMPARE(w.edit_search->text(), QStringLiteral("hxcz"));
        QVERIFY(w.edit_search->hasFocus());
    }

    void click_outside_closes_popup_and_reaches_its_target_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("tool bar button") << "toolbar";
        QTest::newRow("menu bar") << "menubar";
        QTest::newRow("search box") << "search";
    }
    void click_outside_closes_popup_and_reaches_its_target()
    {
        QFETCH(QString, target);
        MainWindow &w = *show_window();
        // An action of the test's own makes the click on the tool bar countable without starting
        // any of the window's real commands.
        auto *probe = w.toolbar->addAction(QStringLiteral("probe"));
        QSignalSpy triggered(probe, &QAction::triggered);
        w.edit_search->setText(QStringLiteral("华夏"));
        QTest::keyClick(w.edit_search, Qt::Key_Return);
        QVERIFY(w.fund_tree_popup->isVisible());

        if (target == QLatin1String("toolbar")) {
            QTest::mouseClick(w.toolbar->widgetForAction(probe), Qt::LeftButton);
            QCOMPARE(triggered.count(), 1);
        } else if (target == QLatin1String("menubar")) {
            // A menu title is not a widget but an area the menu bar paints, so the click is aimed
            // at the centre of that area within the bar.
            const QRect title = w.menubar->actionGeometry(w.mn_file->menuAction());
            QTest::mouseClick(w.menubar, Qt::LeftButton, {}, title.center());
            QTRY_VERIFY(w.mn_file->isVisible());
            // Closed again so that the open menu is not carried into the check below, which is
            // about the fund list.
            w.mn_file->close();
        } else {
            // setText left the cursor behind the second character. A click near the left edge
            // moves it to 0, which shows that the click reached the box as well as closing the
            // list.
            QTest::mouseClick(w.edit_search, Qt::LeftButton, {}, QPoint(5, 15));
            QCOMPARE(w.edit_search->cursorPosition(), 0);
            QVERIFY(w.edit_search->hasFocus());
        }
        QVERIFY(!w.fund_tree_popup->isVisible());
    }

    // Typed into the focused box: a fund's code and name as the list shows them (as a pick writes
    // them into the box) find that fund, with blanks around them too; blanks alone are no query and
    // open no list.
    void typed_text_finds_the_fund_the_list_shows_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("codes"); // empty: no list opens
        QTest::newRow("code and name") << QStringLiteral("000001 华夏成长") << QStringList{"000001"};
        QTest::newRow("with blanks around")
            << QStringLiteral("  000011 华夏大盘精选 ") << QStringList{"000011"};
        QTest::newRow("a code and blanks") << QStringLiteral("110022  ") << QStringList{"110022"};
        // Not the same as an empty box: an empty text lists every fund, while blanks alone open
        // nothing.
        QTest::newRow("blanks alone") << QStringLiteral("   ") << QStringList{};
    }
    void typed_text_finds_the_fund_the_list_shows()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, codes);
        MainWindow &w = *show_window();
        // The text goes to whatever widget has the focus, so typing starts only once that is the
        // box.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.edit_search));
        type_text(QApplication::focusWidget(), typed);
        // Confirms that the keys and the committed characters all arrived, blanks included, so a
        // failure further down is one of the search and not of the typing.
        QCOMPARE(w.edit_search->text(), typed);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(w.fund_tree_popup->isVisible(), !codes.isEmpty());
        if (!codes.isEmpty())
            QCOMPARE(popup_codes(), codes);
        // Holds for the blanks too: a text that is no query must not be reported as a search
        // without a match.
        QVERIFY(w.notify_status_text->text() != QStringLiteral("未找到匹配的基金"));
    }

    // The text a pick leaves in the box, searched again with Return, lists the fund picked.
    void picked_fund_found_again_with_return()
    {
        MainWindow &w = *show_window();
        // With an overview stored under this code the pick needs no fetch. The other values are
        // fillers, and the name in the box comes from the list's row, not from here.
        FundOverView overview(0, "000011", "abbr", "name", "type", {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {},
                              {}, {}, {}, {}, {});
        QVERIFY(OptionConfig::insert_fund_overview(overview));
        QTest::keyClicks(w.edit_search, QStringLiteral("hx"));
        QTest::keyClick(w.edit_search, Qt::Key_Return);
        QTreeWidget *popup = w.fund_tree_popup;
        QCOMPARE(popup_codes(), (QStringList{"000001", "000011"}));
        // The rows are painted on the viewport and visualItemRect() is in its coordinates, so the
        // click has to go there and not to the tree widget itself. Row 1 is 000011, the second of
        // the two found.
        QTest::mouseClick(popup->viewport(), Qt::LeftButton, {},
                          popup->visualItemRect(popup->topLevelItem(1)).center());
        QCOMPARE(w.edit_search->text(), QStringLiteral("000011 华夏大盘精选"));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.edit_search));
        // Return searches the text exactly as the pick left it, without any typing. The code and
        // the name must both fit, which leaves one row of the two listed before.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(popup->isVisible());
        QCOMPARE(popup_codes(), QStringList{"000011"});
    }

    void click_on_a_row_still_opens_the_fund()
    {
        MainWindow &w = *show_window();
        FundOverView overview(0, "000011", "abbr", "name", "type", {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {},
                              {}, {}, {}, {}, {});
        QVERIFY(OptionConfig::insert_fund_overview(overview));
        w.edit_search->setText(QStringLiteral("hx"));
        QTest::keyClick(w.edit_search, Qt::Key_Return);
        QTreeWidget *popup = w.fund_tree_popup;
        // Row 1 is 000011, the fund whose overview was stored above.
        const QRect row = popup->visualItemRect(popup->topLevelItem(1));
        QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, row.center());
        QVERIFY(!popup->isVisible());
        QVERIFY(w.edit_search->hasFocus());
        QTRY_COMPARE(opened.size(), 1); // the window opens from the event loop
        QCOMPARE(opened.first().code, QStringLiteral("000011"));
    }

    void clearing_text_or_finding_nothing_leaves_nothing_open_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("text cleared") << "clear";
        QTest::newRow("text erased key by key") << "erase";
        QTest::newRow("search without a match, then Esc") << "nomatch";
    }
    void clearing_text_or_finding_nothing_leaves_nothing_open()
    {
        QFETCH(QString, action);
        MainWindow &w = *show_window();
        // Taken after the main window is up and before the list opens, so a window left behind by
        // any of the three ways of closing shows up as a difference.
        const QWidgetList before = visible_windows();
        QTest::keyClicks(w.edit_search, QStringLiteral("YF"));
        QTest::keyClick(w.edit_search, Qt::Key_Return);
        QVERIFY(w.fund_tree_popup->isVisible());

        if (action == QLatin1String("clear")) {
            w.edit_search->clear();
        } else if (action == QLatin1String("erase")) {
            // The first Backspace turns YF into Y and must leave the list open; the second empties
            // the box, and it is the empty text that closes the list.
            QTest::keyClick(w.edit_search, Qt::Key_Backspace);
            QVERIFY(w.fund_tree_popup->isVisible()); // typing alone neither refills nor closes
            QTest::keyClick(w.edit_search, Qt::Key_Backspace);
        } else {
            w.edit_search->setText(QStringLiteral("-1"));
            QTest::keyClick(w.edit_search, Qt::Key_Return);
            // The list stays open, empty, and traps nothing: Esc in the box closes it.
            QVERIFY(w.fund_tree_popup->isVisible());
            QCOMPARE(w.fund_tree_popup->topLevelItemCount(), 0);
            QVERIFY(!QApplication::activePopupWidget());
            QTest::keyClick(w.edit_search, Qt::Key_Escape);
        }
        QVERIFY(!w.fund_tree_popup->isVisible());
        // Stronger than asking the list alone: no helper window, message box or other top-level
        // window may remain either.
        QCOMPARE(visible_windows(), before);
        QVERIFY(!QApplication::activePopupWidget());
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(w.edit_search->hasFocus());
    }

    void popup_closes_when_the_window_moves()
    {
        MainWindow &w = *show_window();
        // The box is empty here, so the slot lists all the funds.
        w.on_edit_search_return_pressed();
        QVERIFY(w.fund_tree_popup->isVisible());
        // The move may reach the window as a later event, so the check below waits for the list to
        // close.
        w.move(w.pos() + QPoint(40, 30));
        QTRY_VERIFY(!w.fund_tree_popup->isVisible());
    }

    // The whole archive listed: Enter shows its first screens of rows at once, in the archive's
    // order, and the rest follow while the window takes events; a search made before they are all in
    // lists its own rows only, then and after.
    void whole_archive_comes_in_slices_and_a_newer_search_replaces_it()
    {
        OptionConfig::DataList funds;
        // Gives the codes 300000 to 302999: i = 7 becomes 3 followed by 00007. None of them
        // contains 000011, so the narrow search below has exactly one match.
        for (int i = 0; i < 3000; ++i)
            funds.append({QStringLiteral("3%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("JJ"),
                          QStringLiteral("基金"), QStringLiteral("混合型"), QStringLiteral("JIJIN")});
        QVERIFY(OptionConfig::batch_insert_fund_archive(funds));
        QStringList archive;
        // The query has no ORDER BY: the order in which the database returns these rows is the one
        // the list is compared with, row by row.
        QSqlQuery query(QStringLiteral("SELECT fund_code, fund_pinyin, fund_abbr FROM fund_archive"));
        while (query.next())
            archive << query.value(0).toString();
        // The 3000 funds added here and the five from init().
        QCOMPARE(archive.size(), 3005);

        MainWindow &w = *show_window();
        QTreeWidget *popup = w.fund_tree_popup;
        QTest::keyClick(w.edit_search, Qt::Key_Return);
        QVERIFY(popup->isVisible());
        const QStringList first = popup_codes();
        // At least 100 rows must be there before any waiting, and fewer than 3005, since a
        // complete list at this point would mean it was not filled in slices.
        QVERIFY2(first.size() >= 100 && first.size() < archive.size(),
                 qPrintable(QString::number(first.size())));
        // The first slice has to be the beginning of the archive and not just any part of it.
        QCOMPARE(first, archive.first(first.size()));
        QTRY_COMPARE(popup->topLevelItemCount(), archive.size());
        QCOMPARE(popup_codes(), archive);

        // The whole list again, and at once a narrow search.
        QTest::keyClick(w.edit_search, Qt::Key_Return);
        // The list was complete a moment ago, so a smaller count shows that the new search emptied
        // it and began again with a first slice.
        QVERIFY(popup->topLevelItemCount() < archive.size());
        QTest::keyClicks(w.edit_search, QStringLiteral("000011"));
        QTest::keyClick(w.edit_search, Qt::Key_Return);
        QCOMPARE(popup_codes(), QStringList{"000011"});
        // Waits until no slice is pending. Rows of the older search that were still queued would
        // have been added by then, which is why the same comparison is made a second time.
        QTRY_VERIFY(TreeRowSlices::of(popup)->idle());
        QCOMPARE(popup_codes(), QStringList{"000011"});
    }

    void stored_overview_opens_at_once_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("type"); // -1: no classification
        QTest::newRow("open-end") << "000001" << int(FundPrimaryClassification::OpenEndFund);
        QTest::newRow("money-market") << "000198" << int(FundPrimaryClassification::MoneyMarketFund);
        QTest::newRow("exchange-traded") << "510300" << int(FundPrimaryClassification::ExchangeTradedFund);
        QTest::newRow("in no value table") << "110022" << -1;
    }
    void stored_overview_opens_at_once()
    {
        QFETCH(QString, code);
        QFETCH(int, type);
        // Nothing should be asked of it; it is there so that the request count at the end can
        // prove that.
        LocalServiceFixture service;
        FundOverView overview(0, code, "abbr", "name", "type", {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {},
                              {}, {}, {}, {});
        QVERIFY(OptionConfig::insert_fund_overview(overview));
        QTreeWidgetItem *item = search_and_pick(code);
        QVERIFY(item);
        // Emitting the signal stands in for a click and works without showing the window. The
        // tests pass columns 0, 1 and 2 in turn, as a pick does not depend on the column.
        emit h->window->fund_tree_popup->itemClicked(item, 1);
        QTRY_COMPARE(opened.size(), 1);
        QCOMPARE(opened.first().code, code);
        if (type < 0)
            QVERIFY(!opened.first().type.has_value());
        else
            QCOMPARE(int(*opened.first().type), type);
        // The row is read after the pick, so a pick may hide the list but must not empty it.
        QCOMPARE(h->window->edit_search->text(), code + " " + item->text(2));
        QVERIFY(!h->window->fund_tree_popup->isVisible());
        QCOMPARE(h->window->selected_fund_code, code);
        QCOMPARE(service->request_count("/fund/fund_overview"), 0);
    }

    void missing_overview_is_fetched_and_stored()
    {
        LocalServiceFixture service;
        // Set before the pick, since the request goes out as soon as the row is clicked.
        service->set_reply("/fund/fund_overview", 200, overview_body(overview_element()));
        QTreeWidgetItem *item = search_and_pick("110022");
        emit h->window->fund_tree_popup->itemClicked(item, 0);
        // The signal runs its slots before it returns, while a reply needs the event loop. At this
        // point the fetch can only have been started.
        QVERIFY(opened.isEmpty()); // not before the fetch
        QTRY_COMPARE(opened.size(), 1);
        QCOMPARE(opened.first().code, QStringLiteral("110022"));
        QCOMPARE(service->last_request("/fund/fund_overview").query_value("fund_code"),
                 QStringLiteral("110022"));
        // The reply names the fund 110022.OF, yet the request carries 110022 and the overview is
        // found under that same code: the suffix counts neither as a mismatch nor as part of the
        // key.
        const auto stored = OptionConfig::query_open_fund_overview("110022");
        QVERIFY(stored);
        QCOMPARE(stored->fund_abbr.toString(), QStringLiteral("易方达消费行业"));
        // Either form is accepted, because the member was sent as null and only has to come back
        // without a value.
        QVERIFY(stored->tracked_target.isNull() || stored->tracked_target.toString().isEmpty());
        QCOMPARE(h->boxes.count(), 0);
    }

    void failed_fetch_stores_nothing_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        // HTTP status and code are both fine here; only the fund differs. The message ends with
        // the code that came back, so the user sees which fund was answered.
        QTest::newRow("other fund's code")
            << 200 << q("{'code':200,'message':'ok','data':[{'基金代码':'999999','基金简称':'x'}]}")
            << "查询基金档案异常: 返回的基金代码与请求不符：999999";
        // The data list is empty as well, but the message is about the code: its type is checked
        // before the data is looked at.
        QTest::newRow("code as text") << 200 << q("{'code':'200','message':'success','data':[]}")
                                      << "查询基金档案失败:返回的 code 类型不正确";
        QTest::newRow("empty data") << 200 << q("{'code':200,'message':'ok','data':[]}")
                                    << "查询基金档案异常: data 不是非空列表";
        QTest::newRow("not json") << 200 << QByteArray("oops") << "查询基金档案异常: 返回内容不是有效的 JSON";
        QTest::newRow("root not an object")
            << 200 << q("[{'code':200,'data':[]}]") << "查询基金档案异常: 返回内容不是对象";
        QTest::newRow("no code member")
            << 200 << q("{'code':200,'data':[{'基金简称':'x'}]}") << "查询基金档案异常: 缺少基金代码";
        QTest::newRow("server error")
            << 500 << QByteArray("{}") << "查询基金档案响应失败: 服务器内部错误（HTTP 500）";
        // The detail adds nothing to what the status already says, so the message is the same as
        // for the empty body above.
        QTest::newRow("server error, stock phrase") << 500 << q("{'detail':'Internal Server Error'}")
                                                    << "查询基金档案响应失败: 服务器内部错误（HTTP 500）";
    }
    void failed_fetch_stores_nothing()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        LocalServiceFixture service;
        service->set_reply("/fund/fund_overview", status, body);
        // The search runs while the argument is evaluated, so the row exists by the time the
        // signal is emitted.
        emit h->window->fund_tree_popup->itemClicked(search_and_pick("110022"), 0);
        QTRY_COMPARE(h->boxes.count(), 1);
        QCOMPARE(h->boxes.shown().first().title, QStringLiteral("错误:"));
        QCOMPARE(h->boxes.shown().first().text, message);
        QVERIFY(opened.isEmpty());
        QVERIFY(!OptionConfig::query_open_fund_overview("110022"));
        // A wrongly answered overview must not be stored under its own code either, or 999999
        // would later open with data nobody asked for.
        QVERIFY(!OptionConfig::query_open_fund_overview("999999"));
    }

    // The service's overview lacks members, or sends them null, as numbers, or as objects or lists:
    // the overview is stored with those columns NULL (a number as its text), and the fund's window
    // opens. Only the code identifies the overview.
    void overview_lacking_members_opens_data()
    {
        QTest::addColumn<QString>("fault"); // "drop", "null", or the JSON text put under the keys
        QTest::addColumn<QStringList>("keys");
        // The three lists run in step: the first key fills the first column and its expected
        // content is the first entry of the last list. Add or move entries in all three together.
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QStringList>("stored"); // "null", or the column's type and value
        QTest::newRow("members missing") << "drop" << QStringList{"份额规模", "跟踪标的", "基金全称"}
                                         << QStringList{"market_share_size", "tracked_target", "fund_name"}
                                         << QStringList{"null", "null", "null"};
        QTest::newRow("members null")
            << "null" << QStringList{"净资产规模", "最高赎回费率"}
            << QStringList{"asset_size", "max_redeem_fee_rate"} << QStringList{"null", "null"};
        // The number 120.5 is expected as text:120.5, the column type and then the value, because
        // the overview's columns take a number as its text.
        QTest::newRow("numbers") << "120.5" << QStringList{"净资产规模", "管理费率"}
                                 << QStringList{"asset_size", "manage_fee_rate"}
                                 << QStringList{"text:120.5", "text:120.5"};
        QTest::newRow("objects") << R"({"name":"萧楠"})" << QStringList{"基金经理人", "业绩比较基准"}
                                 << QStringList{"fund_manager", "performance_benchmark"}
                                 << QStringList{"null", "null"};
        QTest::newRow("lists") << R"(["x"])" << QStringList{"基金托管人", "最高申购费率"}
                               << QStringList{"fund_hosting", "max_purchase_fee_rate"}
                               << QStringList{"null", "null"};
    }
    void overview_lacking_members_opens()
    {
        QFETCH(QString, fault);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, columns);
        QFETCH(QStringList, stored);
        LocalServiceFixture service;
        const QString path = QStringLiteral("/fund/fund_overview");
        if (fault == QLatin1String("drop")) {
            service->set_dropped_keys(path, keys);
        } else if (fault == QLatin1String("null")) {
            service->set_null_keys(path, keys);
        } else {
            QList<QPair<QString, QByteArray>> values;
            // The fault is already JSON text, so its bytes are put under each key as they are:
            // 120.5 arrives as a number and ["x"] as a list.
            for (const QString &key : keys)
                values.append({key, fault.toUtf8()});
            service->set_row_values(path, values);
        }
        // 000001 is the stand-in's first fund and an open-end fund of the local archive.
        QTreeWidgetItem *item = search_and_pick(QStringLiteral("000001"));
        QVERIFY(item);
        emit h->window->fund_tree_popup->itemClicked(item, 0);
        QTRY_COMPARE(opened.size(), 1);
        QCOMPARE(opened.first().code, QStringLiteral("000001"));
        QVERIFY(opened.first().type);
        QCOMPARE(int(*opened.first().type), int(FundPrimaryClassification::OpenEndFund));
        // Members that are missing or of another type must not lead to a second request.
        QCOMPARE(service->request_count(path), 1);
        QCOMPARE(h->boxes.texts(), QStringList());

        QStringList found;
        for (const QString &column : columns) {
            // Read with plain SQL, because the type has to be seen: as a QString, a NULL and an
            // empty text look the same, whereas typeof tells null from text.
            QSqlQuery query(OptionConfig::get_db());
            // A column name cannot be bound as a query parameter, so it is put into the statement.
            // arg() replaces both places of %1 with it, and the names come from the test's own
            // table.
            QVERIFY(query.exec(QStringLiteral("SELECT typeof(%1), %1 FROM fund_overview WHERE fund_code = "
                                              "'000001'")
                                   .arg(column)));
            QVERIFY(query.next());
            const QString type = query.value(0).toString();
            found << (type == QLatin1String("null") ? type
                                                    : type + QLatin1Char(':') + query.value(1).toString());
        }
        QCOMPARE(found, stored);
        // The other members are stored as sent.
        const auto overview = OptionConfig::query_open_fund_overview(QStringLiteral("000001"));
        QVERIFY(overview);
        // Guards against a fix for one bad member that throws away the whole row: name and company
        // were sent normally in every case.
        QVERIFY(!overview->fund_abbr.toString().isEmpty());
        QVERIFY(!overview->fund_company.toString().isEmpty());
    }

    // Two funds of the stand-in (its codes 000008 and 000015) in the local archive, as open-end funds.
    static void store_two_stand_in_funds()
    {
        // QVERIFY returns from this helper only. After a failure here the calling test goes on,
        // and its later checks fail as well.
        QVERIFY(OptionConfig::batch_insert_fund_archive({
            {"000008", "JJJ", "甲基金", "混合型", "JIAJIJIN"},
            {"000015", "YJJ", "乙基金", "混合型", "YIJIJIN"},
        }));
        QVERIFY(
            OptionConfig::batch_insert_fund_net_value({value_row("000008", 13), value_row("000015", 13)}));
    }

    // A pick made while an earlier pick's overview still loads: the latest pick's window opens, the
    // earlier one's never does.
    void latest_of_two_quick_picks_opens()
    {
        LocalServiceFixture service;
        store_two_stand_in_funds();
        const QString path = QStringLiteral("/fund/fund_overview");
        // Holds each overview back for 300 ms, long enough for the second pick to be made while
        // the first is still loading.
        service->set_delay(path, 300);
        emit h->window->fund_tree_popup->itemClicked(search_and_pick(QStringLiteral("000008")), 0);
        // Only once the service has received the first request is that pick really under way;
        // without the wait both picks could be made before anything was sent.
        QVERIFY(service.wait_for_requests(1, 5000, path));
        emit h->window->fund_tree_popup->itemClicked(search_and_pick(QStringLiteral("000015")), 0);
        // The box follows the latest pick at once, before its overview has arrived.
        QCOMPARE(h->window->edit_search->text(), QStringLiteral("000015 乙基金"));
        QTRY_COMPARE(opened.size(), 1);
        QCOMPARE(opened.first().code, QStringLiteral("000015"));
        QVERIFY(OptionConfig::query_open_fund_overview(QStringLiteral("000015")));
        QCOMPARE(service->last_request(path).query_value("fund_code"), QStringLiteral("000015"));
        QCOMPARE(h->boxes.count(), 0);
        // The same fund picked twice while it loads opens once, from one request.
        const int asked = service->request_count(path);
        // The dropped pick left no overview of 000008 behind, so this fund needs a request again.
        // The second click finds it already loading and must add neither a request nor an opening,
        // hence asked + 1 and two openings in total.
        emit h->window->fund_tree_popup->itemClicked(search_and_pick(QStringLiteral("000008")), 0);
        emit h->window->fund_tree_popup->itemClicked(search_and_pick(QStringLiteral("000008")), 0);
        QTRY_COMPARE(opened.size(), 2);
        QCOMPARE(opened.last().code, QStringLiteral("000008"));
        QCOMPARE(service->request_count(path), asked + 1);
        QCOMPARE(h->boxes.count(), 0);
    }

    // One pick for the program: 查看基金档案 on a ranking row, then a search pick during the slow
    // overview: only the later pick's window opens, whichever list each came from; the same fund
    // picked in both places opens once, from one request.
    void latest_pick_of_two_lists_opens_data()
    {
        QTest::addColumn<bool>("same_fund");
        QTest::newRow("another fund") << false;
        QTest::newRow("same fund") << true;
    }
    void latest_pick_of_two_lists_opens()
    {
        QFETCH(bool, same_fund);
        LocalServiceFixture service;
        store_two_stand_in_funds();
        const QString path = QStringLiteral("/fund/fund_overview");
        static_cast<PageHost *>(h->window.get())->show_page(QStringLiteral("open_fund_rank_widget"));
        // Looked up by type within the page in view, so this takes the page's ranking table
        // without knowing its name.
        auto *ranking = h->window->tabs_view->currentWidget()->findChild<DelegatedTable *>();
        QVERIFY(ranking);
        // The manager's reply objects are its children while they exist. Waiting for none keeps
        // the page's own loading out of the delayed phase and out of the idle check at the end.
        QTRY_VERIFY(ranking->topLevelItemCount() > 0 &&
                    net::ServiceClient::manager()->findChildren<QNetworkReply *>().isEmpty());
        QTreeWidgetItem *row = nullptr;
        for (int i = 0; i < ranking->topLevelItemCount() && !row; ++i) {
            const QString code = DelegatedTable::row_fund_code(ranking->topLevelItem(i));
            if (code != QStringLiteral("000008") && code != QStringLiteral("000015"))
                row = ranking->topLevelItem(i);
        }
        QVERIFY(row);
        const QString first = DelegatedTable::row_fund_code(row);
        // Both funds are in the local archive, so the search finds them; neither overview is stored.
        QVERIFY(OptionConfig::batch_insert_fund_archive({{first, "CCC", "丙基金", "混合型", "BINGJIJIN"}}));
        QVERIFY(OptionConfig::batch_insert_fund_net_value({value_row(first, 13)}));
        const QString second = same_fund ? first : QStringLiteral("000015");
        // Set after the ranking has loaded; it applies to the overview path only.
        service->set_delay(path, 600);

        ranking->setCurrentItem(row);
        // The menu is handed over to the caller. The pointer keeps it, and with it the action
        // triggered below, until the end of the test.
        std::unique_ptr<QMenu> menu(ranking->build_context_menu(row));
        // Taken by position, so the text is checked next: another entry added at the end of the
        // menu fails there and is not triggered by mistake.
        QAction *archive = menu->actions().last();
        QCOMPARE(archive->text(), QStringLiteral("查看基金档案"));
        archive->trigger();
        QVERIFY(service.wait_for_requests(1, 5000, path));
        emit h->window->fund_tree_popup->itemClicked(search_and_pick(second), 0);
        QTRY_COMPARE(opened.size(), 1);
        QCOMPARE(opened.first().code, second);
        // The earlier pick's reply has come and gone (or was aborted), and opened nothing.
        QTRY_VERIFY(client_idle());
        // Checked again after everything has settled, since a late opening by the earlier pick
        // would come after the first check had passed.
        QCOMPARE(opened.size(), 1);
        // For the same fund the second pick joins the request already under way. For another fund
        // each pick sends its own, and the last one received has to be the later pick's.
        QCOMPARE(service->request_count(path), same_fund ? 1 : 2);
        QCOMPARE(service->last_request(path).query_value("fund_code"), second);
        QCOMPARE(h->boxes.count(), 0);
    }

    // Log out while a pick's overview loads: its window never opens over the start window, and the
    // search box and its list are empty for the next user.
    void log_out_drops_the_pending_pick()
    {
        LocalServiceFixture service;
        store_two_stand_in_funds();
        const QString path = QStringLiteral("/fund/fund_overview");
        service->set_delay(path, 300);
        MainWindow *w = h->window.get();
        int overview_replies = 0;
        // finished is emitted for an aborted reply too, so the count reaches 1 whether logging out
        // aborts the request or lets it run to its end. The path keeps other requests out of the
        // count.
        connect(net::ServiceClient::manager(), &QNetworkAccessManager::finished, w,
                [&](QNetworkReply *reply) { overview_replies += reply->url().path() == path ? 1 : 0; });
        emit w->fund_tree_popup->itemClicked(search_and_pick(QStringLiteral("000008")), 0);
        QVERIFY(service.wait_for_requests(1, 5000, path));
        // Logging out is judged by the increase, so start windows counted earlier do not matter.
        const int start_windows = h->start_windows;
        w->act_log_out->trigger();
        QCOMPARE(h->start_windows, start_windows + 1);
        QTRY_COMPARE(overview_replies, 1);
        // A detail window is opened from the event loop, not from the reply itself. These rounds
        // let an opening queued by the reply run, so that the empty list below means something.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QVERIFY(opened.isEmpty());
        QCOMPARE(w->edit_search->text(), QString());
        QCOMPARE(w->fund_tree_popup->topLevelItemCount(), 0);
        QCOMPARE(w->selected_fund_code, QString());
        QCOMPARE(h->boxes.count(), 0);
    }

    void fund_outside_archive_is_reported()
    {
        // Put into the list by hand, because a search could not find a fund that the archive does
        // not hold. The tree takes ownership of the row when it is added.
        auto *item = new QTreeWidgetItem(QStringList{"123456", "X", "无此基金"});
        h->window->fund_tree_popup->addTopLevelItem(item);
        emit h->window->fund_tree_popup->itemClicked(item, 2);
        // Checked without waiting: the classification is looked up locally, so the warning comes
        // before the signal returns and no overview is needed for it.
        QCOMPARE(h->boxes.texts(), QStringList{"查询基金主分类失败。"});
        QCOMPARE(h->boxes.shown().first().title, QStringLiteral("警告:"));
        QVERIFY(opened.isEmpty());
        // The text is written into the box before the lookup can fail, so it stays there although
        // nothing opens.
        QCOMPARE(h->window->edit_search->text(), QStringLiteral("123456 无此基金"));
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc output is included because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestFundSearch)
#include "tst_fund_search.moc"
