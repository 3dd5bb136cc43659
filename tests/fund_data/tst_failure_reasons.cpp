// What a market-wide page says when its load fails: the reason in place (a refusing status, a reply
// cut half-way, in the program's words), the same on the status line, which never says the load
// was done; the box keeps the failure's own text. The one-line notices of the filter choosers fit
// their choosers.
#include "fund_data/fund_asset_allocation_widget.h"
#include "fund_data/fund_hold_structure_widget.h"
#include "fund_data/fund_manager_widget.h"
#include "fund_data/fund_raging_widget.h"
#include "fund_data/fund_scale_change_widget.h"
#include "fund_data/new_publish_fund_widget.h"

#include "components/msg_box.h"
#include "components/view_notice.h"

#include "client_idle.h"
#include "fund_data_test_env.h"
#include "service_fault.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

using namespace fund_data;

namespace {

// A page opened on the environment: the page, the view its figures show in, and its refresh.
struct OpenPage
{
    std::unique_ptr<BasicWidget> page;
    QWidget *view = nullptr;
    std::function<void()> refresh;
};

using Opener = std::function<OpenPage(FundDataTestEnv &env)>;

template <typename Page> Opener opener()
{
    return [](FundDataTestEnv &env) {
        std::unique_ptr<Page> page = open_page<Page>(env, {1000, 500});
        OpenPage open;
        open.view = page->table();
        Page *raw = page.get();
        open.refresh = [raw]() { raw->refresh(); };
        open.page = std::move(page);
        return open;
    };
}

// A chooser of a page opened on the environment, and its page's refresh.
struct OpenChooser
{
    std::unique_ptr<BasicWidget> page;
    QComboBox *chooser = nullptr;
    std::function<void()> refresh;
};

using ChooserOpener = std::function<OpenChooser(FundDataTestEnv &env)>;

template <typename Page> ChooserOpener chooser(QComboBox *(Page::*combo)() const)
{
    return [combo](FundDataTestEnv &env) {
        // The laptop screen's width: the page's header as the user sees it there.
        std::unique_ptr<Page> page = open_page<Page>(env, {1366, 600});
        OpenChooser open;
        open.chooser = (page.get()->*combo)();
        Page *raw = page.get();
        open.refresh = [raw]() { raw->refresh(); };
        open.page = std::move(page);
        return open;
    };
}

ServiceFault answer_500()
{
    ServiceFault fault;
    fault.status = 500;
    fault.body = quoted("{'error':'boom'}");
    fault.times = 1;
    return fault;
}

ServiceFault cut_half_way()
{
    ServiceFault fault;
    fault.cut_after_half_body = true;
    fault.times = 1;
    return fault;
}

QStringList said(const QSignalSpy &spy)
{
    QStringList texts;
    for (const QList<QVariant> &signal : spy)
        texts.append(signal.first().toString());
    return texts;
}

} // namespace

Q_DECLARE_METATYPE(Opener)
Q_DECLARE_METATYPE(ChooserOpener)
Q_DECLARE_METATYPE(ServiceFault)

class TestFailureReasons : public QObject
{
    Q_OBJECT

    std::unique_ptr<FundDataTestEnv> env;

private slots:
    void init()
    {
        env = std::make_unique<FundDataTestEnv>();
        QVERIFY(env->valid());
    }

    void cleanup() { env.reset(); }

    void pages_data()
    {
        QTest::addColumn<Opener>("open");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("failed");  // the failure's own text, before its reason
        QTest::addColumn<QString>("replied"); // what the page says for a reply that came
        QTest::addColumn<ServiceFault>("fault");
        QTest::addColumn<QString>("reason");
        struct Page
        {
            const char *name;
            Opener open;
            const char *path;
            const char *failed;
            const char *cut_failed;
            const char *replied;
        };
        const Page pages[] = {
            {"new funds", opener<NewPublishFundWidget>(), "/fund/fund_new_found_ths", "查询新发基金请求失败",
             "查询新发基金请求失败", "请求新发基金数据完毕."},
            {"scale changes", opener<FundScaleChangeWidget>(), "/fund/fund_scale_change_em",
             "查询规模变动失败", "查询规模变动失败", "查询规模变动完毕."},
            {"holder structure", opener<FundHoldStructureWidget>(), "/fund/fund_hold_structure_em",
             "查询持有人结构失败", "查询持有人结构失败", "查询持有人结构完毕."},
            {"asset allocation", opener<FundAssetAllocationWidget>(),
             "/fund/fund_report_asset_allocation_cninfo", "查询基金资产配置请求失败",
             "查询基金资产配置请求失败", "资产配置数据请求完毕."},
        };
        for (const Page &page : pages) {
            QTest::addRow("%s, http 500", page.name)
                << page.open << QString::fromUtf8(page.path) << QString::fromUtf8(page.failed)
                << QString::fromUtf8(page.replied) << answer_500()
                << QStringLiteral("服务器内部错误（HTTP 500）");
            QTest::addRow("%s, cut", page.name)
                << page.open << QString::fromUtf8(page.path) << QString::fromUtf8(page.cut_failed)
                << QString::fromUtf8(page.replied) << cut_half_way()
                << QStringLiteral("连接在完整应答前中断");
        }
    }

