// The shared check box style: a checked box shows a tick.
#include "components/control_style.h"

#include <QCheckBox>
#include <QColor>
#include <QImage>
#include <QPalette>
#include <QRect>
#include <QSet>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QWidget>

namespace {

// The colours inside the box's indicator, its border left out.
QSet<QRgb> indicator_colours(QCheckBox *box)
{
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    const QImage image = box->grab().toImage();
    QSet<QRgb> colours;
    for (int y = indicator.top() + 3; y <= indicator.bottom() - 3; ++y)
        for (int x = indicator.left() + 3; x <= indicator.right() - 3; ++x)
            colours.insert(image.pixel(x, y));
    return colours;
}

} // namespace

class TestCheckBoxStyle : public QObject
{
    Q_OBJECT

private slots:
    void checked_box_shows_a_tick()
    {
        // On the dark pages it stands on.
        QWidget page;
        page.setStyleSheet(QStringLiteral("background-color: #2b2b2b;"));
        auto *box = new QCheckBox(QStringLiteral("只显示我关注的基金"), &page);
        ControlStyle::apply_checkbox_style(box);
        box->adjustSize();
        page.resize(box->size());
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));

        const QImage unchecked = box->grab().toImage();
        box->setChecked(true);
        const QImage checked = box->grab().toImage();
        if (const QString dir = qEnvironmentVariable("TAMREL_SHOT_DIR"); !dir.isEmpty())
            checked.scaled(checked.size() * 4).save(dir + QStringLiteral("/check_box_checked.png"));
        QVERIFY(checked != unchecked);
        // A tick: the filled indicator holds more than its fill colour.
        QVERIFY2(indicator_colours(box).size() > 1, "the checked indicator is one plain colour");
        box->setChecked(false);
        QVERIFY(box->grab().toImage() == unchecked);
    }
};

QTEST_MAIN(TestCheckBoxStyle)
#include "tst_check_box_style.moc"
