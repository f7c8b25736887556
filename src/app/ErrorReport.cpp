#include "app/ErrorReport.h"
#include "app/Logging.h"
#include "service/QuillonError.h"

#include <QMessageBox>

namespace Quillon {

QString ApplicationTitle() { return QStringLiteral("مديريت Halvora"); }

QString ErrorReportText(const std::exception& e)
{
    QString text = InnermostMessage(e);
    // Deliberately a code test, not a punctuation test: reports read as they always have ("?" gets "." too).
    if (!text.isEmpty() && text.back().unicode() > 46)
        text += QLatin1Char('.');
    return text;
}

namespace {
void showError(const QString& text)
{
    qCWarning(lcErrors).noquote() << "error report:" << text;
    QMessageBox box(QMessageBox::Critical, ApplicationTitle(), text, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("ErrorReport"));
    box.setLayoutDirection(Qt::RightToLeft);
    box.exec();
}
} // namespace

void ReportError(const std::exception& e) { showError(ErrorReportText(e)); }

void ReportUnknownError() { showError(QStringLiteral("خطای ناشناخته ای رخ داد.")); }

} // namespace Quillon
