// The message dialog, the please-wait window, dimming while dialogs are open, and the
// top-level error report, driven through their real widgets.
#include "app/DimmerForm.h"
#include "app/widgets/ActionButton.h"
#include "app/ErrorReport.h"
#include "app/MessageDialog.h"
#include "app/PleaseWaitForm.h"
#include "service/QuillonError.h"
#include "service/SessionState.h"
#include "DialogAnswerer.h"
#include "TestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QtTest>

using QuillonTest::DialogAnswerer;

// m_main is the dimmer's target window. nestedDialogsDimOnce checks that the dimmer covers its
// whole rect and counts the dimmers among its children.
class TestDialogs : public QObject {
    Q_OBJECT
    QMainWindow* m_main = nullptr;

private slots:
    void initTestCase()
    {
        // Set for the whole application before any dialog is created, so every dialog is built
        // right-to-left.
        QApplication::setLayoutDirection(Qt::RightToLeft);
        m_main = new QMainWindow;
        m_main->resize(800, 600);
        m_main->show();
        // The dimmer covers this window while modal dialogs are open.
        Quillon::ModalDimmer::instance().setTarget(m_main);
        // The please-wait window must exist before pleaseWaitShowsTwiceHidesOnce reaches it
        // through PleasewaitForm().
        Quillon::CreatePleaseWait();
    }
    // Deleting the window also deletes any widgets parented under it, dimmers included.
    void cleanupTestCase() { delete m_main; }

