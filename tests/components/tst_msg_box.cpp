#include "components/simple_message_box.h"

#include <QTest>

class TestMsgBox : public QObject
{
    Q_OBJECT

private slots:
    void kinds_give_icons_data()
    {
        QTest::addColumn<int>("which"); // 0: text kind, 1: enum kind, 2: no kind
        QTest::addColumn<QString>("text_kind");
        QTest::addColumn<int>("enum_kind");
        QTest::addColumn<int>("icon");
        QTest::newRow("critical text") << 0 << "critical" << 0 << int(QMessageBox::Critical);
        QTest::newRow("Critical text is information")
            << 0 << "Critical" << 0 << int(QMessageBox::Information);
        QTest::newRow("warning text") << 0 << "warning" << 0 << int(QMessageBox::Warning);
        QTest::newRow("question text") << 0 << "question" << 0 << int(QMessageBox::Question);
        QTest::newRow("empty text") << 0 << "" << 0 << int(QMessageBox::Information);
        QTest::newRow("enum critical") << 1 << "" << int(MsgBoxType::Critical) << int(QMessageBox::Critical);
        QTest::newRow("enum warning") << 1 << "" << int(MsgBoxType::Warning) << int(QMessageBox::Warning);
        QTest::newRow("enum question") << 1 << "" << int(MsgBoxType::Question) << int(QMessageBox::Question);
        QTest::newRow("enum information")
            << 1 << "" << int(MsgBoxType::Information) << int(QMessageBox::Information);
        QTest::newRow("no kind") << 2 << "" << 0 << int(QMessageBox::NoIcon);
    }

    void kinds_give_icons()
    {
        QFETCH(int, which);
        QFETCH(QString, text_kind);
        QFETCH(int, enum_kind);
        QFETCH(int, icon);
        MsgBox::Recorder recorder;
        if (which == 0)
            MsgBox::simple_message_box(nullptr, "T", "<b>msg</b>", text_kind);
        else if (which == 1)
            MsgBox::simple_message_box(nullptr, "T", "<b>msg</b>", static_cast<MsgBoxType>(enum_kind));
        else
            MsgBox::simple_message_box(nullptr, "T", "<b>msg</b>", std::nullopt);
        QCOMPARE(recorder.count(), 1);
        const MsgBox::Shown &shown = recorder.shown().first();
        QCOMPARE(int(shown.icon), icon);
        QCOMPARE(shown.title, QStringLiteral("T"));
        QCOMPARE(shown.text, QStringLiteral("<b>msg</b>"));
        QCOMPARE(shown.button_texts, QStringList{QStringLiteral("确定")});
    }

    void shorthands()
    {
        MsgBox::Recorder recorder;
        QWidget parent;
        MsgBox::error_box(nullptr, "e");
        MsgBox::warning_box(&parent, "w");
        MsgBox::information_box(nullptr, "i");
        QCOMPARE(recorder.titles(), (QStringList{"错误:", "警告:", "提示:"}));
        QCOMPARE(recorder.texts(), (QStringList{"e", "w", "i"}));
        QCOMPARE(recorder.shown().at(0).icon, QMessageBox::Critical);
        QCOMPARE(recorder.shown().at(1).icon, QMessageBox::Warning);
        QCOMPARE(recorder.shown().at(1).parent, &parent);
        QCOMPARE(recorder.shown().at(2).icon, QMessageBox::Information);
        for (const auto &shown : recorder.shown())
            QCOMPARE(shown.button_texts, QStringList{QStringLiteral("确定")});
    }

    void questions_take_queued_answers()
    {
        MsgBox::Recorder recorder;
        recorder.answer(QMessageBox::Yes);
        QCOMPARE(MsgBox::question(nullptr, "Q", "sure?"), QMessageBox::Yes);
        // Without a queued answer: the default button.
        QCOMPARE(MsgBox::question(nullptr, "Q", "sure?", QMessageBox::Yes | QMessageBox::No, QMessageBox::No),
                 QMessageBox::No);
        QCOMPARE(recorder.count(), 2);
        QCOMPARE(recorder.shown().first().button_texts.size(), 2);
        bool plain_text = false;
        recorder.on_box([&](QMessageBox &box) { plain_text = box.textFormat() == Qt::PlainText; });
        MsgBox::error_box(nullptr, "x");
        QVERIFY(plain_text);
    }
};

QTEST_MAIN(TestMsgBox)
#include "tst_msg_box.moc"
