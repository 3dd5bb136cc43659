// A masked line edit keeps its cursor inside what has been typed, so typed digits are not lost.
#include "components/masked_field_cursor.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

// Each data row gets a fresh window. Focus starts in the other field, so that reaching the masked
// one is a real focus change.
class TestMaskedFieldCursor : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> window;
    // Both fields are children of window and die with it; the pointers are valid only between
    // init() and cleanup().
    QLineEdit *masked = nullptr;
    QLineEdit *other = nullptr;

private slots:
    void init()
    {
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        masked = new QLineEdit(window.get());
        // The mask gives eleven digit positions even when nothing is typed, so a cursor can land
        // beyond the text.
        masked->setInputMask(QStringLiteral("00000000000"));
        masked->setFixedSize(300, 30);
        MaskedFieldCursor::install(masked);
        other = new QLineEdit(window.get());
        layout->addWidget(other);
        layout->addWidget(masked);
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
    }
    void cleanup() { window.reset(); }

    void click_then_type_keeps_every_digit_data()
    {
        // In every row, before and typed join to the same eleven digits, such as "138" +
        // "00000001".
        QTest::addColumn<QString>("before");
        QTest::addColumn<double>("where"); // share of the field's width
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty, right") << "" << 0.95 << "13800000001";
        QTest::newRow("empty, middle") << "" << 0.5 << "13800000001";
        QTest::newRow("empty, left") << "" << 0.02 << "13800000001";
        QTest::newRow("part typed, right") << "138" << 0.95 << "00000001";
    }
    void click_then_type_keeps_every_digit()
    {
        QFETCH(QString, before);
        QFETCH(double, where);
        QFETCH(QString, typed);
        masked->setText(before);
        // The field is fixed at 300 px wide, so a share of 0.95 clicks at x = 285, far right of
        // any typed digits.
        QTest::mouseClick(masked, Qt::LeftButton, {},
                          QPoint(int(masked->width() * where), masked->height() / 2));
        QTRY_VERIFY(masked->hasFocus());
        // The cursor belongs right after the existing text: 0 for an empty field, 3 for "138".
        QCOMPARE(masked->cursorPosition(), int(before.size()));
        QTest::keyClicks(masked, typed);
        QCOMPARE(masked->text(), QStringLiteral("13800000001"));
        // A second click inside the typed digits places the cursor there as usual.
        QTest::mouseClick(masked, Qt::LeftButton, {}, QPoint(4, masked->height() / 2));
        // 11 is the end of the full text, so a smaller position shows that the click was not
        // forced there.
        QVERIFY(masked->cursorPosition() < 11);
    }

    void focus_brings_a_stray_cursor_back()
    {
        // Position 9 lies among the blanks of an empty field. Focus then arrives without a mouse
        // click, and must still bring the cursor to 0.
        masked->setCursorPosition(9);
        masked->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(masked->hasFocus());
        QCOMPARE(masked->cursorPosition(), 0);
        QTest::keyClicks(masked, QStringLiteral("13800000001"));
        QCOMPARE(masked->text(), QStringLiteral("13800000001"));
    }
};

QTEST_MAIN(TestMaskedFieldCursor)
#include "tst_masked_field_cursor.moc"
