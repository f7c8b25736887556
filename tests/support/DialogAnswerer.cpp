/*
 * A 20 ms timer looks at the active modal widget and answers each new one with the next queued
 * answer, first describing it into m_answered and running its inspect callback. m_handled keeps a
 * dialog from being answered twice while it closes, and a dialog's destruction removes it so that
 * a later widget at the same address is seen. Polling relies on an event loop running, such as the
 * one a modal dialog's exec runs.
 */
#include "DialogAnswerer.h"

#include "app/MessageDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QTest>

namespace QuillonTest {

DialogAnswerer::DialogAnswerer()
{
    m_timer.setInterval(20);
    connect(&m_timer, &QTimer::timeout, this, &DialogAnswerer::poll);
    m_timer.start();
}

DialogAnswerer::~DialogAnswerer() = default;

DialogAnswerer& DialogAnswerer::answer(const QString& how) { return answer(how, {}); }

DialogAnswerer& DialogAnswerer::answer(const QString& how, std::function<void(QWidget*)> inspect)
{
    // Answers are used in queue order, one per dialog, and the returned reference lets calls be
    // chained.
    m_pending.push_back({how, std::move(inspect)});
    return *this;
}

QStringList DialogAnswerer::texts() const
{
    QStringList list;
    for (const AnsweredDialog& d : m_answered)
        list << d.text;
    return list;
}

namespace {
AnsweredDialog describe(QWidget* dialog)
{
    AnsweredDialog d;
    d.title = dialog->windowTitle();
    if (auto* msg = qobject_cast<TAMessageDlgForm*>(dialog)) {
        d.text = msg->Label1->text();
        d.message = msg->message();
        // The kind follows which of the three images would be visible in the dialog, checked error
        // first.
        d.kind = msg->ErrorImage->isVisibleTo(msg)         ? QStringLiteral("Error")
                 : msg->WarningImage->isVisibleTo(msg)     ? QStringLiteral("Warning")
                 : msg->InformationImage->isVisibleTo(msg) ? QStringLiteral("Information")
                                                           : QString();
    } else if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
        d.text = box->text();
        d.kind = box->icon() == QMessageBox::Critical ? QStringLiteral("Error")
                 : box->icon() == QMessageBox::Warning ? QStringLiteral("Warning")
                 : box->icon() == QMessageBox::Information ? QStringLiteral("Information")
                                                           : QString();
    }
    // Only buttons that would be visible within the dialog are listed, in findChildren order.
    for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
        if (b->isVisibleTo(dialog))
            d.buttons << b->text();
    return d;
}

void act(QWidget* dialog, const QString& how)
{
    // Keys go to the dialog's own focus widget: the application's focus may still be in the
    // window below while the dialog is being activated.
    QWidget* keyTarget = dialog->focusWidget() ? dialog->focusWidget() : dialog;
    if (how == QLatin1String("Esc")) {
        QTest::keyClick(keyTarget, Qt::Key_Escape);
    } else if (how == QLatin1String("Enter")) {
        QTest::keyClick(keyTarget, Qt::Key_Return);
    } else if (how == QLatin1String("Close")) {
        dialog->close();
    } else {
        for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>()) {
            // A caption matches with its mnemonic ampersands removed, so &Yes is answered by Yes;
            // the first visible match is clicked.
            if ((b->objectName() == how || b->text().remove(QLatin1Char('&')) == how) && b->isVisibleTo(dialog)) {
                b->click();
                return;
            }
        }
        qWarning("DialogAnswerer: no button '%s'; pressing Esc", qPrintable(how));
        QTest::keyClick(dialog, Qt::Key_Escape);
    }
}
} // namespace

void DialogAnswerer::poll()
{
    QWidget* dialog = QApplication::activeModalWidget();
    if (!dialog || !dialog->isVisible() || m_handled.contains(dialog))
        return;
    // With no answer queued, the same dialog is watched for 100 ticks, about two seconds;
    // m_waitingDialog restarts the count when a different dialog is on top.
    if (m_pending.empty()) {
        // Give the test a moment to queue an answer, then free the program anyway.
        if (m_waitingDialog != dialog) {
            m_waitingDialog = dialog;
            m_waitedTicks = 0;
        }
        if (++m_waitedTicks < 100)
            return;
        ++m_unexpected;
        m_answered << describe(dialog);
        qWarning("DialogAnswerer: unexpected dialog '%s'", qPrintable(m_answered.last().text));
        m_handled.insert(dialog);
        QTest::keyClick(dialog, Qt::Key_Escape);
        // Closed directly if Esc did not dismiss it.
        if (dialog->isVisible())
            dialog->close();
        return;
    }
    Pending next = std::move(m_pending.front());
    m_pending.pop_front();
    // Marked handled before acting, so a dialog still open on the next tick is not given a second
    // answer.
    m_handled.insert(dialog);
    connect(dialog, &QObject::destroyed, this, [this, dialog] { m_handled.remove(dialog); });
    m_answered << describe(dialog);
    if (next.inspect)
        next.inspect(dialog);
    act(dialog, next.how);
}

} // namespace QuillonTest
