// Screens of the start-up and dialog windows.
#include "app/MessageDialog.h"
#include "app/widgets/ActionButton.h"
#include "app/PleaseWaitForm.h"
#include "app/SplashForm.h"
#include "Screens.h"
#include "TestSupport.h"

#include <QProgressBar>
#include <QtTest>

using namespace QuillonTest;

namespace {

// The splash is captured with a caption and progress set to 65.
ScreenRegistrar splash(u"splash"_qs, [] {
    TSplashForm form;
    form.applyCaption(u"بررسي نيازهاي ضروري"_qs);
    form.applyPercent(65);
    QVERIFY(QFileInfo::exists(SaveScreen(&form, u"splash"_qs)));
});

// Each call builds its own dialog and prepares it with the text, icon type and buttons before
// capturing it. QVERIFY here returns only from this helper.
void renderMessage(const QString& name, const QString& text, IMsgType type, IMsgButton button)
{
    TAMessageDlgForm dialog;
    dialog.prepare(text, type, button);
    QVERIFY(QFileInfo::exists(SaveScreen(&dialog, name)));
}

ScreenRegistrar messages(u"message dialogs"_qs, [] {
    renderMessage(u"message-error"_qs, u"شماره موبایل وارد شده معتبر نیست"_qs, IMsgType::Error, IMsgButton::Ok);
    renderMessage(u"message-warning-yesno"_qs, u"آیا از حذف سفارش اطمینان دارید؟"_qs, IMsgType::Warning,
                  IMsgButton::YesNo);
    renderMessage(u"message-information"_qs, u"عملیات با موفقیت انجام شد"_qs, IMsgType::Information, IMsgButton::Ok);
    QString longText;
    // Twelve repetitions give text far longer than one line, to show how the dialog lays out long
    // messages.
    for (int i = 0; i < 12; ++i)
        longText += u"متن طولانی پیام که باید کامل دیده شود و بریده نشود. "_qs;
    // The text ends with a carriage return followed by one more line.
    renderMessage(u"message-long"_qs, longText + u"\rسطر جدید"_qs, IMsgType::Warning, IMsgButton::Ok);
});

// The wait window is captured with its default contents.
ScreenRegistrar pleaseWait(u"please wait"_qs, [] {
    TPleasewaitForm form;
    QVERIFY(QFileInfo::exists(SaveScreen(&form, u"pleasewait"_qs)));
});

} // namespace