    // The page's failed load says why in its view's place and on the status line, which ends with it
    // and never says the load was done; one box, of the failure's own text; a click on the failure
    // loads again and the notice goes.
    void failed_load_says_why_data() { pages_data(); }
    void failed_load_says_why()
    {
        QFETCH(Opener, open);
        QFETCH(QString, path);
        QFETCH(QString, failed);
        QFETCH(QString, replied);
        QFETCH(ServiceFault, fault);
        QFETCH(QString, reason);
        const OpenPage page = open(*env);
        QVERIFY(QTest::qWaitForWindowExposed(page.page.get()));
        MsgBox::Recorder boxes;
        QSignalSpy spy(page.page.get(), &BasicWidget::status_bar_text_changed);
        env->svc().set_fault(path, fault);
        page.refresh();
        QTRY_COMPARE(boxes.count(), 1);
        QCOMPARE(boxes.texts().first(), failed + u'.');
        QTRY_VERIFY(client_idle());
        ViewNotice *notice = ViewNotice::shown_on(page.view);
        QVERIFY(notice);
        QCOMPARE(notice->state(), ViewNotice::State::Failed);
        const QString with_reason = failed + QStringLiteral(": ") + reason;
        QCOMPARE(notice->text(), ViewNotice::load_failed_text() + u'\n' + with_reason +
                                     QStringLiteral("\n(点击此处重新载入)"));
        const QStringList texts = said(spy);
        QVERIFY2(texts.contains(with_reason), qPrintable(texts.join(u'|')));
        QVERIFY2(!texts.contains(replied), qPrintable(texts.join(u'|')));
        QVERIFY2(!texts.last().endsWith(QStringLiteral("完毕.")), qPrintable(texts.join(u'|')));

        QTest::mouseClick(notice, Qt::LeftButton);
        QTRY_VERIFY(!ViewNotice::shown_on(page.view));
        QCOMPARE(boxes.count(), 1);
    }

    void choosers_data()
    {
        QTest::addColumn<ChooserOpener>("open");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("failed"); // the failure's own text, before its reason
        QTest::addColumn<QString>("done");   // what the page says when the names came
        QTest::newRow("ratings, company")
            << chooser(&FundRagingWidget::company_combo)
            << QStringLiteral("/fund/fund_company_and_type_for_rating")
            << QStringLiteral("查询公司及类型请求失败") << QStringLiteral("请求基金公司及类型完毕.");
        QTest::newRow("ratings, type")
            << chooser(&FundRagingWidget::type_combo)
            << QStringLiteral("/fund/fund_company_and_type_for_rating")
            << QStringLiteral("查询公司及类型请求失败") << QStringLiteral("请求基金公司及类型完毕.");
        QTest::newRow("managers, company")
            << chooser(&fund_data::FundManagerWidget::company_combo)
            << QStringLiteral("/fund/fund_company_name_list_for_manager")
            << QStringLiteral("查询基金经理对应公司请求失败") << QStringLiteral("请求基金经理对应公司完毕.");
    }

    // A chooser whose names failed says so on one line that fits it whole, its reason in the tool
    // tip; the status line says the failure and its reason, never that the names came; a click on
    // the line asks for them again, and they fill the chooser.
    void chooser_failure_fits_its_chooser_data() { choosers_data(); }
    void chooser_failure_fits_its_chooser()
    {
        QFETCH(ChooserOpener, open);
        QFETCH(QString, path);
        QFETCH(QString, failed);
        QFETCH(QString, done);
        const OpenChooser page = open(*env);
        QVERIFY(QTest::qWaitForWindowExposed(page.page.get()));
        MsgBox::Recorder boxes;
        QSignalSpy spy(page.page.get(), &BasicWidget::status_bar_text_changed);
        env->svc().set_fault(path, answer_500());
        page.refresh();
        QTRY_VERIFY(ViewNotice::shown_on(page.chooser));
        ViewNotice *notice = ViewNotice::shown_on(page.chooser);
        QTRY_COMPARE(notice->state(), ViewNotice::State::Failed);
        QTRY_VERIFY(client_idle());
        const QString with_reason = failed + QStringLiteral(": 服务器内部错误（HTTP 500）");
        QCOMPARE(notice->toolTip(), with_reason);
        QVERIFY2(notice->text().startsWith(QStringLiteral("载入失败")), qPrintable(notice->text()));
        QVERIFY2(!notice->text().contains(u'\n'), qPrintable(notice->text()));
        // Whole within the chooser, in the notice's own font.
        QCOMPARE(notice->geometry(), page.chooser->rect());
        const int width = QFontMetrics(notice->font()).horizontalAdvance(notice->text());
        QVERIFY2(width <= notice->contentsRect().width(),
                 qPrintable(QStringLiteral("%1: %2 > %3")
                                .arg(notice->text())
                                .arg(width)
                                .arg(notice->contentsRect().width())));
        const QStringList texts = said(spy);
        QVERIFY2(texts.contains(with_reason), qPrintable(texts.join(u'|')));
        QVERIFY2(!texts.contains(done), qPrintable(texts.join(u'|')));

        QTest::mouseClick(notice, Qt::LeftButton);
        QTRY_VERIFY(page.chooser->count() > 1);
        QTRY_VERIFY(!ViewNotice::shown_on(page.chooser));
    }
};

QTEST_MAIN(TestFailureReasons)
#include "tst_failure_reasons.moc"
