// The date fields of the entry dialogs: one numeric form whatever the locale, picked from the
// calendar, typed over digit by digit in every section, and typed, cleared and pasted as users do:
// the keys go to the field that has the focus, from a fresh focus (a click anywhere, Tab) or after
// Ctrl+A; a text that reads as no date stays as typed, refused beside the field.
#include "ledger_test_env.h"
#include "widget_shot.h"

#include "common/clock.h"
#include "components/date_field.h"
#include "fund_ledger/dialogs/conversion_dialog.h"
#include "fund_ledger/dialogs/ledger_form.h"
#include "fund_ledger/dialogs/transaction_dialog.h"
#include "options/option_config.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QDate>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPoint>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// How the field gets the focus before the keys.
enum class Focus { Tab, ClickYear, ClickDay, ClickEnd, ClickTwice };

// What the user does once the field has the focus, before typing.
enum class Before { Nothing, SelectAll, EndAndTenBackspaces, Paste };

} // namespace

Q_DECLARE_METATYPE(Focus)
Q_DECLARE_METATYPE(Before)

// A dialog line as the entry dialogs lay it out: a field before the date field and room after it.
struct DateLine
{
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QLineEdit *before = new QLineEdit;
    QDateEdit *date = ledger_form::date_edit();

    DateLine()
    {
        auto *layout = new QHBoxLayout(window.get());
        layout->addWidget(before);
        layout->addWidget(date);
        layout->addStretch();
        window->resize(520, 60);
        date->setDate(QDate(2026, 5, 26));
    }

    QLineEdit *text_edit() const { return date->findChild<QLineEdit *>(); }

    // The point of the field's text `characters` in from its start ("2026-05-26").
    QPoint text_point(int characters) const
    {
        QLineEdit *edit = text_edit();
        const int x = edit->fontMetrics().horizontalAdvance(edit->text().left(characters));
        return QPoint(x + 4, edit->height() / 2);
    }