    // Each row gives a button set, a way of answering, and the value Message must return. Only a
    // yes answer returns true, while Ok returns false whichever way it is closed.
    void answers_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("result");
        const int ok = int(IMsgButton::Ok), yesNo = int(IMsgButton::YesNo);
        QTest::newRow("Ok by click") << ok << u"bitbtn1"_qs << false;
        QTest::newRow("Ok by Enter") << ok << u"Enter"_qs << false;
        QTest::newRow("Ok by Esc") << ok << u"Esc"_qs << false;
        QTest::newRow("YesNo: yes button") << yesNo << u"بلي"_qs << true;
        QTest::newRow("YesNo: Enter on the focused yes") << yesNo << u"Enter"_qs << true;
        QTest::newRow("YesNo: no button") << yesNo << u"خیر"_qs << false;
        QTest::newRow("YesNo: Esc") << yesNo << u"Esc"_qs << false;
        QTest::newRow("YesNo: close key") << yesNo << u"Close"_qs << false;
    }
    void answers()
    {
        QFETCH(int, button);
        QFETCH(QString, how);
        QFETCH(bool, result);
        DialogAnswerer answerer;
        answerer.answer(how);
        // Message blocks until the answerer closes it, and its bool result is checked against the
        // row.
        QCOMPARE(TLib::Message(u"پیام آزمایشی"_qs, IMsgType::Warning, IMsgButton(button)), result);
        QCOMPARE(answerer.texts(), QStringList{u"پیام آزمایشی"_qs});
        QCOMPARE(answerer.answered().first().kind, u"Warning"_qs);
    }

    void captionsAndPictures()
    {
        DialogAnswerer answerer;
        // Two answers are queued for the two messages shown one after the other.
        answerer.answer(u"Esc"_qs).answer(u"Esc"_qs);
        TLib::Message(u"الف"_qs, IMsgType::Error, IMsgButton::Ok);
        TLib::Message(u"ب"_qs, IMsgType::Information, IMsgButton::YesNo);
        QCOMPARE(answerer.answered()[0].kind, u"Error"_qs);
        // An Ok dialog carries a single button. The YesNo buttons are compared as a set, so their
        // order does not matter.
        QCOMPARE(answerer.answered()[0].buttons, QStringList{u"تاييد"_qs});
        QCOMPARE(answerer.answered()[1].kind, u"Information"_qs);
        QCOMPARE(QSet<QString>(answerer.answered()[1].buttons.begin(), answerer.answered()[1].buttons.end()),
                 (QSet<QString>{u"خیر"_qs, u"بلي"_qs}));
    }

    void longTextIsShownWholeAndCarriageReturnBreaksLines()
    {
        QString longText;
        // Forty repeats make the text far taller than the dialog's smallest height.
        for (int i = 0; i < 40; ++i)
            longText += u"این یک پیام بسیار طولانی است که باید کامل دیده شود. "_qs;
        int textHeight = 0, dialogHeight = 0;
        DialogAnswerer answerer;
        answerer.answer(u"Esc"_qs, [&](QWidget* w) {
            auto* dlg = static_cast<TAMessageDlgForm*>(w);
            // The label's height at width 251, measured while the dialog is open, stands for the
            // height the whole text needs.
            textHeight = dlg->Label1->heightForWidth(251);
            dialogHeight = dlg->height();
        });
        TLib::Message(longText + u"\rسطر آخر"_qs, IMsgType::Information, IMsgButton::Ok);
        // The dialog must be taller than 119 and at least as tall as the text or 300, whichever is
        // smaller. For example, text that needs 900 only requires a dialog of 300 or more.
        QVERIFY(dialogHeight > 119);
        QVERIFY(dialogHeight >= std::min(textHeight, 300));
        // The lone \r before the last line is shown as \n.
        QVERIFY(answerer.texts().first().endsWith(u"\nسطر آخر"_qs));
        // Both \r and \r\n become \n. In "a\rb\r\nc" the \r\n pair gives one break, not two.
        QCOMPARE(Quillon::NormalizeLineBreaks(u"a\rb\r\nc"_qs), u"a\nb\nc"_qs);
    }

    void typedPersianLettersAreMapped()
    {
        QString typed;
        DialogAnswerer answerer;
        answerer.answer(u"Esc"_qs, [&](QWidget* w) {
            // A line edit inside the dialog stands for any control that takes text.
            auto* edit = new QLineEdit(w);
            edit->show();
            edit->setFocus();
            // The key presses carry U+06CC and U+06A9. The edit inside the open dialog must end up
            // holding U+064A then U+0643 instead.
            QKeyEvent yeh(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(0x06CC)));
            QKeyEvent kaf(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(0x06A9)));
            QApplication::sendEvent(edit, &yeh);
            QApplication::sendEvent(edit, &kaf);
            typed = edit->text();
        });
        TLib::Message(u"x"_qs, IMsgType::Information, IMsgButton::Ok);
        QCOMPARE(typed, QString(QChar(0x064A)) + QChar(0x0643));
    }

    void nestedDialogsDimOnce()
    {
        auto* dimmer = Quillon::ModalDimmer::instance().dimmer();
        QVERIFY(dimmer);
        QVERIFY(!dimmer->isVisible());
        // Starts at -1 so that a count of 1 proves the inner handler actually ran.
        int dimmersWhileNested = -1;
        bool dimmedWhileOuter = false;
        DialogAnswerer answerer;
        answerer.answer(u"Esc"_qs, [&](QWidget*) {
            dimmedWhileOuter = dimmer->isVisible();
            // This answerer is queued inside the outer dialog's handler. It answers the nested
            // message shown while the outer dialog is still open.
            DialogAnswerer inner;
            inner.answer(u"Esc"_qs, [&](QWidget*) {
                int visible = 0;
                // Counts visible dimmers under m_main. A second dimmer for the nested dialog would
                // make this 2.
                for (TDimmerForm* d : m_main->findChildren<TDimmerForm*>())
                    visible += d->isVisible();
                dimmersWhileNested = visible;
            });
            TLib::Message(u"درونی"_qs, IMsgType::Warning, IMsgButton::Ok);
        });
        TLib::Message(u"بیرونی"_qs, IMsgType::Warning, IMsgButton::Ok);
        QVERIFY(dimmedWhileOuter);
        QCOMPARE(dimmer->geometry(), m_main->rect());
        QCOMPARE(dimmersWhileNested, 1);
        // The dimmer is hidden once the outer dialog has closed.
        QVERIFY(!dimmer->isVisible());

        // Not while dimming is switched off (the splash's own modal wait).
        Session().DimOnModal = false;
        // Starts true so the check fails if the handler never runs.
        bool dimmedWithoutPermission = true;
        answerer.answer(u"Esc"_qs, [&](QWidget*) { dimmedWithoutPermission = dimmer->isVisible(); });
        TLib::Message(u"x"_qs, IMsgType::Warning, IMsgButton::Ok);
        // Restored before the check, so a failing assertion does not leave dimming off for the
        // tests that follow.
        Session().DimOnModal = true;
        QVERIFY(!dimmedWithoutPermission);
    }

    void pleaseWaitShowsTwiceHidesOnce()
    {
        // Shown twice but hidden by one call: the hide is not counted against each show.
        TLib::ShowPleaseWait();
        TLib::ShowPleaseWait();
        QVERIFY(Quillon::PleasewaitForm()->isVisible());
        QCOMPARE(Quillon::PleasewaitForm()->Label2->text(), u"برنامه درحال پردازش اطلاعات است "_qs);
        QCOMPARE(Quillon::PleasewaitForm()->Label1->text(), u"لطفا تا پایان عملیات منتظر بمانید"_qs);
        TLib::HidePleaseWait();
        QVERIFY(!Quillon::PleasewaitForm()->isVisible());
    }

    void errorReportShowsInnermostMessageWithFullStop_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        // The rows vary the last character. Letters, digits and a slash get a full stop added. An
        // existing full stop is not doubled, and a hyphen gets none.
        QTest::newRow("Latin letter gets a full stop") << u"API Error 500 - Internal Server Error"_qs
                                                       << u"API Error 500 - Internal Server Error."_qs;
        QTest::newRow("Persian letter gets a full stop") << u"خطا در سرور"_qs << u"خطا در سرور."_qs;
        QTest::newRow("full stop itself (46) stays single") << u"Done."_qs << u"Done."_qs;
        QTest::newRow("hyphen (45) gets none") << u"range 1-"_qs << u"range 1-"_qs;
        QTest::newRow("digit (48) gets one") << u"code 404"_qs << u"code 404."_qs;
        QTest::newRow("slash (47) gets one") << u"1405/02/"_qs << u"1405/02/."_qs;
    }
    void errorReportShowsInnermostMessageWithFullStop()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        DialogAnswerer answerer;
        answerer.answer(u"Esc"_qs);
        // Guarded wraps the lambda into a callable that catches what it throws and reports it in a
        // dialog.
        auto handler = Quillon::Guarded([&] {
            try {
                // throw_with_nested wraps this error inside a runtime_error. The dialog must show
                // the inner message, not "outer context".
                throw Quillon::QuillonError(message);
            } catch (...) {
                std::throw_with_nested(std::runtime_error("outer context"));
            }
        });
        handler(); // reported, not thrown: the program goes on
        QCOMPARE(answerer.texts(), QStringList{shown});
        QCOMPARE(answerer.answered().first().title, u"مديريت Halvora"_qs);
        QCOMPARE(answerer.answered().first().kind, u"Error"_qs);
    }

    // What the report shows also goes to the log, as a warning of the errors category.
    void errorReportLogsWhatItShows_data()
    {
        QTest::addColumn<bool>("known");
        QTest::newRow("an error with a message") << true;
        QTest::newRow("something not an exception") << false;
    }
    void errorReportLogsWhatItShows()
    {
        QFETCH(bool, known);
        DialogAnswerer answerer;
        answerer.answer(u"Esc"_qs);
        QuillonTest::LogCapture log;
        // Guarded returns a callable, which the trailing () invokes at once.
        Quillon::Guarded([known] {
            if (known)
                throw Quillon::QuillonError(u"خطا در سرور"_qs);
            // A thrown int has no message. One text is still shown, and the log line must end with
            // that text.
            throw 7;
        })();
        QCOMPARE(answerer.texts().size(), 1);
        const QString shown = answerer.texts().first();
        // Exactly one line is logged in the errors category and it ends with the shown text. Every
        // message in that category must be a warning.
        QCOMPARE(log.texts(u"quillon.errors"_qs).size(), 1);
        QVERIFY2(log.texts(u"quillon.errors"_qs).first().endsWith(shown), qPrintable(log.texts(u"quillon.errors"_qs).first()));
        for (const QuillonTest::LoggedMessage& m : log.messages()) {
            if (m.category == u"quillon.errors"_qs)
                QCOMPARE(m.type, QtWarningMsg);
        }
    }
};

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
