/*
 * Runs pdftotext on a PDF, optionally cropped to part of the page, and cleans its UTF-8 output for
 * comparison.
 */
#include "PdfText.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace QuillonTest {

QString PdfText(const QString& path, const QRectF& crop)
{
    QStringList args{QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    // A null rectangle reads the whole page; otherwise each edge is rounded to whole points for
    // -x, -y, -W and -H.
    if (!crop.isNull())
        args << QStringLiteral("-x") << QString::number(qRound(crop.x())) << QStringLiteral("-y")
             << QString::number(qRound(crop.y())) << QStringLiteral("-W") << QString::number(qRound(crop.width()))
             << QStringLiteral("-H") << QString::number(qRound(crop.height()));
    QProcess p;
    // The trailing - makes pdftotext write to standard output instead of a file.
    p.start(QStringLiteral("pdftotext"), args << path << QStringLiteral("-"));
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    QString text = QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    // Removes the left-to-right and right-to-left marks, the embeddings and overrides, and the
    // isolates.
    static const QRegularExpression bidiMarks(QStringLiteral("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]"));
    text.remove(bidiMarks);
    return text;
}

bool HavePdfText() { return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(); }

} // namespace QuillonTest
