// The date fields of the entry dialogs: one numeric form whatever the locale, picked from the
// calendar, then typed over digit by digit in every section.
#include "fund_ledger/dialogs/ledger_form.h"

#include <QCalendarWidget>
#include <QDate>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QPoint>
#include <QTest>

#include <memory>

class TestDateField : public QObject
{
    Q_OBJECT

private slots:
    void typed_after_a_pick_data()
    {
        QTest::addColumn<bool>("emptied");
        QTest::newRow("showing today") << false;
        QTest::newRow("emptied (a stored date that did not read)") << true;
    }

    void typed_after_a_pick()
    {
        QFETCH(bool, emptied);
        std::unique_ptr<QDateEdit> edit(ledger_form::date_edit());
        if (emptied)
            ledger_form::clear_date(edit.get());
        edit->show();
        QVERIFY(QTest::qWaitForWindowActive(edit.get()));
        const QString form = edit->displayFormat();
        QCOMPARE(form, QStringLiteral("yyyy-MM-dd"));

        QTest::mouseClick(edit.get(), Qt::LeftButton, {}, QPoint(edit->width() - 5, edit->height() / 2));
        QCalendarWidget *calendar = edit->calendarWidget();
        QTRY_VERIFY(calendar->isVisible());
        calendar->setSelectedDate(QDate(2026, 4, 10));
        emit calendar->activated(QDate(2026, 4, 10));
        QTRY_VERIFY(!calendar->isVisible());
        QCOMPARE(edit->date(), QDate(2026, 4, 10));
        QCOMPARE(edit->text(), QStringLiteral("2026-04-10"));
        QCOMPARE(edit->displayFormat(), form);

        edit->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(edit.get()));
        edit->setFocus();
        edit->setSelectedSection(QDateTimeEdit::YearSection);
        QTest::keyClicks(edit.get(), QStringLiteral("20250305"));
        QCOMPARE(edit->date(), QDate(2025, 3, 5));
        QCOMPARE(edit->text(), QStringLiteral("2025-03-05"));
        QCOMPARE(edit->displayFormat(), form);
    }
};

QTEST_MAIN(TestDateField)
#include "tst_date_field.moc"
