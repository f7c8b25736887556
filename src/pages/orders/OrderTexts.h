/*
 * Supplies the fixed Persian texts of the new-order and order-code pages as inline functions, each
 * returning a new QString built from a literal. Most take no arguments. The lost-answer messages
 * take the failure reason and, for some, an order number, and put them into fixed sentences. The
 * last four of those messages share their first line through LostAnswerStart. CountWords gives the
 * items of the count list in value order.
 */
#pragma once
// Texts of the new-order and order-code pages, shared with their tests.
#include <QString>
#include <QStringList>

namespace Quillon::OrderTexts {

// Button and tab captions such as SearchCaption have no colon, while field labels like MobileLabel
// already end in a space and a colon.
inline QString NewOrderTitle() { return QStringLiteral("ثبت سفارش جدید"); }
inline QString MobileLabel() { return QStringLiteral("شماره همراه :"); }
inline QString SearchCaption() { return QStringLiteral("جستجو"); }
inline QString BuyerTabCaption() { return QStringLiteral("اطلاعات پرسنل"); }
inline QString PreOrderCaption() { return QStringLiteral("ثبت فاکتور "); }
inline QString InvoiceTabCaption() { return QStringLiteral("جزئیات سفارش"); }
inline QString CreateOrderCaption() { return QStringLiteral("ثبت نهایی"); }
inline QString OrderTabCaption() { return QStringLiteral("تایید سفارش"); }
inline QString ReturnCaption() { return QStringLiteral("بازگشت"); }
inline QString PersonLabel() { return QStringLiteral("نام پرسنل :"); }
inline QString SazmanLabel() { return QStringLiteral("نام سازمان :"); }
inline QString ProductLabel() { return QStringLiteral("سرویس :"); }
inline QString AmountLabel() { return QStringLiteral("مبلغ فاکتور به ریال :"); }
inline QString CountLabel() { return QStringLiteral("تعداد درخواستی :"); }
inline QString OrdererLabel() { return QStringLiteral("سفارش دهنده :"); }
inline QString ShopLabel() { return QStringLiteral("سرویس دهنده :"); }
inline QString ServiceKindLabel() { return QStringLiteral("نوع خدمت :"); }
inline QString OrderDateLabel() { return QStringLiteral("تاریخ سفارش :"); }
inline QString TotalPriceLabel() { return QStringLiteral("قیمت کل به ریال :"); }
inline QString CheckCodeLabel() { return QStringLiteral("کد تایید :"); }
inline QString MobileWarning() { return QStringLiteral("شماره تلفن همراه بدرستی وارد نشده است"); }
inline QString AcceptCodeError() { return QStringLiteral("خطایی در ارسال کد تایید بوجود آمده است لطفا دوباره تلاش کنید"); }
inline QString AcceptCodeSent() { return QStringLiteral("کد تایید به شماره سفارش دهنده ارسال شد"); }
inline QString PayOrderCaption() { return QStringLiteral("تایید نهایی سفارش"); }
inline QString DeleteOrderCaption() { return QStringLiteral("حذف سفارش"); }
inline QString CountBoxLabel() { return QStringLiteral("تعداد :"); }
inline QString ServicePriceLabel() { return QStringLiteral("قیمت خدمت :"); }
inline QString SumPriceLabel() { return QStringLiteral("جمع کل :"); }
inline QString OffUseLabel() { return QStringLiteral("تخفیف :"); }
inline QString OffPriceLabel() { return QStringLiteral("اعتبارسازمانی استفاده شده :"); }
inline QString VamPriceLabel() { return QStringLiteral("اعتبار اقساطی استفاده شده :"); }
inline QString WalletPriceLabel() { return QStringLiteral("اعتبار کیف پول استفاده شده :"); }
inline QString RemainPriceLabel() { return QStringLiteral("مانده مبلغ قابل پرداخت :"); }
inline QString WrongCode() { return QStringLiteral("کد وارد شده صحیح نیست"); }
inline QString ApiProblem() { return QStringLiteral("در ارتباط با api مشکلی بوجود آمده است"); }
// CashQuestionStart ends with a space and CashQuestionMiddle begins with one, so a number placed
// between them stays separated from the words on both sides.
inline QString CashQuestionStart() { return QStringLiteral("مبلغ "); }
inline QString CashQuestionMiddle() { return QStringLiteral(" ریال بصورت نقدی از خریدار باید دریافت گردد"); }
inline QString CashQuestionEnd() { return QStringLiteral("دریافت کردید ؟"); }
inline QString RezerveTitle() { return QStringLiteral("ثبت کد سفارش"); }
inline QString OrderCodeLabel() { return QStringLiteral("کد سفارش :"); }
inline QString SearchOrderCaption() { return QStringLiteral("مشاهده سفارش"); }
// The registration's answer was lost: the order may exist all the same.
inline QString RegistrationAnswerLost(const QString& reason)
{
    // The reason goes in exactly as passed, inside parentheses. The first line is the same text
    // LostAnswerStart produces, followed by a message that neither confirms nor rules out the
    // registration.
    return QStringLiteral("پاسخ ثبت سفارش از سرور دریافت نشد (") + reason
           + QStringLiteral(").\nممکن است سفارش ثبت شده باشد؛ پیش از تلاش دوباره، فهرست سفارش‌های رزرو و سفارش‌های نهایی را بررسی کنید.");
}
// The registration's answer was lost and the service's lists were searched for the order.
inline QString LostAnswerStart(const QString& reason)
{
    // Ends with a newline, so every message built on it has the reason on its first line and its
    // verdict on the next. An empty reason leaves empty parentheses.
    return QStringLiteral("پاسخ ثبت سفارش از سرور دریافت نشد (") + reason + QStringLiteral(").\n");
}
inline QString LostAnswerRegistered(const QString& reason, const QString& orderId)
{
    // The orderId is inserted without any check, so an empty one leaves an empty number inside the
    // parentheses.
    return LostAnswerStart(reason) + QStringLiteral("بررسی سفارش‌های امروز نشان داد که سفارش ثبت شده است (شماره سفارش ")
           + orderId + QStringLiteral(")؛ آن را دوباره ثبت نکنید. سفارش در فهرست سفارش‌های رزرو دیده می‌شود.");
}
inline QString LostAnswerPossiblyRegistered(const QString& reason, const QString& orderId)
{
    // An empty orderId adds nothing and the sentence runs straight into its ending. For example,
    // "57" adds a space, an opening parenthesis, the order-number words, 57 and ')'.
    return LostAnswerStart(reason) + QStringLiteral("امروز سفارشی برای همین خریدار با همین خدمت و همین مبلغ ثبت شده است")
           + (orderId.isEmpty() ? QString() : QStringLiteral(" (شماره سفارش ") + orderId + QLatin1Char(')'))
           + QStringLiteral(" که ممکن است همین سفارش باشد؛ پیش از تلاش دوباره، آن را در فهرست سفارش‌های رزرو و سفارش‌های نهایی بررسی کنید.");
}
inline QString LostAnswerNotRegistered(const QString& reason)
{
    return LostAnswerStart(reason)
           + QStringLiteral("بررسی سفارش‌های امروز نشان داد که این سفارش ثبت نشده است؛ می‌توانید با خیال آسوده دوباره تلاش کنید.");
}
// Same opening line as LostAnswerNotRegistered, but the verdict differs: nothing was found, yet
// the order may still appear, so the buyer is asked to wait and check the reserved list before
// retrying.
inline QString LostAnswerNotRegisteredYet(const QString& reason)
{
    return LostAnswerStart(reason)
           + QStringLiteral("در سفارش‌های امروز چنین سفارشی پیدا نشد، اما چون سرور در زمان مقرر پاسخ نداد ممکن است هنوز در حال ثبت آن باشد؛ "
                            "یک دقیقه صبر کنید و پیش از تلاش دوباره، فهرست سفارش‌های رزرو را بررسی کنید.");
}
inline QString EmptyOrderCode() { return QStringLiteral("کد سفارش وارد نشده است"); }
// The ten count words of the count list, for the values 1 to 10.
inline QStringList CountWords()
{
    // The word at index i stands for the value i + 1, so reordering or inserting an item shifts
    // every count it maps to.
    return {QStringLiteral("یک"), QStringLiteral("دو"), QStringLiteral("سه"), QStringLiteral("چهار"), QStringLiteral("پنج"), QStringLiteral("شش"), QStringLiteral("هفت"), QStringLiteral("هشت"), QStringLiteral("نه"), QStringLiteral("ده")};
}

} // namespace Quillon::OrderTexts
