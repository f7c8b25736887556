/*
 * Runs the settlement request. It asks a Yes/No confirmation, sends one GET to RequestPayShop into
 * a local table, and then shows a message chosen from the success field of the answer's first
 * record, or an error when the answer has no record.
 */
#include "pages/lists/PayRequest.h"

#include "app/MessageDialog.h"
#include "service/ApiClient.h"
#include "service/ResultTable.h"

namespace Quillon {

void aPayRequestExecute()
{
    // Answering No returns before any request is sent.
    if (!TLib::Message(QStringLiteral("درخواست تسویه حساب ثبت شود ؟"), IMsgType::Information, IMsgButton::YesNo))
        return;
    // A table for this one request; it goes when the handler ends, whatever happened.
    ResultTable answer;
    TLib::Api_Execute(QStringLiteral("/Panel/api/ShopApi/RequestPayShop"), ApiMethod::GET, &answer, false);
    if (answer.RecordCount() == 0) {
        TLib::Message(QStringLiteral("پاسخی از سرور دریافت نشد"), IMsgType::Error, IMsgButton::Ok);
        return;
    }
    answer.First();
    if (answer.FieldByName(QStringLiteral("success")).AsBoolean())
        TLib::Message(QStringLiteral("درخواست تسویه با موفقیت ثبت شد"), IMsgType::Information, IMsgButton::Ok);
    else
        TLib::Message(QStringLiteral("در ثبت درخواست خطایی بوجودآمده است"), IMsgType::Error, IMsgButton::Ok);
}

} // namespace Quillon