    void focus(Focus how) const
    {
        before->setFocus();
        QTRY_VERIFY(before->hasFocus());
        switch (how) {
        case Focus::Tab:
            QTest::keyClick(before, Qt::Key_Tab);
            break;
        case Focus::ClickYear:
            QTest::mouseClick(text_edit(), Qt::LeftButton, {}, text_point(2));
            break;
        case Focus::ClickDay:
            QTest::mouseClick(text_edit(), Qt::LeftButton, {}, text_point(9));
            break;
        case Focus::ClickEnd:
            QTest::mouseClick(text_edit(), Qt::LeftButton, {}, text_point(10) + QPoint(6, 0));
            break;
        case Focus::ClickTwice:
            QTest::mouseClick(text_edit(), Qt::LeftButton, {}, text_point(9));
            QTest::mouseClick(text_edit(), Qt::LeftButton, {}, text_point(2));
            break;
        }
        QTRY_VERIFY(date->hasFocus());
    }
};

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

    void typed_as_users_type_data()
    {
        QTest::addColumn<Focus>("focus");
        QTest::addColumn<Before>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("date");
        const QDate may15(2026, 5, 15);
        QTest::newRow("Ctrl+A, digits") << Focus::Tab << Before::SelectAll << "20260515" << may15;
        QTest::newRow("Ctrl+A, dashes") << Focus::Tab << Before::SelectAll << "2026-05-15" << may15;
        QTest::newRow("Ctrl+A, short dashes") << Focus::Tab << Before::SelectAll << "2026-5-15" << may15;
        QTest::newRow("Ctrl+A, slashes") << Focus::Tab << Before::SelectAll << "2026/5/15" << may15;
        QTest::newRow("cleared, digits")
            << Focus::Tab << Before::EndAndTenBackspaces << "20260514" << QDate(2026, 5, 14);
        QTest::newRow("cleared, dashes")
            << Focus::Tab << Before::EndAndTenBackspaces << "2026-05-14" << QDate(2026, 5, 14);
        QTest::newRow("Tab in, digits") << Focus::Tab << Before::Nothing << "20260515" << may15;
        QTest::newRow("click in the year, digits")
            << Focus::ClickYear << Before::Nothing << "20260515" << may15;
        QTest::newRow("click in the year, dashes")
            << Focus::ClickYear << Before::Nothing << "2026-05-15" << may15;
        QTest::newRow("click in the day, digits")
            << Focus::ClickDay << Before::Nothing << "20260515" << may15;
        QTest::newRow("click after the text, digits")
            << Focus::ClickEnd << Before::Nothing << "20260515" << may15;
        QTest::newRow("second click in the year, digits")
            << Focus::ClickTwice << Before::Nothing << "20260515" << may15;
        QTest::newRow("Ctrl+A, pasted dashes") << Focus::Tab << Before::Paste << "2026-05-15" << may15;
        QTest::newRow("click, pasted digits") << Focus::ClickYear << Before::Paste << "20260515" << may15;
        QTest::newRow("second click, pasted with blanks")
            << Focus::ClickTwice << Before::Paste << " 2026-05-15 " << may15;
    }

    // Whatever the way in, the whole date typed (or pasted) is the field's date, shown in its form,
    // and stays so when the focus moves on.
    void typed_as_users_type()
    {
        QFETCH(Focus, focus);
        QFETCH(Before, before);
        QFETCH(QString, typed);
        QFETCH(QDate, date);
        DateLine line;
        line.window->show();
        QVERIFY(QTest::qWaitForWindowActive(line.window.get()));
        line.focus(focus);
        QWidget *field = QApplication::focusWidget();
        QCOMPARE(field, line.date);
        switch (before) {
        case Before::Nothing:
            QTest::keyClicks(field, typed);
            break;
        case Before::SelectAll:
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(field, typed);
            break;
        case Before::EndAndTenBackspaces:
            QTest::keyClick(field, Qt::Key_End);
            for (int i = 0; i < 10; ++i)
                QTest::keyClick(field, Qt::Key_Backspace);
            QCOMPARE(line.text_edit()->text(), QString());
            QTest::keyClicks(field, typed);
            break;
        case Before::Paste:
            QApplication::clipboard()->setText(typed);
            if (focus == Focus::Tab)
                QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
            break;
        }
        QCOMPARE(line.date->date(), date);
        QCOMPARE(line.text_edit()->text(), date.toString(QStringLiteral("yyyy-MM-dd")));
        QVERIFY(ledger_form::has_date(line.date));
        // Leaving the field keeps it.
        QTest::keyClick(field, Qt::Key_Tab);
        QTRY_VERIFY(!line.date->hasFocus());
        QCOMPARE(line.date->date(), date);
        QCOMPARE(line.text_edit()->text(), date.toString(QStringLiteral("yyyy-MM-dd")));
    }

    void unreadable_text_is_refused_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("word");
        QTest::newRow("no such month") << "20261345"
                                       << "20261345" << DateField::unreadable_text();
        QTest::newRow("no such day") << "2026-02-30"
                                     << "2026-02-30" << DateField::unreadable_text();
        // The date shows in its form once its eight digits are in; the ninth stays after it.
        QTest::newRow("too many digits") << "202605151"
                                         << "2026-05-151" << DateField::unreadable_text();
        QTest::newRow("year only") << "2026"
                                   << "2026" << DateField::incomplete_text();
        QTest::newRow("day missing") << "2026-05-"
                                     << "2026-05-" << DateField::incomplete_text();
    }

    // A text that reads as no date is never replaced by another date: it stays as typed, also once
    // the focus has gone, the word beside the field says why, and the field holds no date.
    void unreadable_text_is_refused()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, word);
        DateLine line;
        auto *field = qobject_cast<DateField *>(line.date);
        QVERIFY(field);
        line.window->show();
        QVERIFY(QTest::qWaitForWindowActive(line.window.get()));
        line.focus(Focus::Tab);
        QTest::keyClick(line.date, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(line.date, typed);
        QLabel *refusal = field->refusal_label();
        QTRY_VERIFY(refusal->isVisible());
        QCOMPARE(refusal->text(), word);
        // Beside the field, not over it.
        QVERIFY(refusal->geometry().left() >= line.date->geometry().right());
        QVERIFY(!ledger_form::has_date(line.date));
        QCOMPARE(line.text_edit()->text(), shown);

        // Enter and leaving the field keep what was typed.
        QTest::keyClick(line.date, Qt::Key_Return);
        QCOMPARE(line.text_edit()->text(), shown);
        QTest::keyClick(line.date, Qt::Key_Tab);
        QTRY_VERIFY(!line.date->hasFocus());
        QCOMPARE(line.text_edit()->text(), shown);
        QVERIFY(refusal->isVisible());
        QVERIFY(!ledger_form::has_date(line.date));

        // A date typed over it is taken, and the word goes.
        line.focus(Focus::ClickYear);
        QTest::keyClicks(line.date, QStringLiteral("20260515"));
        QCOMPARE(line.date->date(), QDate(2026, 5, 15));
        QVERIFY(ledger_form::has_date(line.date));
        QTRY_VERIFY(!refusal->isVisible());
    }

    void cursor_moves_keep_the_typed_text_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("move");
        QTest::newRow("day missing, Home") << "2026-05-" << int(Qt::Key_Home);
        QTest::newRow("day missing, Left") << "2026-05-" << int(Qt::Key_Left);
        QTest::newRow("short month, Home") << "2026-5-" << int(Qt::Key_Home);
        QTest::newRow("short month, Left") << "2026-5-" << int(Qt::Key_Left);
        QTest::newRow("no such day, Left") << "2026-02-30" << int(Qt::Key_Left);
        QTest::newRow("no such day, click") << "2026-02-30" << 0;
    }

    // Moving the cursor through a text that reads as no date yet (arrows, Home, a click) keeps the
    // text as typed, selects nothing, and puts no earlier date back: the date edit's own section
    // logic, which does all three at a cursor move, stays out of the field.
    void cursor_moves_keep_the_typed_text()
    {
        QFETCH(QString, typed);
        QFETCH(int, move);
        DateLine line;
        auto *field = qobject_cast<DateField *>(line.date);
        QVERIFY(field);
        line.window->show();
        QVERIFY(QTest::qWaitForWindowActive(line.window.get()));
        line.focus(Focus::Tab);
        QTest::keyClick(line.date, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(line.date, typed);
        QCOMPARE(line.text_edit()->text(), typed);
        for (int step = 0; step < 3; ++step) {
            if (move)
                QTest::keyClick(line.date, Qt::Key(move));
            else
                QTest::mouseClick(line.text_edit(), Qt::LeftButton, {}, line.text_point(5 + step));
            QCOMPARE(line.text_edit()->text(), typed);
            QVERIFY(!line.text_edit()->hasSelectedText());
        }
        QVERIFY(!ledger_form::has_date(line.date));
        QVERIFY(field->refusal_label()->isVisible());
    }

    // Letters are no part of a date: they are not taken.
    void letters_are_not_taken()
    {
        DateLine line;
        line.window->show();
        QVERIFY(QTest::qWaitForWindowActive(line.window.get()));
        line.focus(Focus::Tab);
        QTest::keyClicks(line.date, QStringLiteral("abc"));
        QCOMPARE(line.text_edit()->text(), QStringLiteral("2026-05-26"));
        QCOMPARE(line.date->date(), QDate(2026, 5, 26));
    }

    // The arrow keys step the part the cursor is in.
    void arrows_step_the_part_at_the_cursor()
    {
        DateLine line;
        line.window->show();
        QVERIFY(QTest::qWaitForWindowActive(line.window.get()));
        line.focus(Focus::ClickTwice); // the cursor in the year
        QTest::keyClick(line.date, Qt::Key_Up);
        QCOMPARE(line.date->date(), QDate(2027, 5, 26));
        QTest::keyClick(line.date, Qt::Key_End);
        QTest::keyClick(line.date, Qt::Key_Down);
        QCOMPARE(line.date->date(), QDate(2027, 5, 25));
    }

    // In the purchase dialog: a date typed over today's is the one sent; while the date field
    // reads as no date, 确定 stays disabled and nothing is sent.
    void typed_date_is_the_one_sent()
    {
        Clock::set_fixed(QDate(2026, 5, 26));
        LedgerTestEnv env;
        QVERIFY(env.isValid());
        QVERIFY(
            OptionConfig::insert_fund_archive("000001", "QLA", "青岚成长混合A", "混合型-偏股", "QINGLAN"));
        const QString path = QStringLiteral("/fund_ledger/%1/transactions").arg(env.ledger_id);
        TransactionDialog dialog(QStringLiteral("add"), std::nullopt);
        dialog.ledger_id = env.ledger_id;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QPushButton *ok = dialog.button_box->button(QDialogButtonBox::Ok);
        dialog.code_edit->setFocus();
        QTest::keyClicks(dialog.code_edit, QStringLiteral("000001"));
        QTest::keyClick(dialog.code_edit, Qt::Key_Tab);
        QTRY_COMPARE(dialog.name_edit->text(), QStringLiteral("青岚成长混合A"));
        dialog.amount_edit->setFocus();
        QTest::keyClicks(dialog.amount_edit, QStringLiteral("1000"));

        // A click in the middle of the year, then a date that cannot be.
        QLineEdit *date_text = dialog.buy_date_edit->findChild<QLineEdit *>();
        QTest::mouseClick(date_text, Qt::LeftButton, {},
                          QPoint(date_text->fontMetrics().horizontalAdvance(QStringLiteral("20")) + 4,
                                 date_text->height() / 2));
        QTRY_VERIFY(dialog.buy_date_edit->hasFocus());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("20261345"));
        QTRY_VERIFY(!ok->isEnabled());
        auto *field = qobject_cast<DateField *>(dialog.buy_date_edit);
        QVERIFY(field);
        QLabel *refusal = field->refusal_label();
        QVERIFY(refusal->isVisible());
        QVERIFY(refusal->geometry().left() >= field->geometry().right());
        save_shot(&dialog, QStringLiteral("purchase_date_refused"));
        QCOMPARE(refusal->text(), DateField::unreadable_text());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(env.service->requests_to(path).isEmpty());
        QCOMPARE(date_text->text(), QStringLiteral("20261345"));

        // Select-all and the date meant.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("20260515"));
        QTRY_VERIFY(ok->isEnabled());
        QVERIFY(!refusal->isVisible());
        QCOMPARE(dialog.confirm_date_edit->date(), QDate(2026, 5, 18));
        dialog.nav_edit->setText(QStringLiteral("1"));
        QTest::mouseClick(ok, Qt::LeftButton);
        QTRY_COMPARE(env.service->requests_to(path).size(), 1);
        const nlohmann::ordered_json body = env.last_body(path);
        QCOMPARE(QString::fromStdString(body.value("trade_date", std::string())),
                 QStringLiteral("2026-05-15"));
        QCOMPARE(QString::fromStdString(body.value("confirm_date", std::string())),
                 QStringLiteral("2026-05-18"));
        QTRY_COMPARE(dialog.result(), int(QDialog::Accepted));
    }

    // In a form's row (the conversion dialog's dates) the word stands beside the field as well, on
    // the field's row, and 确定 waits for a readable date.
    void refused_beside_a_form_field()
    {
        Clock::set_fixed(QDate(2026, 5, 26));
        LedgerTestEnv env;
        QVERIFY(env.isValid());
        ConversionDialog dialog(QStringLiteral("000001"), QStringLiteral("青岚成长混合A"));
        dialog.ledger_id = env.ledger_id;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto *field = qobject_cast<DateField *>(dialog.convert_date_edit);
        QVERIFY(field);
        QLineEdit *text = field->findChild<QLineEdit *>();
        QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(8, text->height() / 2));
        QTRY_VERIFY(field->hasFocus());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2026-13-01"));
        QLabel *refusal = field->refusal_label();
        QTRY_VERIFY(refusal->isVisible());
        QCOMPARE(refusal->text(), DateField::unreadable_text());
        QTRY_VERIFY(refusal->geometry().left() >= field->geometry().right());
        QVERIFY(refusal->geometry().intersects(QRect(0, field->geometry().top(), 10000, field->height())));
        save_shot(&dialog, QStringLiteral("conversion_date_refused"));
        QVERIFY(!dialog.btn_ok->isEnabled());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("20260515"));
        QCOMPARE(field->date(), QDate(2026, 5, 15));
        QTRY_VERIFY(!refusal->isVisible());
    }
};

QTEST_MAIN(TestDateField)
#include "tst_date_field.moc"
